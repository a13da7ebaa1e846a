// The rules of a producer invoice: the defaults of a new one, the checks of its producer,
// property, nature, model and stamped-form number, the save check, the taxation rule, the
// ICMS value and the check of the items' total.

#include "U_OrdemCompraDetalheNFP.h"

#include "ChaveAcesso.h"
#include "ValoresNota.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/Guard.h"
#include "framework/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace zelta {
namespace {

// Turns the UTF-8 literal of a column name into a QString, so that accented names such as "Código
// Pecuarista" match the dataset's fields.
QString campoNota(const char* name) {
    return QString::fromUtf8(name);
}

// Shows the message and leaves by Abort, so a caller can write it as a one-line check: what
// follows runs only when the check passed.
[[noreturn]] void informa(const QString& texto) {
    messages().information(texto);
    throw Abort();
}

// Works as informa does, but with the error message box.
[[noreturn]] void erro(const QString& texto) {
    messages().error(texto);
    throw Abort();
}

// Text of a code without decimals: 1101.0 gives "1101", and Null gives an empty text instead of
// "0".
QString inteiro(const QVariant& valor) {
    return valor.isNull() ? QString() : QString::number(qRound64(valor.toDouble()));
}

// Oracle's LPAD(texto, n, '0'): padded on the left, cut to n characters; Null stays empty.
QString lpad(const QString& texto, int n) {
    // Without this test a missing document number would become fourteen zeros and look like a real
    // one to the comparisons of chaveAcessoConfere.
    if (texto.isEmpty())
        return QString();
    return texto.size() >= n ? texto.left(n) : texto.rightJustified(n, QLatin1Char('0'));
}

// The whole number of a series or invoice number as the access key carries it (at most 9
// digits); -1, which no key matches, for anything else.
int numeroDaChave(const QVariant& valor) {
    // Nine digits at most, so the largest result, 999999999, fits an int. exato reads Null or
    // blank text as 0, so a missing number comes out as 0, not as -1.
    const std::optional<Decimal> n = nfp::exato(valor, 0, 9);
    return n && !n->isNegative() ? int(n->units()) : -1;
}

// Moves the focus once control is back in the event loop, because the callers run while the focus
// is still changing or a list is closing. The edit is also the timer's context object: if it is
// destroyed first, the call is dropped. Visibility and enabling are tested when the timer fires,
// not when it is set.
void focaDepois(QWidget* edit) {
    QTimer::singleShot(0, edit, [edit] {
        if (edit->isVisible() && edit->isEnabled())
            edit->setFocus(Qt::OtherFocusReason);
    });
}

// The header columns whose values must fit exactly.
struct Coluna {
    // Name of the field in Q_NotaFiscal, in UTF-8; campoNota converts it.
    const char* field;
    // Name used in the message to the clerk.
    const char* label;
    // Decimals allowed.
    int scale;
    // Digits in all, decimals included: 15 with a scale of 2 leaves 13 before the comma, and 7
    // with a scale of 4 leaves 3.
    int digits;
};
// Q_NotaFiscalAfterOpen walks this table to hang a check on each field, so a new numeric header
// column gets its check by adding a row here.
const Coluna colunasExatas[] = {
    {"Valor Total", "Valor Total", nfp::escalaValor, 15},
    {"Valor Icms", "Valor Icms", nfp::escalaValor, 15},
    {"BASE_CALCULO_ICMS", "Base Cálculo ICMS", nfp::escalaValor, 15},
    {"VALOR_ICMS_FRETE_REC_ORIGEM", "ICMS Frete Origem", nfp::escalaValor, 15},
    {"Alíquota ICMS", "Alíquota ICMS", nfp::escalaAliquota, 7},
    {"Número Nota Fiscal", "Número Nota Fiscal", 0, 9},
    {"NUMERO_TIMBRADO", "Nº Timbrado", 0, 15},
};

} // namespace

