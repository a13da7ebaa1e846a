/*
 * Edits one item of a producer invoice and carries the items' sums up into the invoice header. The
 * form has no data of its own: its controls are bound to the invoice form's Q_ItemNotaFiscal, so
 * that form must outlive it. Enter handlers remember a value, and the matching exit handlers
 * compare it and recompute base and ICMS only on a real change. Whether ICMS applies is asked of
 * the invoice through VerificaTributacao. Saving an item runs OnCommit, which calls
 * AtualizaTotaisNota to total the rows and save the header within the same transaction.
 */
#include "U_OrdemCompraDetalheNFPItem.h"

#include "U_OrdemCompraDetalheNFP.h"
#include "ValoresNota.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "framework/Dataset.h"
#include "framework/FieldBinding.h"
#include "framework/Guard.h"
#include "framework/Messages.h"
#include "framework/PesquisaGlobal5.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace zelta {
namespace {

// The parent widget owns the edit, and the width is only a minimum, so the grid layout may stretch
// it.
QLineEdit* edit(QWidget* parent, const QString& name, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(width);
    return e;
}

QLabel* rotulo(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// Builds controls and layout only; the derived form adds the dataset bindings and the handlers, so
// this class can be created without an invoice.
TCF_OrdemCompraNFPItem::TCF_OrdemCompraNFPItem(QWidget* parent) : TF_DetailGrid5(parent) {
    setWindowTitle(QStringLiteral("Itens das Notas Fiscais dos Produtores"));
    resize(620, 190);
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("Panel1"));
    auto* g = new QGridLayout(area);
    DBEditCodigo = edit(area, QStringLiteral("DBEditCodigo"), 80);
    SpeedButtonEspecie = new QToolButton(area);
    SpeedButtonEspecie->setObjectName(QStringLiteral("SpeedButtonEspecie"));
    SpeedButtonEspecie->setText(QStringLiteral("..."));
    SpeedButtonEspecie->setToolTip(QStringLiteral("Pesquisa Código dos Produtos"));
    // Without focus the button leaves DBEditCodigo focused when clicked, so the code's exit check
    // does not run before the search opens.
    SpeedButtonEspecie->setFocusPolicy(Qt::NoFocus);
    DBTextEspecie = edit(area, QStringLiteral("DBTextEspecie"), 240);
    DBTextEspecie->setReadOnly(true);
    DBTextEspecie->setFocusPolicy(Qt::NoFocus);
    DBEditQuantidade = edit(area, QStringLiteral("DBEditQuantidade"), 80);
    DBEditValorTotal = edit(area, QStringLiteral("DBEditValorTotal"), 110);
    // A plain label, bound to no field: the unit price is worked out from total and quantity by
    // mostraUnitario and is not stored in the item.
    LabelUnitario = new QLabel(QStringLiteral("0,00"), area);
    LabelUnitario->setObjectName(QStringLiteral("LabelUnitario"));
    LabelUnitario->setMinimumWidth(90);
    LabelUnitario->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBEditBaseICMS = edit(area, QStringLiteral("DBEditBaseICMS"), 110);
    DBEditAliquotaICMS = edit(area, QStringLiteral("DBEditAliquotaICMS"), 70);
    DBEditValorICMS = edit(area, QStringLiteral("DBEditValorICMS"), 110);
    DBEditObservacao = edit(area, QStringLiteral("DBEditObservacao"), 400);
    DBEditObservacao->setMaxLength(500);
    for (QLineEdit* e :
         {DBEditQuantidade, DBEditValorTotal, DBEditBaseICMS, DBEditAliquotaICMS, DBEditValorICMS})
        e->setAlignment(Qt::AlignRight);

    g->addWidget(rotulo(area, QStringLiteral("Espécie"), DBEditCodigo), 0, 0);
    auto* codigo = new QHBoxLayout;
    codigo->setSpacing(2);
    codigo->addWidget(DBEditCodigo);
    codigo->addWidget(SpeedButtonEspecie);
    codigo->addWidget(DBTextEspecie, 1);
    g->addLayout(codigo, 0, 1, 1, 5);
    g->addWidget(rotulo(area, QStringLiteral("Quantidade"), DBEditQuantidade), 1, 0);
    g->addWidget(DBEditQuantidade, 1, 1);
    g->addWidget(rotulo(area, QStringLiteral("Valor Total"), DBEditValorTotal), 1, 2);
    g->addWidget(DBEditValorTotal, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Unitário"), area), 1, 4);
    g->addWidget(LabelUnitario, 1, 5);
    g->addWidget(rotulo(area, QStringLiteral("Base Cálculo ICMS"), DBEditBaseICMS), 2, 0);
    g->addWidget(DBEditBaseICMS, 2, 1);
    g->addWidget(rotulo(area, QStringLiteral("ICMS"), DBEditAliquotaICMS), 2, 2);
    g->addWidget(DBEditAliquotaICMS, 2, 3);
    g->addWidget(rotulo(area, QStringLiteral("Valor ICMS"), DBEditValorICMS), 2, 4);
    g->addWidget(DBEditValorICMS, 2, 5);
    g->addWidget(rotulo(area, QStringLiteral("Observação"), DBEditObservacao), 3, 0);
    g->addWidget(DBEditObservacao, 3, 1, 1, 5);
    clientLayout()->addWidget(area);
    clientLayout()->addStretch();
    FirstTabField = DBEditCodigo;
}

// Binds the controls to the invoice's item dataset and wires the handlers. The invoice is kept by
// reference, so it has to live longer than this form.
TF_OrdemCompraDetalheNFPItem::TF_OrdemCompraDetalheNFPItem(TF_OrdemCompraDetalheNFP& nota, QWidget* parent)
    : TCF_OrdemCompraNFPItem(parent), nota_(nota) {
    setObjectName(QStringLiteral("F_OrdemCompraDetalheNFPItem"));
    Dataset& q = *nota_.Q_ItemNotaFiscal;
    new LineEditBinding(DBEditCodigo, q, QStringLiteral("Código"));
    new LineEditBinding(DBTextEspecie, q, QStringLiteral("Espécie"));
    new NumericEditBinding(DBEditQuantidade, q, QStringLiteral("Quantidade"));
    new NumericEditBinding(DBEditValorTotal, q, QStringLiteral("Valor Total"));
    new NumericEditBinding(DBEditBaseICMS, q, QStringLiteral("BASE_CALCULO_ICMS"));
    new NumericEditBinding(DBEditAliquotaICMS, q, QStringLiteral("ALIQUOTA_ICMS"));
    new NumericEditBinding(DBEditValorICMS, q, QStringLiteral("VALOR_ICMS"));
    new LineEditBinding(DBEditObservacao, q, QStringLiteral("OBSERVACAO"));

    // Valor ICMS has no exit handler, so an amount typed there stands until a change of total or
    // base, or a visit to the rate, recomputes it.
    setOnExit(DBEditCodigo, [this] { DBEditCodigoExit(); });
    setOnExit(DBEditValorTotal, [this] { DBEditValorTotalExit(); });
    setOnExit(DBEditBaseICMS, [this] { DBEditBaseICMSExit(); });
    setOnExit(DBEditAliquotaICMS, [this] { DBEditAliquotaICMSExit(); });
    setOnExit(DBEditQuantidade, [this] { mostraUnitario(); });
    // focusChanged is raised for the whole application, so the handler picks out the two edits
    // whose value on entry is needed later. Using this form as context ends the connection when
    // the form is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == DBEditValorTotal)
            guard([this] { DBEditValorTotalEnter(); });
        else if (now == DBEditBaseICMS)
            guard([this] { DBEditBaseICMSEnter(); });
    });
    connectGuarded(SpeedButtonEspecie, &QToolButton::clicked, this, [this] { SpeedButtonEspecieClick(); });

