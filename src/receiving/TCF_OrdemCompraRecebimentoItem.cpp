/*
 * Builds the panel where an item's species and breed codes are typed or searched, with edits bound
 * to the fields of the entry's Q_Item. Leaving a code edit looks up the description and writes it
 * into the item. The search buttons, also reached with F3, write the chosen code and then run the
 * same exit handler, so typed and searched codes go through the same lookup. The codes and
 * descriptions are kept in the dataset, which the entry supplies and this form does not delete.
 */
#include "TCF_OrdemCompraRecebimentoItem.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/FieldBinding.h"
#include "framework/Guard.h"
#include "framework/Messages.h"
#include "framework/PesquisaGlobal5.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace zelta {
namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Text made only of spaces counts as empty too.
bool vazio(const QVariant& value) {
    return value.isNull() || value.toString().trimmed().isEmpty();
}

/// A code as the statements take it: a whole number, or Null when empty.  A code with a
/// fraction matches no row (codes are whole numbers), so it is given as it is.
QVariant codigo(const QVariant& value) {
    if (vazio(value))
        return {};
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return value;
    // 12.0 or the text "12" becomes the integer 12, while 2.5 stays a double. The limit of 1e15
    // keeps the cast well inside the range of qlonglong and below the size where doubles stop
    // holding whole numbers exactly.
    if (std::floor(d) == d && std::fabs(d) < 1e15)
        return static_cast<qlonglong>(d);
    return d;
}

// Null equals only Null, so Null and an empty string are different values. Others are compared as
// text, which makes the number 12 and the text "12" equal and avoids a needless write when only
// the type differs.
bool mesmoValor(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toString() == b.toString();
}

QToolButton* botaoPesquisa(QWidget* parent, const char* name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    // Without focus of its own, the button does not take the focus from an edit when clicked; the
    // click handlers move it themselves.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    // A width of 0 sets no fixed width, so the edit can grow with its column.
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

} // namespace

TCF_OrdemCompraRecebimentoItem::TCF_OrdemCompraRecebimentoItem(const ContextoItem& contexto, QWidget* parent)
    : TF_DetailGrid5(parent), contexto_(contexto) {
    // The bindings below need a dataset, so a context without one is refused before any widget is
    // created.
    if (!contexto_.Q_Item)
        throw Error(QStringLiteral("TCF_OrdemCompraRecebimentoItem: Q_Item não informado"));
    Dataset& itens = *contexto_.Q_Item;

    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    itemLayout_ = new QGridLayout(Panel5);
    itemLayout_->setContentsMargins(0, 0, 0, 0);

    LabelEspecie = new QLabel(s("Espécie"), Panel5);
    DBEdit1 = edit(Panel5, "DBEdit1", 80);
    SpeedButton12 = botaoPesquisa(Panel5, "SpeedButton12", s("Pesquisa Espécie de Gado"));
    DBEditEspecie = edit(Panel5, "DBEditEspecie", 0);
    DBEditEspecie->setReadOnly(true);
    DBEditEspecie->setFocusPolicy(Qt::NoFocus);
    DBEditEspecie->setMinimumWidth(220);
    LabelEspecie->setBuddy(DBEdit1);
    // The bindings are not kept in members; the destructor finds them among the form's descendants
    // with findChildren.
    new LineEditBinding(DBEdit1, itens, s("Código Espécie"));
    new LineEditBinding(DBEditEspecie, itens, s("Espécie"));

    LabelRaca = new QLabel(s("Raça"), Panel5);
    DBEdit5 = edit(Panel5, "DBEdit5", 80);
    b_raca = botaoPesquisa(Panel5, "b_raca", s("Pesquisa Raça"));
    DBEditDescricaoRaca = edit(Panel5, "DBEditDescricaoRaca", 0);
    DBEditDescricaoRaca->setReadOnly(true);
    DBEditDescricaoRaca->setFocusPolicy(Qt::NoFocus);
    LabelRaca->setBuddy(DBEdit5);
    new LineEditBinding(DBEdit5, itens, QStringLiteral("CODIGO_RACA"));
    new LineEditBinding(DBEditDescricaoRaca, itens, QStringLiteral("DESCRICAO_RACA"));

    itemLayout_->addWidget(LabelEspecie, 0, 0);
    itemLayout_->addWidget(DBEdit1, 0, 1);
    itemLayout_->addWidget(SpeedButton12, 0, 2);
    itemLayout_->addWidget(DBEditEspecie, 0, 3);
    itemLayout_->addWidget(LabelRaca, 1, 0);
    itemLayout_->addWidget(DBEdit5, 1, 1);
    itemLayout_->addWidget(b_raca, 1, 2);
    itemLayout_->addWidget(DBEditDescricaoRaca, 1, 3);
    itemLayout_->setColumnStretch(3, 1);
    clientLayout()->addWidget(Panel5);

    setOnExit(DBEdit1, [this] { DBEdit1Exit(); });
    setOnExit(DBEdit5, [this] { DBEdit5Exit(); });
    connectGuarded(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });
    connectGuarded(b_raca, &QToolButton::clicked, this, [this] { b_racaClick(); });

    FirstTabField = DBEdit1;
}