// --- defaults of a new invoice ------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::Q_NotaFiscalAfterInsert() {
    // Opening an existing invoice puts an empty dataset into edit, which inserts: that row is
    // replaced when the form loads the invoice, and takes no default.
    if (ID_NOTA_FISCAL_PRODUTOR != 0)
        return;
    Dataset& q = *Q_NotaFiscal;

    // The company's state against the property's state decides which of the two configured natures
    // the invoice starts with.
    const QString ufEmpresa = BuscaCampo(QStringLiteral("zelta_fis.empresa"), QStringLiteral("uf"),
                                         QStringLiteral("codigo_empresa"), CODIGO_EMPRESA)
                                  .toString()
                                  .trimmed();
    // Both sides are trimmed, so a state padded with blanks still equals the same state without
    // them.
    const bool foraDoEstado = ufEmpresa != UF_PROPRIEDADE.trimmed();
    const QVariant natureza = BuscaCampo(QStringLiteral("zelta_pec.parametros"),
                                         foraDoEstado ? QStringLiteral("natureza_fora_estado")
                                                      : QStringLiteral("natureza_dentro_estado"),
                                         QStringLiteral("codigo_empresa"), CODIGO_EMPRESA);
    // This check stands before the sequence call and the first setValue, so a company without the
    // parameter is told so before a number is drawn or a field is filled.
    if (natureza.isNull() || natureza.toString().trimmed().isEmpty()) {
        const QString telas = QStringLiteral("\"Faturamento\" - \"Natureza da Operação / Categoria\" - "
                                             "\"Faturamento Entrada\" - \"Natureza Operação\".");
        Abortar((foraDoEstado
                     ? QStringLiteral("Natureza Operação Fora do Estado não esta parametrizada! Verifique "
                                      "em parâmetros Compra Gado Aba ")
                     : QStringLiteral("Natureza Operação Dentro do Estado não parametrizada! Verifique em "
                                      "parâmetros Compra Gado Aba ")) +
                telas);
    }

    // The new key goes into the row; the member ID_NOTA_FISCAL_PRODUTOR, tested at the top, is not
    // changed here.
    q.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"))
        .setValue(ProximoSequencial(QStringLiteral("zelta_pec.sq_nota_fiscal_produtor")));
    q.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setValue(ID_ORDEM_COMPRA_GADO);
    q.fieldByName(QStringLiteral("ESPECIE")).setValue(QStringLiteral("NF"));
    q.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO")).setValue(ID_RECEBIMENTO_GADO);
    // A code of 0 or Null is stored as Null, in line with DBEditPecuaristaExit, which takes 0 to
    // mean that no producer was entered.
    if (CODIGO_PECUARISTA_ORDEM.toDouble() != 0)
        q.fieldByName(campoNota("Código Pecuarista")).setValue(CODIGO_PECUARISTA_ORDEM.toDouble());
    else
        q.fieldByName(campoNota("Código Pecuarista")).clear();
    q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setValue(ID_PROPRIDADE_RURAL);
    // Issue and entry dates both start from the same date; if it is not a valid one, both start as
    // Null.
    const QDate emissao = DATA_EMISSAO.toDate();
    q.fieldByName(campoNota("Data Emissão")).setValue(emissao.isValid() ? QVariant(emissao) : QVariant());
    q.fieldByName(campoNota("Data Entrada")).setValue(emissao.isValid() ? QVariant(emissao) : QVariant());
    q.fieldByName(campoNota("Código Natureza Operação")).setValue(natureza);
    // The ICMS fields start at zero rather than Null, the same values the save check writes on an
    // untaxed invoice.
    q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).setValue(0.0);
    q.fieldByName(campoNota("Alíquota ICMS")).setValue(0.0);
    q.fieldByName(campoNota("Valor Icms")).setValue(0.0);
}