    // The item and the invoice's recomputed totals are written in one transaction; deleting
    // an item leaves the totals as they are.
    OnCommit = [this](bool deleting) {
        // An exception thrown here reaches the item's save, so a header refused by its own checks
        // keeps the item from being written too.
        if (!deleting)
            nota_.AtualizaTotaisNota();
    };
}

// Price per head with two decimals, ties rounded to the even digit: 100.00 for 8 head gives 12.50,
// and 1.00 for 8 is 0.125, shown as 0.12. A value that exato cannot give counts as zero.
QString TF_OrdemCompraDetalheNFPItem::unitario(const QVariant& valorTotal, const QVariant& quantidade) {
    const Decimal total = nfp::exato(valorTotal, nfp::escalaValor).value_or(Decimal());
    const Decimal cabecas = nfp::exato(quantidade, nfp::escalaQuantidade, 10).value_or(Decimal());
    // An empty or zero quantity shows a zero price instead of dividing by zero.
    const Decimal preco =
        cabecas.isZero() ? Decimal::fromUnits(0, 2) : total.divided(cabecas, 2, Decimal::HalfEven);
    return preco.toText(2);
}

// Switches the three ICMS edits together. Disabled ones take the window colour so that they blend
// into the form; enabled ones get the application's normal edit background back.
void TF_OrdemCompraDetalheNFPItem::icmsHabilitado(bool on) {
    for (QLineEdit* e : {DBEditBaseICMS, DBEditAliquotaICMS, DBEditValorICMS}) {
        e->setEnabled(on);
        QPalette palette = e->palette();
        palette.setColor(QPalette::Base, on ? QApplication::palette().color(QPalette::Base)
                                            : QApplication::palette().color(QPalette::Window));
        e->setPalette(palette);
    }
}