TCF_OrdemCompraRecebimentoItem::~TCF_OrdemCompraRecebimentoItem() {
    // The bindings go first: a focused edit losing its focus while the form is destroyed
    // must not write into the entry's item.
    qDeleteAll(findChildren<FieldBinding*>());
}

QString TCF_OrdemCompraRecebimentoItem::sqlPesquisaEspecie() {
    return s(" Select /*PRG# 3413*/ descricao \"Espécie\", id_especie_gado \"Código\"  from "
             "zelta_pec.especie_gado   where ativo = 1");
}

QString TCF_OrdemCompraRecebimentoItem::sqlPesquisaRaca() {
    return s(" select /*PRG# 3413*/ codigo_raca \"Código\", descricao \"Descrição\" from zelta_pec.raca");
}

QString TCF_OrdemCompraRecebimentoItem::mensagemEspecieInativa(const QString& descricao) {
    return s("Atenção! Esta espécie ") + descricao + s(" está inativado no sistema!");
}

bool TCF_OrdemCompraRecebimentoItem::podeFocar(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// The widget is also the timer's context object, so the pending call is dropped if the widget is
// destroyed first. Whether it can take the focus is tested when the timer fires, since it may have
// been hidden or disabled meanwhile.
void TCF_OrdemCompraRecebimentoItem::voltarFoco(QWidget* w) {
    if (!w)
        return;
    // After the focus change under way (an exit runs while the focus leaves the edit).
    QTimer::singleShot(0, w, [w] {
        if (podeFocar(w))
            w->setFocus(Qt::OtherFocusReason);
    });
}

// Writes only a value that differs from the current one. The comparison comes before edit(), so an
// unchanged value does not put a browsing item into edit.
void TCF_OrdemCompraRecebimentoItem::atribuirItem(const QString& campo, const QVariant& valor) {
    Dataset& itens = item();
    if (!itens.active())
        return;
    Field& f = itens.fieldByName(campo);
    if (itens.editing() && mesmoValor(f.value(), valor))
        return;
    if (!itens.editing()) {
        if (mesmoValor(f.value(), valor))
            return;
        itens.edit();
    }
    f.setValue(valor);
}

void TCF_OrdemCompraRecebimentoItem::DBEdit1Exit() {
    Dataset& itens = item();
    if (!itens.active())
        return;
    const QVariant especie = itens.fieldByName(s("Código Espécie")).value();
    if (vazio(especie) || especie.toDouble() == 0) {
        atribuirItem(s("Espécie"), QVariant());
        return;
    }
    Query q;
    q.sql(QStringLiteral(
              "select descricao, ativo from zelta_pec.especie_gado where id_especie_gado =:id_especie_gado"))
        .bind(QStringLiteral("id_especie_gado"), codigo(especie))
        .exec();
    QString descricao;
    // Starting from false makes a code with no row end like an inactive species: the same message,
    // with an empty description in it.
    bool ativo = false;
    if (q.next()) {
        descricao = q.value(0).toString();
        ativo = q.value(1).toDouble() != 0;
    }
    if (!ativo) {
        messages().information(mensagemEspecieInativa(descricao));
        atribuirItem(s("Espécie"), QVariant());
        // The return of the focus has to be queued before the throw, which ends the handler. The
        // refused code stays in the item for the user to correct; only its description is cleared.
        voltarFoco(DBEdit1);
        throw Abort();
    }
    atribuirItem(s("Espécie"), descricao);
}

void TCF_OrdemCompraRecebimentoItem::SpeedButton12Click() {
    if (!SpeedButton12->isEnabled())
        return;
    // Moving the focus first lets another edit being left, such as DBEdit5, run its exit handler
    // before the search opens.
    if (podeFocar(DBEdit1))
        DBEdit1->setFocus(Qt::OtherFocusReason);
    // The first number is the column whose value is returned: 2 here, because "Código" comes
    // second in this SELECT, while b_racaClick passes 1. Changing the column order of either
    // statement means changing its number too.
    const QVariant escolhido =
        PesquisaGlobal5().Open(sqlPesquisaEspecie(), 2, 1, 3, pgStyle::pgWordSearch, QString());
    if (escolhido.isNull())
        return;
    Dataset& itens = item();
    if (!itens.editing())
        itens.edit();
    itens.fieldByName(s("Código Espécie")).setValue(escolhido);
    // Setting the field from code is not an exit from the edit, so the handler is called directly
    // to check the species and fill in its description.
    DBEdit1Exit();
}

void TCF_OrdemCompraRecebimentoItem::DBEdit5Exit() {
    Dataset& itens = item();
    if (!itens.active())
        return;
    // The item goes into edit before the lookup, so it ends up in edit even when the description
    // does not change.
    if (!itens.editing())
        itens.edit();
    const QVariant raca = itens.fieldByName(QStringLiteral("CODIGO_RACA")).value();
    // An empty code skips the lookup and clears the description. Unlike the species, a breed is
    // not refused here: what BuscaCampo returns is written without a message.
    const QVariant descricao = vazio(raca)
                                   ? QVariant()
                                   : BuscaCampo(QStringLiteral("zelta_pec.raca"), QStringLiteral("descricao"),
                                                QStringLiteral("codigo_raca"), codigo(raca));
    atribuirItem(QStringLiteral("DESCRICAO_RACA"), descricao);
}

void TCF_OrdemCompraRecebimentoItem::b_racaClick() {
    if (!b_raca->isEnabled())
        return;
    if (podeFocar(DBEdit5))
        DBEdit5->setFocus(Qt::OtherFocusReason);
    const QVariant escolhido =
        PesquisaGlobal5().Open(sqlPesquisaRaca(), 1, 2, 3, pgStyle::pgWordSearch, QString());
    if (escolhido.isNull())
        return;
    Dataset& itens = item();
    if (!itens.editing())
        itens.edit();
    itens.fieldByName(QStringLiteral("CODIGO_RACA")).setValue(escolhido);
    // Fills in the description of the chosen breed, as leaving the edit would.
    DBEdit5Exit();
}

bool TCF_OrdemCompraRecebimentoItem::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3 &&
        (watched == DBEdit1 || watched == DBEdit5)) {
        if (watched == DBEdit1)
            SpeedButton12->click();
        else if (b_raca->isEnabled())
            b_raca->click();
        // F3 is consumed in both edits even when the button is disabled and no search opens;
        // click() on a disabled button does nothing.
        return true;
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

} // namespace zelta