// Sets masks, display formats and checks on the fields each time the dataset opens.
void TF_OrdemCompraDetalheNFP::Q_NotaFiscalAfterOpen() {
    Dataset& q = *Q_NotaFiscal;
    const QVariant pais = BuscaConfig(QStringLiteral("CODIGO_PAIS_EMPRESA"));
    // For this country code the number's mask comes from the company's parameters, and
    // Q_NotaFiscalBeforePost also demands a stamped-form number.
    if (!pais.isNull() && qRound64(pais.toDouble()) == 5860) {
        const QString mascara = BuscaCampo(QStringLiteral("zelta_mat.nota_entrada_parametros"),
                                           QStringLiteral("mascara_numero_documento"),
                                           QStringLiteral("codigo_empresa"), CODIGO_EMPRESA)
                                    .toString();
        Field& numero = q.fieldByName(campoNota("Número Nota Fiscal"));
        numero.setDisplayFormat(mascara);
        numero.setEditMask(mascara);
    }
    for (const char* name : {"Valor Total", "Valor Icms", "BASE_CALCULO_ICMS", "VALOR_ICMS_FRETE_REC_ORIGEM"})
        q.fieldByName(campoNota(name)).setDisplayFormat(QStringLiteral("###,###,##0.00"));
    // Counting digits, the groups hold 2+4+14+2+3+9+9+1 = 44. The third group, 14 digits from
    // index 6, is the document number that chaveAcessoConfere cuts out with mid(6, 14).
    q.fieldByName(QStringLiteral("CHAVE_ACESSO"))
        .setEditMask(QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_"));
    // findField lets a column that the dataset lacks be skipped.
    for (const Coluna& c : colunasExatas) {
        if (Field* f = q.findField(campoNota(c.field))) {
            // The check below refuses what does not fit, naming the field as the clerk knows it
            // (the column's own refusal would name the column).
            f->setScale(-1);
            const QString label = campoNota(c.label);
            const int scale = c.scale;
            const int digits = c.digits;
            // The lambda outlives the loop, so it holds its own copies of label, scale and digits.
            // A misfit leaves validaCasas by Abort: 10.005 in "Valor Total" is refused for its
            // third decimal.
            f->onValidate = [label, scale, digits](Field&, const QVariant& valor) {
                nfp::validaCasas(valor, scale, digits, label);
            };
        }
    }
}

// --- producer, property, nature ---------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::DBEditPecuaristaEnter() {
    // Keeps the code found on entering, so that the exit can tell a changed producer from a mere
    // pass through the field.
    if (Q_NotaFiscal->active())
        vPecuaristaOld = Q_NotaFiscal->fieldByName(campoNota("Código Pecuarista")).asFloat();
}

// Resolves the typed code to the producer's name and entity, refuses an inactive one and, on a new
// invoice, goes on to propose a property. Outside an edit it does nothing, so leaving the field
// while browsing changes no data.
void TF_OrdemCompraDetalheNFP::DBEditPecuaristaExit() {
    Dataset& q = *Q_NotaFiscal;
    if (!q.active() || !q.editing())
        return;
    const double codigo = q.fieldByName(campoNota("Código Pecuarista")).asFloat();
    if (codigo == 0) {
        q.fieldByName(campoNota("Pecuarista")).clear();
        return;
    }
    // An entity counts as a producer only through a relationship of type 5. Should the code match
    // several rows, the lowest id_entidade is taken.
    Query pecuarista;
    pecuarista
        .sql(QStringLiteral(
            "SELECT E.Nome, E.Id_Entidade FROM zelta_ven.entidade E, zelta_ven.relacionamento_entidade R, "
            "zelta_ven.tipo_entidade T WHERE T.codigo_tipo_entidade = 5 "
            "AND T.id_tipo_entidade = R.id_tipo_entidade AND E.id_entidade = R.id_entidade "
            "AND E.codigo_entidade = :codigo_entidade ORDER BY E.id_entidade"))
        .bind(QStringLiteral("codigo_entidade"), codigo)
        .exec();
    // An unknown code is reported without Abort: the name is blanked and the focus is sent back
    // after the exit has finished.
    if (!pecuarista.next()) {
        messages().information(QStringLiteral("O Código selecionado não é um pecuarista válido! "));
        q.fieldByName(campoNota("Pecuarista")).clear();
        focaDepois(DBEditPecuarista);
        return;
    }
    const double idEntidade = pecuarista.value(1).toDouble();
    q.fieldByName(campoNota("Pecuarista")).setValue(pecuarista.value(0));
    // The property lookup, the stamped-form lookup and the last step of the save check all read
    // the producer from this field, so it has to follow the code.
    q.fieldByName(QStringLiteral("ID_ENTIDADE")).setValue(idEntidade);
    if (EntidadeAtiva(idEntidade) == 0)
        erro(QStringLiteral(
            "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de "
            "Entidades! "));
    // An invoice already saved keeps its property, and so does a new one whose code was not
    // changed; otherwise tabbing through the field would overwrite the clerk's choice.
    if (q.state() == Dataset::State::Insert && codigo != vPecuaristaOld)
        propriedadePadrao(idEntidade);
}