// Reads the dataset fields, not the text in the edits, so it shows what the item currently holds.
void TF_OrdemCompraDetalheNFPItem::mostraUnitario() {
    Dataset& q = *nota_.Q_ItemNotaFiscal;
    if (!q.active() || q.isEmpty()) {
        LabelUnitario->setText(QStringLiteral("0,00"));
        return;
    }
    LabelUnitario->setText(unitario(q.fieldByName(QStringLiteral("Valor Total")).value(),
                                    q.fieldByName(QStringLiteral("Quantidade")).value()));
}

// Takes the starting values, then decides whether ICMS can be typed. The snapshots give the exit
// handlers a valid comparison even before an enter handler has run.
void TF_OrdemCompraDetalheNFPItem::FormShow() {
    TF_DetailGrid5::FormShow();
    Dataset& q = *nota_.Q_ItemNotaFiscal;
    v_ValorTotalNew = v_ValorTotalOld = q.fieldByName(QStringLiteral("Valor Total")).value();
    v_BaseICMSNew = v_BaseICMSOld = q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).value();
    mostraUnitario();
    // With the operation nature read-only, the form skips the taxation check and leaves the ICMS
    // values and edits as they were.
    if (nota_.DBEditNatureza->isReadOnly())
        return;
    if (nota_.VerificaTributacao()) {
        icmsHabilitado(true);
        return;
    }
    // An untaxed item carries explicit zeros, not nulls, in base, rate and amount. They are
    // written only while the row is in edit or insert, so merely viewing an item does not change
    // it.
    if (q.editing()) {
        q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).setValue(0.0);
        q.fieldByName(QStringLiteral("ALIQUOTA_ICMS")).setValue(0.0);
        q.fieldByName(QStringLiteral("VALOR_ICMS")).setValue(0.0);
    }
    icmsHabilitado(false);
}

// F3 opens the species search only from the code edit and only while its button is enabled; other
// keys go to the base form.
void TF_OrdemCompraDetalheNFPItem::FormKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3 && focusWidget() == DBEditCodigo && SpeedButtonEspecie->isEnabled()) {
        event->accept();
        guard([this] { SpeedButtonEspecieClick(); });
        return;
    }
    TF_DetailGrid5::FormKeyPress(event);
}

void TF_OrdemCompraDetalheNFPItem::SpeedButtonEspecieClick() {
    const QVariant codigo = PesquisaGlobal5().Open(
        QStringLiteral(
            "Select id_especie_gado \"Código\", Descricao \"Descrição\" from zelta_pec.especie_gado "
            "where ativo = 1"),
        1, 2, 3, pgStyle::pgWordSearch, QString());
    // No code chosen: the item is left untouched and is not put into edit.
    if (codigo.isNull())
        return;
    Dataset& q = *nota_.Q_ItemNotaFiscal;
    q.edit();
    q.fieldByName(QStringLiteral("Código")).setValue(codigo);
    // The code was set by the program, not typed, so the exit check is called directly to verify
    // the species and fill in its description.
    DBEditCodigoExit();
}

