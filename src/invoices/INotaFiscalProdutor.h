#pragma once
// The producer-invoice form as the order detail sees it: the detail creates one per use,
// passes the order's values through the setters, then runs NovoRegistro, AlteraRegistro or
// ExcluiRegistro of form() on Q_NotaFiscal().  The receiving screens know nothing else of
// the invoice form, so the invoices subsystem stays below them.

#include <QString>
#include <QVariant>

#include <memory>

class QWidget;

namespace zelta {

class Dataset;
class TF_DetailGrid5;

class INotaFiscalProdutor {
public:
    virtual ~INotaFiscalProdutor() = default;

    /// The invoice form (owned by this object).
    virtual TF_DetailGrid5* form() = 0;
    /// The invoice header dataset the form edits (parameter ID_NOTA_FISCAL_PRODUTOR).
    virtual Dataset* Q_NotaFiscal() = 0;

    virtual void SetCodigo_Empresa(int codigoEmpresa) = 0;
    virtual void SetId_Ordem_Compra_Gado(double idOrdemCompraGado) = 0;
    /// The farmer's entity code ("Codigo Pecuarista" of the order); Null when none.
    virtual void SetCodigo_Pecuarista(const QVariant& codigoPecuarista) = 0;
    /// The receiving's "Data Emissão"; Null when there is no receiving.
    virtual void SetData_Emissao(const QVariant& dataEmissao) = 0;
    virtual void SetId_Recebimento_Gado(double idRecebimentoGado) = 0;
    virtual void SetUf_Propriedade(const QString& uf) = 0;
    virtual void SetId_Propriedade_Rural(double idPropriedadeRural) = 0;
    virtual void SetId_Nota_Fiscal_Produtor(double idNotaFiscalProdutor) = 0;
};

/// Creates the producer-invoice form (owner: the given widget); nullptr while the invoice
/// form is not part of the build.
std::unique_ptr<INotaFiscalProdutor> criarNotaFiscalProdutor(QWidget* owner);

} // namespace zelta