// Proposes the producer's property with the lowest id: of 12 and 30 it takes 12. Without any
// property, the producer's name and both property fields are blanked and the clerk is sent back to
// the producer.
void TF_OrdemCompraDetalheNFP::propriedadePadrao(double idEntidade) {
    Dataset& q = *Q_NotaFiscal;
    Query propriedade;
    propriedade
        .sql(QStringLiteral("SELECT id_propriedade_rural, descricao FROM zelta_pec.propriedade_rural "
                            "WHERE id_entidade = :id_entidade ORDER BY id_propriedade_rural"))
        .bind(QStringLiteral("id_entidade"), idEntidade)
        .exec();
    if (propriedade.next()) {
        q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setValue(propriedade.value(0));
        q.fieldByName(campoNota("Propriedade Rural")).setValue(propriedade.value(1));
        return;
    }
    messages().information(QStringLiteral("Não existe Propriedade Rural cadastrada para o Pecuarista! "));
    q.fieldByName(campoNota("Pecuarista")).clear();
    q.fieldByName(campoNota("Propriedade Rural")).clear();
    q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).clear();
    focaDepois(DBEditPecuarista);
}

// Fetches the description only if the property belongs to the producer in ID_ENTIDADE. Another
// producer's property leaves the description blank but keeps the id; the save check is what
// refuses it.
void TF_OrdemCompraDetalheNFP::DBEditPropriedadeExit() {
    Dataset& q = *Q_NotaFiscal;
    if (!q.active() || !q.editing())
        return;
    const QVariant id = q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).value();
    if (id.isNull())
        return;
    Query propriedade;
    propriedade
        .sql(QStringLiteral("SELECT descricao FROM zelta_pec.propriedade_rural WHERE id_propriedade_rural = "
                            ":id_propriedade_rural AND id_entidade = :id_entidade"))
        .bind(QStringLiteral("id_propriedade_rural"), id)
        .bind(QStringLiteral("id_entidade"), q.fieldByName(QStringLiteral("ID_ENTIDADE")).value())
        .exec();
    q.fieldByName(campoNota("Propriedade Rural"))
        .setValue(propriedade.next() ? propriedade.value(0) : QVariant());
}

// Shows the nature's name for the typed code. An unknown code blanks the description and is itself
// left in place.
void TF_OrdemCompraDetalheNFP::DBEditNaturezaExit() {
    Dataset& q = *Q_NotaFiscal;
    if (!q.active() || !q.editing())
        return;
    Query natureza;
    natureza
        .sql(QStringLiteral(
            "SELECT nome FROM zelta_mat.natureza_operacao WHERE codigo_natureza_operacao = :codigo"))
        .bind(QStringLiteral("codigo"), q.fieldByName(campoNota("Código Natureza Operação")).value())
        .exec();
    q.fieldByName(campoNota("Descrição Natureza Operação"))
        .setValue(natureza.next() ? natureza.value(0) : QVariant());
}

// --- model and stamped form ---------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::DBLookupComboBoxModeloCloseUp() {
    Dataset& q = *Q_NotaFiscal;
    if (!q.active() || !q.editing())
        return;
    const qlonglong modelo = q.fieldByName(QStringLiteral("MODELO_DOCUMENTO_FISCAL")).asInteger();
    // Model 5 opens the access key for typing and sets the species to "NFe"; that species, not the
    // model, is what makes the save check examine the key.
    if (modelo == 5) {
        habilitaChave(true);
        q.fieldByName(QStringLiteral("ESPECIE")).setValue(QStringLiteral("NFe"));
        // The focus moves on to the key only if it is still on the combo box, so a clerk who has
        // already gone elsewhere is not pulled back.
        if (DBLookupComboBoxModelo->hasFocus())
            focaDepois(DBEditChaveAcesso);
        return;
    }
    // A key typed under model 5 must not stay on an invoice of another model, where its edit is
    // disabled.
    q.fieldByName(QStringLiteral("CHAVE_ACESSO")).clear();
    habilitaChave(false);
    // 6 gives "NF", 7 gives "GTA" and any other value gives "NFP".
    q.fieldByName(QStringLiteral("ESPECIE"))
        .setValue(modelo == 6   ? QStringLiteral("NF")
                  : modelo == 7 ? QStringLiteral("GTA")
                                : QStringLiteral("NFP"));
}