// Looks up the typed species and fills its description. Zero clears the description without a
// message; an unknown or inactive species is refused with Abort, which also ends the search
// button's path.
void TF_OrdemCompraDetalheNFPItem::DBEditCodigoExit() {
    Dataset& q = *nota_.Q_ItemNotaFiscal;
    if (!q.active() || !q.editing())
        return;
    const double codigo = q.fieldByName(QStringLiteral("Código")).asFloat();
    if (codigo == 0) {
        q.fieldByName(QStringLiteral("Espécie")).clear();
        return;
    }
    Query especie;
    especie
        .sql(QStringLiteral("select descricao, ativo from zelta_pec.especie_gado where id_especie_gado "
                            "=:id_especie_gado"))
        .bind(QStringLiteral("id_especie_gado"), codigo)
        .exec();
    // A code that does not exist counts as inactive, with an empty description.
    const bool existe = especie.next();
    const QString descricao = existe ? especie.value(0).toString() : QString();
    // The order matters: existe is tested first because no row can be read without it. A null
    // ativo converts to 0 and so counts as inactive.
    if (!existe || qRound64(especie.value(1).toDouble()) == 0) {
        messages().information(QStringLiteral("Atenção! Esta espécie ") + descricao +
                               QStringLiteral(" está inativado no sistema!"));
        q.fieldByName(QStringLiteral("Espécie")).clear();
        // Focus is still moving while an exit handler runs, so the return to the code edit is
        // queued for the next turn of the event loop. The timer is tied to the edit and does not
        // fire if the edit is gone.
        QTimer::singleShot(0, DBEditCodigo, [this] { DBEditCodigo->setFocus(Qt::OtherFocusReason); });
        throw Abort();
    }
    q.fieldByName(QStringLiteral("Espécie")).setValue(descricao);
}

void TF_OrdemCompraDetalheNFPItem::DBEditValorTotalEnter() {
    v_ValorTotalOld = nota_.Q_ItemNotaFiscal->fieldByName(QStringLiteral("Valor Total")).value();
}

void TF_OrdemCompraDetalheNFPItem::recalculaIcms() {
    Dataset& q = *nota_.Q_ItemNotaFiscal;
    q.fieldByName(QStringLiteral("VALOR_ICMS"))
        .setAsDecimal(nota_.Valor_ICMS(q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).value(),
                                       q.fieldByName(QStringLiteral("ALIQUOTA_ICMS")).value()));
}

void TF_OrdemCompraDetalheNFPItem::DBEditValorTotalExit() {
    Dataset& q = *nota_.Q_ItemNotaFiscal;
    if (!q.active())
        return;
    if (q.editing())
        mostraUnitario();
    const bool tributada = nota_.VerificaTributacao();
    if (!tributada) {
        if (q.editing()) {
            q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).setValue(0.0);
            q.fieldByName(QStringLiteral("ALIQUOTA_ICMS")).setValue(0.0);
            q.fieldByName(QStringLiteral("VALOR_ICMS")).setValue(0.0);
        }
        icmsHabilitado(false);
    }
    v_ValorTotalNew = q.fieldByName(QStringLiteral("Valor Total")).value();
    const auto valor = [](const QVariant& v) {
        return nfp::exato(v, nfp::escalaValor).value_or(Decimal());
    };
    // Null and zero both convert to 0, so nullness is compared separately: filling an empty total
    // with 0 counts as a change. Comparing decimals rather than variants keeps the same amount in
    // another type from looking different.
    const bool mudou = v_ValorTotalNew.isNull() != v_ValorTotalOld.isNull() ||
                       valor(v_ValorTotalNew) != valor(v_ValorTotalOld);
    // The base edit's enabled state doubles as the taxed flag. An unchanged total leaves alone a
    // reduced base the user typed, so just passing through the field does not overwrite it.
    if (q.editing() && DBEditBaseICMS->isEnabled() && mudou) {
        q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).setValue(v_ValorTotalNew);
        recalculaIcms();
    }
}

void TF_OrdemCompraDetalheNFPItem::DBEditBaseICMSEnter() {
    v_BaseICMSOld = nota_.Q_ItemNotaFiscal->fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).value();
}

// Recomputes the amount only when the base differs from its value on entry, which preserves an
// ICMS typed by hand. Null and zero are equal here, unlike in the total's check.
void TF_OrdemCompraDetalheNFPItem::DBEditBaseICMSExit() {
    Dataset& q = *nota_.Q_ItemNotaFiscal;
    if (!q.active())
        return;
    v_BaseICMSNew = q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).value();
    if (q.editing() && nfp::exato(v_BaseICMSNew, nfp::escalaValor).value_or(Decimal()) !=
                           nfp::exato(v_BaseICMSOld, nfp::escalaValor).value_or(Decimal()))
        recalculaIcms();
}

