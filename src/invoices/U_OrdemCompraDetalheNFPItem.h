#pragma once
// TF_OrdemCompraDetalheNFPItem: one item of a producer invoice (species, heads, value,
// observation and, on a taxed invoice, the ICMS base, rate and value).  It has no dataset of
// its own: its controls edit the invoice form's Q_ItemNotaFiscal, and its rules ask the
// invoice form (F_OrdemCompraDetalheNFP) whether the invoice is taxed and what the ICMS is.
// Saving an item also recomputes and writes the invoice's totals, in the same transaction.

#include "framework/DetailGrid5.h"

#include <QVariant>

class QLabel;
class QLineEdit;
class QToolButton;

namespace zelta {

class TF_OrdemCompraDetalheNFP;

/// The layout of the item form (caption "Itens das Notas Fiscais dos Produtores").
class TCF_OrdemCompraNFPItem : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TCF_OrdemCompraNFPItem(QWidget* parent = nullptr);

    QLineEdit* DBEditCodigo = nullptr; ///< "Código" (ID_ESPECIE_GADO)
    QToolButton* SpeedButtonEspecie = nullptr;
    QLineEdit* DBTextEspecie = nullptr;
    QLineEdit* DBEditQuantidade = nullptr;
    QLineEdit* DBEditValorTotal = nullptr;
    QLabel* LabelUnitario = nullptr;
    QLineEdit* DBEditBaseICMS = nullptr;
    QLineEdit* DBEditAliquotaICMS = nullptr;
    QLineEdit* DBEditValorICMS = nullptr;
    QLineEdit* DBEditObservacao = nullptr;
};

class TF_OrdemCompraDetalheNFPItem : public TCF_OrdemCompraNFPItem {
    Q_OBJECT
public:
    /// On the items of the given invoice form.
    explicit TF_OrdemCompraDetalheNFPItem(TF_OrdemCompraDetalheNFP& nota, QWidget* parent = nullptr);

    void DBEditCodigoExit();
    void SpeedButtonEspecieClick();
    void DBEditValorTotalEnter();
    void DBEditValorTotalExit();
    void DBEditBaseICMSEnter();
    void DBEditBaseICMSExit();
    void DBEditAliquotaICMSExit();

    /// The unit price as the label shows it: value ÷ heads to the cent, a half cent to the
    /// even cent; 0 without heads.
    static QString unitario(const QVariant& valorTotal, const QVariant& quantidade);

    QVariant v_ValorTotalOld, v_ValorTotalNew;
    QVariant v_BaseICMSOld, v_BaseICMSNew;

protected:
    void FormShow() override;
    void FormKeyPress(QKeyEvent* event) override;

private:
    void icmsHabilitado(bool on);
    void mostraUnitario();
    void recalculaIcms();

    TF_OrdemCompraDetalheNFP& nota_;
};

} // namespace zelta