// Looks for the stamped form among those of the supplier linked to the invoice's producer, so the
// same number held by another supplier is not found. On false, id and validade are left untouched;
// with several matches the lowest id wins.
bool TF_OrdemCompraDetalheNFP::buscaTimbrado(const QVariant& numero, QVariant& id, QVariant& validade) {
    Query timbrado;
    timbrado
        .sql(
            QStringLiteral("SELECT c.id_controle_timbrado, c.numero_timbrado, c.data_validade "
                           "FROM zelta_fis.controle_timbrado c, zelta_mat.fornecedor f "
                           "WHERE c.codigo_fornecedor = f.codigo_fornecedor AND f.id_entidade = :id_entidade "
                           "AND c.numero_timbrado = :numero_timbrado ORDER BY c.id_controle_timbrado"))
        .bind(QStringLiteral("id_entidade"), Q_NotaFiscal->fieldByName(QStringLiteral("ID_ENTIDADE")).value())
        .bind(QStringLiteral("numero_timbrado"), double(qRound64(numero.toDouble())))
        .exec();
    if (!timbrado.next())
        return false;
    id = timbrado.value(0);
    // Brought to a plain date, so that the comparison with the issue date and the field both get
    // the same kind of value.
    validade = normalizeValue(timbrado.value(2), FieldKind::Date);
    return true;
}

void TF_OrdemCompraDetalheNFP::DBETimbradoExit() {
    Dataset& q = *Q_NotaFiscal;
    if (!q.active() || !q.editing())
        return;
    const QVariant numero = q.fieldByName(QStringLiteral("NUMERO_TIMBRADO")).value();
    // Without a number, the form's id and expiry date are cleared too, so that they do not outlive
    // the number they came from.
    if (numero.isNull()) {
        q.fieldByName(QStringLiteral("ID_CONTROLE_TIMBRADO")).clear();
        q.fieldByName(QStringLiteral("DATA_VALIDADE")).clear();
        return;
    }
    QVariant id, validade;
    // erro throws, so the two assignments below run only with values that were found.
    if (!buscaTimbrado(numero, id, validade))
        erro(QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!"));
    q.fieldByName(QStringLiteral("ID_CONTROLE_TIMBRADO")).setValue(id);
    q.fieldByName(QStringLiteral("DATA_VALIDADE")).setValue(validade);
}

// --- taxation and ICMS -----------------------------------------------------------------------------------

QVariant TF_OrdemCompraDetalheNFP::executaTributacao() {
    Dataset& q = *Q_NotaFiscal;
    // Closed first so that opening runs the query again with the current property, company and
    // nature. The dataset stays open afterwards, because ICMSGrupoObrigatorio looks at it.
    Q_Verifica_tributacao->close();
    Q_Verifica_tributacao->setParam(QStringLiteral("id_propriedade_rural"),
                                    q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).value());
    Q_Verifica_tributacao->setParam(QStringLiteral("codigo_empresa"), CODIGO_EMPRESA);
    Q_Verifica_tributacao->setParam(QStringLiteral("codigo_natureza_operacao"),
                                    inteiro(q.fieldByName(campoNota("Código Natureza Operação")).value()));
    Q_Verifica_tributacao->open();
    // Null tells the caller that no rule matches, as opposed to a rule of some other type.
    if (Q_Verifica_tributacao->isEmpty())
        return QVariant();
    Q_Verifica_tributacao->first();
    return Q_Verifica_tributacao->fieldByName(QStringLiteral("codigo_tipo_tributacao")).value();
}

// Taxed means a rule of type 1; no rule, or one with a Null type, counts as untaxed. Each call
// runs the query again, so the answer follows the property and nature now in the row.
bool TF_OrdemCompraDetalheNFP::VerificaTributacao() {
    const QVariant tipo = executaTributacao();
    return !tipo.isNull() && qRound64(tipo.toDouble()) == 1;
}

// Null counts as 0, in the total or in the rate, and then the ICMS is 0. A value that does not fit
// its column shows the message with its label and throws Abort, so callers must be ready for that.
Decimal TF_OrdemCompraDetalheNFP::Valor_ICMS(const QVariant& valor_total, const QVariant& aliquota) const {
    // Computed here, exactly, so that both engines agree (SQLite has no decimals).
    const Decimal total =
        nfp::exatoOuRecusa(valor_total, nfp::escalaValor, 15, QStringLiteral("Valor Total"));
    const Decimal taxa =
        nfp::exatoOuRecusa(aliquota, nfp::escalaAliquota, 7, QStringLiteral("Alíquota ICMS"));
    return nfp::valorIcms(total, taxa);
}