// Recomputes on leaving the rate even if it did not change, so an ICMS typed by hand is replaced
// at this point.
void TF_OrdemCompraDetalheNFPItem::DBEditAliquotaICMSExit() {
    Dataset& q = *nota_.Q_ItemNotaFiscal;
    if (q.active() && q.editing())
        recalculaIcms();
}

// --- the invoice's side -------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::AtualizaTotaisNota() {
    // All rows are read before the header is touched, so an exception in the loop leaves the
    // header as it was. With no rows, the sums and the rate are zero.
    Dataset& itens = *Q_ItemNotaFiscal;
    Decimal total, base, icms, aliquota;
    double ultimoId = -1;
    const int cTotal = itens.fieldIndex(QStringLiteral("Valor Total"));
    const int cBase = itens.fieldIndex(QStringLiteral("BASE_CALCULO_ICMS"));
    const int cIcms = itens.fieldIndex(QStringLiteral("VALOR_ICMS"));
    const int cAliquota = itens.fieldIndex(QStringLiteral("ALIQUOTA_ICMS"));
    const int cId = itens.fieldIndex(QStringLiteral("ID_ITEM_NOTA_FISCAL_PRODUTOR"));
    for (int row = 0; row < itens.recordCount(); ++row) {
        total +=
            nfp::exatoOuRecusa(itens.value(row, cTotal), nfp::escalaValor, 15, QStringLiteral("Valor Total"));
        base +=
            nfp::exatoOuRecusa(itens.value(row, cBase), nfp::escalaValor, 15, QStringLiteral("Base Cálculo"));
        icms +=
            nfp::exatoOuRecusa(itens.value(row, cIcms), nfp::escalaValor, 15, QStringLiteral("Valor ICMS"));
        // The rate of the last item by id.
        const double id = itens.value(row, cId).toDouble();
        // The highest id wins whatever the row order: ids 12 at 7%, 15 at 12% and 14 at 7% give
        // the header 12%. Starting at -1 lets an id of 0 qualify.
        if (id > ultimoId) {
            ultimoId = id;
            aliquota = nfp::exatoOuRecusa(itens.value(row, cAliquota), nfp::escalaAliquota, 7,
                                          QStringLiteral("ICMS"));
        }
    }
    Dataset& q = *Q_NotaFiscal;
    // The header as it is stored (the item buttons saved it before the item form opened):
    // what a refused save gives back.
    const bool guardado = !q.updatesPending() && !q.modified();
    const char* const campos[] = {"Valor Total", "BASE_CALCULO_ICMS", "Valor Icms", "Alíquota ICMS"};
    // Kept for a header that already had unsaved changes: its four totals can then be put back one
    // by one.
    QVariantList antes;
    for (const char* campo : campos)
        antes << q.fieldByName(QString::fromUtf8(campo)).value();
    if (!q.editing())
        q.edit();
    try {
        q.fieldByName(QStringLiteral("Valor Total")).setAsDecimal(total);
        q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).setAsDecimal(base);
        q.fieldByName(QStringLiteral("Valor Icms")).setAsDecimal(icms);
        q.fieldByName(QStringLiteral("Alíquota ICMS")).setAsDecimal(aliquota);
        // The header's save (its checks included) joins the item's open save: both are written
        // and marked written at its commit, or neither.
        Grava();
    } catch (...) {
        // The header shows again what is stored; the item's save rolls back and stays in edit.
        try {
            // A header that was clean goes back to its stored state as a whole. Otherwise
            // cancelling would also discard the user's other unsaved changes, so only the four
            // totals are restored.
            if (guardado) {
                q.cancelUpdates();
            } else {
                if (!q.editing())
                    q.edit();
                for (int i = 0; i < 4; ++i)
                    q.fieldByName(QString::fromUtf8(campos[i])).setValue(antes.at(i));
            }
            if (!q.isEmpty() && !q.editing())
                q.edit();
        } catch (...) {
        }
        // Rethrows the error that refused the save; a failure while restoring is swallowed above
        // so that it cannot take its place.
        throw;
    }
    // The invoice form behind goes on working with its header in edit state after the item is
    // saved.
    q.edit();
}

} // namespace zelta