// --- the save check ----------------------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::ICMSGrupoObrigatorio() {
    // The returned type is not needed here: what counts is whether the query found a row. A rule
    // of any type passes, and VerificaTributacao then decides whether it taxes.
    executaTributacao();
    if (!Q_Verifica_tributacao->isEmpty())
        return;
    informa(QStringLiteral("Grupo de ICMS não cadastrado para Natureza Operação ") +
            inteiro(Q_NotaFiscal->fieldByName(campoNota("Código Natureza Operação")).value()) +
            QStringLiteral(" e região da propriedade rural! Verifique o cadastro de Grupo de ICMS. "));
}

// Checks the key in three steps, each ending in Abort on failure: it must be filled in, its
// document number must belong to the property or its owner, and ValidaChaveAcesso must accept it
// against the invoice's other data.
void TF_OrdemCompraDetalheNFP::chaveAcessoConfere() {
    Dataset& q = *Q_NotaFiscal;
    const QString chave = q.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
    if (chave.trimmed().isEmpty())
        informa(QStringLiteral("A chave de acesso deve ser informada quando espécie for NFe! "));

    // The state's agency code is reached through the property's postal code and city. All the
    // joins are inner, so one gap in that chain yields no row, and the texts below then stay
    // empty.
    Query dados;
    dados
        .sql(QStringLiteral(
            "SELECT est.codigo_orgao_sefaz, "
            "       CASE WHEN pec.utiliza_cnpj_sefaz = 1 THEN pec.cnpj ELSE pec.cpf_cnpj END cpf_cnpj, "
            "       COALESCE(p.cnpj_propriedade, '0') cnpj_propriedade, "
            "       CASE WHEN pec.possui_cnpj = 0 THEN pec.cpf_cnpj ELSE pec.cnpj END cnpj_pecuarista, "
            "       zelta_so_numero(ent.cpf_cnpj) cnpj_entidade "
            "  FROM zelta_pec.propriedade_rural p "
            "  JOIN zelta_fin.cep cep ON cep.cep = p.cep "
            "  JOIN zelta_fin.cidade cid ON cid.id_cidade = cep.codigo_cidade "
            "  JOIN zelta_mat.estado est ON est.uf = cid.uf "
            "  JOIN zelta_pec.pecuarista pec ON pec.id_entidade = p.id_entidade "
            "  JOIN zelta_ven.entidade ent ON ent.id_entidade = p.id_entidade "
            " WHERE p.id_propriedade_rural = :id_propriedade_rural "
            " ORDER BY pec.id_pecuarista"))
        .bind(QStringLiteral("id_propriedade_rural"),
              q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).value())
        .exec();
    QVariant orgaoSefaz;
    QString cpfCnpj, cnpjPropriedade, cnpjPecuarista, cnpjEntidade;
    if (dados.next()) {
        orgaoSefaz = dados.value(0);
        // Padded to the 14 positions the key reserves: an 11-digit CPF 12345678901 becomes
        // 00012345678901. The other three are compared as the query returns them.
        cpfCnpj = lpad(dados.value(1).toString(), 14);
        cnpjPropriedade = dados.value(2).toString();
        cnpjPecuarista = dados.value(3).toString();
        cnpjEntidade = dados.value(4).toString();
    }
    const QString numeroChave = chave.mid(6, 14);
    // A match with any one of the four is enough. The message quotes the padded cpfCnpj, the same
    // one handed on below.
    if (numeroChave != cpfCnpj && numeroChave != cnpjPropriedade && numeroChave != cnpjPecuarista &&
        numeroChave != cnpjEntidade)
        erro(QStringLiteral("O CNPJ ") + numeroChave +
             QStringLiteral(
                 " informado na chave de acesso diverge do CNPJ/CPF cadastrado na Propriedade rural ou "
                 "Entidade ") +
             cpfCnpj + QStringLiteral(" !"));

    // An empty result means the key was accepted; any other text is shown as the reason for
    // refusal. A series or number that does not fit reaches the call as -1, so it cannot pass for
    // a part of the key.
    const QString mensagem =
        ValidaChaveAcesso(chave, int(qRound64(orgaoSefaz.toDouble())), cpfCnpj,
                          q.fieldByName(campoNota("Data Emissão")).asDate(), 55,
                          numeroDaChave(q.fieldByName(campoNota("Serie Nota Fiscal")).value()),
                          numeroDaChave(q.fieldByName(campoNota("Número Nota Fiscal")).value()), QString());
    if (!mensagem.trimmed().isEmpty())
        erro(mensagem);
}

// Repeats at saving the lookup done on leaving the field, because the producer or the number may
// have changed since then, and adds the check of the expiry date.
void TF_OrdemCompraDetalheNFP::timbradoConfere() {
    Dataset& q = *Q_NotaFiscal;
    const QVariant numero = q.fieldByName(QStringLiteral("NUMERO_TIMBRADO")).value();
    if (numero.isNull())
        erro(QStringLiteral("O Número do Timbrado não foi informado! Por favor, verifique!"));
    QVariant id, validade;
    if (!buscaTimbrado(numero, id, validade))
        erro(QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!"));
    const QDate emissao = q.fieldByName(campoNota("Data Emissão")).asDate();
    // An invoice issued on the expiry day itself passes; one issued a day later is refused.
    if (emissao > validade.toDate())
        erro(QStringLiteral("A Data de Emissão da Nota (") + emissao.toString(QStringLiteral("dd/MM/yyyy")) +
             QStringLiteral(") é Maior que a Data de Validade (") +
             validade.toDate().toString(QStringLiteral("dd/MM/yyyy")) +
             QStringLiteral(") do Número do Timbrado! Por favor, verifique!"));
    // Written only after both checks, so the saved row carries the id and expiry date of the form
    // that was just found.
    q.fieldByName(QStringLiteral("ID_CONTROLE_TIMBRADO")).setValue(id);
    q.fieldByName(QStringLiteral("DATA_VALIDADE")).setValue(validade);
}

void TF_OrdemCompraDetalheNFP::Q_NotaFiscalBeforePost() {
    // Runs before the row is written; each refusal throws Abort, which keeps it from being posted.
    // The checks go from ownership and required fields to taxation, key, stamped form and the
    // producer's status.
    Dataset& q = *Q_NotaFiscal;

    // Starts from the producer's code in the row and not from ID_ENTIDADE, so it catches a
    // property left over from another producer.
    Query pertence;
    pertence
        .sql(QStringLiteral(
            "SELECT P.id_propriedade_rural FROM zelta_ven.relacionamento_entidade R, "
            "zelta_ven.entidade E, zelta_ven.tipo_entidade T, zelta_pec.propriedade_rural P "
            "WHERE T.codigo_tipo_entidade = 5 AND T.id_tipo_entidade = R.id_tipo_entidade "
            "AND R.id_entidade = E.id_entidade AND E.codigo_entidade = :codigo_pecuarista "
            "AND P.ID_ENTIDADE = E.id_entidade AND P.ID_PROPRIEDADE_RURAL = :id_propriedade_rural"))
        .bind(QStringLiteral("codigo_pecuarista"), q.fieldByName(campoNota("Código Pecuarista")).value())
        .bind(QStringLiteral("id_propriedade_rural"),
              q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).value())
        .exec();
    if (!pertence.next()) {
        messages().information(QStringLiteral("Propriedade Rural inválida para o Pecuarista informado ! "));
        // The property must be cleared before the throw, which is why this check does not use
        // informa.
        q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).clear();
        throw Abort();
    }
    // These three checks refuse Null only; a total of 0 gets through them.
    if (q.fieldByName(QStringLiteral("MODELO_DOCUMENTO_FISCAL")).isNull())
        informa(QStringLiteral("O modelo do documento fiscal deve ser informado ! "));
    if (q.fieldByName(campoNota("Número Nota Fiscal")).isNull())
        informa(QStringLiteral("O número do documento fiscal deve ser informado ! "));
    if (q.fieldByName(campoNota("Valor Total")).isNull())
        informa(QStringLiteral("O valor do documento fiscal deve ser informado ! "));

    // Comes before the test of taxation, since VerificaTributacao also answers false when there is
    // no rule at all; an unconfigured group would then pass for an untaxed invoice.
    ICMSGrupoObrigatorio();
    // An untaxed invoice is saved with zero base, rate and value, whatever was typed while another
    // nature or property was chosen. On a read-only invoice the stored figures are left alone.
    if (!VerificaTributacao() && !somenteLeitura_) {
        q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).setValue(0.0);
        q.fieldByName(campoNota("Alíquota ICMS")).setValue(0.0);
        q.fieldByName(campoNota("Valor Icms")).setValue(0.0);
    }

    if (q.fieldByName(QStringLiteral("ESPECIE")).asString() == QLatin1String("NFe"))
        chaveAcessoConfere();

    if (codigoPaisEmpresa() == QLatin1String("5860"))
        timbradoConfere();

    // Asked again at saving, as the producer may have been made inactive after being chosen.
    // Without an entity id there is nothing to ask about.
    const QVariant idEntidade = q.fieldByName(QStringLiteral("ID_ENTIDADE")).value();
    if (!idEntidade.isNull() && EntidadeAtiva(idEntidade.toDouble()) == 0)
        erro(QStringLiteral(
            "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de "
            "Entidades! "));
}

// --- deleting ---------------------------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::Q_NotaFiscalBeforeDelete() {
    const QVariant id = Q_NotaFiscal->fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).value();
    Query itens;
    itens
        .sql(QStringLiteral("SELECT 1 FROM ZELTA_PEC.ITEM_NOTA_FISCAL_PRODUTOR NI "
                            "WHERE NI.ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR"))
        .bind(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), id)
        .exec();
    // The throw comes before the DELETE below, so a refused deletion leaves the certificates in
    // place.
    if (itens.next())
        erro(QStringLiteral(
            "Não é possível excluir esta nota pois existem itens informados na mesma! Por favor, "
            "exclua-os e tente novamente!"));
    // The invoice's sanitary certificates go with it, in the same transaction.
    Query atestados;
    atestados
        .sql(QStringLiteral("DELETE FROM zelta_pec.atestado_sanitario WHERE id_nota_fiscal_produtor = "
                            ":id_nota_fiscal_produtor"))
        .bind(QStringLiteral("id_nota_fiscal_produtor"), id)
        .exec();
}

// --- the totals check --------------------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::validaValoresNota(double id_nota_fiscal_produtor) {
    // Both sides are read from the tables, not from the form's datasets, so the header and items
    // must have been written before the call. A Null total or a missing invoice counts as 0.
    Query nota;
    nota.sql(QStringLiteral("SELECT COALESCE(valor_total, 0) FROM zelta_pec.nota_fiscal_produtor "
                            "WHERE id_nota_fiscal_produtor = :id"))
        .bind(QStringLiteral("id"), id_nota_fiscal_produtor)
        .exec();
    const Decimal totalNota =
        nota.next() ? nfp::exato(nota.value(0), nfp::escalaValor).value_or(Decimal()) : Decimal();

    Query itens;
    itens
        .sql(QStringLiteral(
            "SELECT valor FROM zelta_pec.item_nota_fiscal_produtor WHERE id_nota_fiscal_produtor = "
            ":id"))
        .bind(QStringLiteral("id"), id_nota_fiscal_produtor)
        .exec();
    // Counted apart from the sum, to tell an invoice without items, which passes, from one whose
    // items add up to 0, which is still compared.
    int quantos = 0;
    Decimal totalItens;
    while (itens.next()) {
        ++quantos;
        // Added up here as exact decimals, so the equality below can be strict: 1000.00 + 499.99
        // against a total of 1500.00 is reported as 1499,99, with no tolerance.
        totalItens += nfp::exato(itens.value(0), nfp::escalaValor).value_or(Decimal());
    }
    if (quantos == 0 || totalItens == totalNota)
        return;
    messages().information(QStringLiteral("O Total dos Itens (R$ ") + nfp::formato000(totalItens) +
                           QStringLiteral(") não confere com o Valor Total da Nota (R$ ") +
                           nfp::formato000(totalNota) + QStringLiteral(")! "));
    // Puts the header back into edit so that the total can be corrected at once. The empty case is
    // left out because edit on an empty dataset would insert a new invoice.
    if (Q_NotaFiscal->active() && !Q_NotaFiscal->editing() && !Q_NotaFiscal->isEmpty())
        Q_NotaFiscal->edit();
    throw Abort();
}

} // namespace zelta
