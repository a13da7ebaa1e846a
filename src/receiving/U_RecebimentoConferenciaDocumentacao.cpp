/*
 * Drives the check of a producer's signature card against the documentation received, before
 * cattle of a purchase order can be received. PrepararConferencia looks up the order's
 * destination, producer and current card, and fills one new row in a dataset. The widgets are
 * bound to that row, so B_ConfirmarClick validates the dataset, asks for a second authorization
 * and lets gravarConferencia write everything in one transaction. The outcome travels in flags
 * rather than in the dialog's result code: inserir_recebimento is what the receiving reads once
 * ConferirAssinatura returns. The authorization step and the opening of the card file sit behind
 * replaceable functions.
 */
#include "U_RecebimentoConferenciaDocumentacao.h"

#include "Cpf.h"
#include "DialogosDetalhe.h"
#include "U_LoginOrdemCompra.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/FieldBinding.h"
#include "framework/Guard.h"
#include "framework/Messages.h"
#include "framework/Transaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace zelta {

namespace {

// Holds the installed authorizer, created empty on first use. While it is empty, B_ConfirmarClick
// falls back to autorizarPorLogin.
AutorizadorConferencia& autorizadorInstalado() {
    static AutorizadorConferencia instance;
    return instance;
}

// Holds the installed card opener in the same way; while it is empty, B_VisualizarCartaoClick uses
// abrirNoDesktop.
AbridorCartao& abridorInstalado() {
    static AbridorCartao instance;
    return instance;
}

// A fresh login per confirmation, released afterwards.
bool autorizarPorLogin(QWidget* parent) {
    // The dialog object must outlive exec, because the answer is read from its conectou member and
    // not from exec's result. The unique_ptr then destroys it, so no typed login survives into the
    // next confirmation.
    auto login = std::make_unique<TF_LoginOrdemCompra>(parent);
    login->exec();
    return login->conectou;
}

// fromLocalFile builds a proper file URL, so a name with blanks or a '#' still points at the file.
// The result is false when the desktop could not be asked to open it.
bool abrirNoDesktop(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// A CPF made only of the mask's literals and blanks was never typed.
bool cpfEmBranco(const QString& cpf) {
    // An untouched "___.___.___-__" and an empty string both give true, while "1__.___.___-__"
    // gives false at its first digit. A partly typed CPF therefore goes on to CpfValido and gets
    // the other message.
    for (const QChar c : cpf) {
        if (c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('_') && !c.isSpace())
            return false;
    }
    return true;
}

// Builds a display field: ClickFocus keeps it out of the Tab sequence but still lets the mouse
// select and copy its text.
QLineEdit* somenteLeitura(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    // Painting the base in the window colour shows that the field cannot be typed in, since a
    // read-only QLineEdit otherwise looks like an editable one.
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    edit->setPalette(p);
    return edit;
}

// The buddy ties the caption to its field, so an '&' in the text would act as a shortcut that
// moves the focus there.
QLabel* rotulo(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// Swaps the authorizer and hands back the previous one, so a caller can put it back later. Passing
// an empty function restores the login dialog. The slot is assigned right after the move because a
// moved-from function has no defined content.
AutorizadorConferencia setAutorizadorConferencia(AutorizadorConferencia autorizador) {
    AutorizadorConferencia previous = std::move(autorizadorInstalado());
    autorizadorInstalado() = std::move(autorizador);
    return previous;
}

// Same exchange for the function that opens the card file; an empty one restores the desktop's own
// handler.
AbridorCartao setAbridorCartao(AbridorCartao abridor) {
    AbridorCartao previous = std::move(abridorInstalado());
    abridorInstalado() = std::move(abridor);
    return previous;
}

// Only computes the path; B_VisualizarCartaoClick creates the folder when it needs it. When Qt
// reports no cache location, the base becomes .cache/zelta under the home directory.
QString PastaCartoesAssinatura() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".cache/zelta"));
    return QDir(base).filePath(QStringLiteral("CORVANTA"));
}

// --- the dialog ------------------------------------------------------------------------

TF_RecebimentoConferenciaDocumentacao::TF_RecebimentoConferenciaDocumentacao(QWidget* parent)
    : TF_Consult_Form5(parent) {
    setObjectName(QStringLiteral("F_RecebimentoConferenciaDocumentacao"));
    setWindowTitle(QStringLiteral("Conferência Cartão de Assinatura x Documentação Recebida"));
    // The explicit flags leave out the minimize and maximize buttons, in line with the fixed size
    // set at the end of the constructor.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    // The consultation tools have nothing to do here.
    for (QToolButton* b : {B_Localiza, b_detalhe, b_imprime, b_grafico})
        setSpeedButtonVisible(b, false);

    // The dialog is the parent of each dataset, so Qt deletes them with it and no destructor code
    // is needed.
    auto dataset = [this](const char* name) {
        auto* d = new Dataset(this);
        d->setName(QLatin1String(name));
        return d;
    };

    // The row being edited. The producer's name and the card's name come from other tables for
    // display; the update statements below write just the columns of recebimento_gado_assinatura.
    // The limit 1 keeps the subquery to a single value when one entity has several supplier codes:
    // with codes 12 and 40, the name of 12 is shown.
    Q_RECEBIMENTO_GADO_ASSINATURA = dataset("Q_RECEBIMENTO_GADO_ASSINATURA");
    Q_RECEBIMENTO_GADO_ASSINATURA->sql()
        << QStringLiteral("select ra.id_recebimento_gado_assinatura ,ra.id_pecuarista_assinatura")
        << QStringLiteral("      ,ra.id_ordem_compra_gado ,ra.data_conferencia ,ra.usuario_conferencia")
        << QStringLiteral("      ,ra.responsavel_propriedade_nome ,ra.responsavel_propriedade_cpf")
        << QStringLiteral("      ,ra.id_motivo_recusa_documentacao ,ra.documentacao_aceita")
        << QStringLiteral("      ,(select cast(f.codigo_fornecedor as varchar(20)) || '-' || f.razao_social")
        << QStringLiteral("          from zelta_mat.fornecedor f")
        << QStringLiteral("         where f.id_entidade = oc.id_entidade_proprietario")
        << QStringLiteral("         order by f.codigo_fornecedor limit 1) pecuarista")
        << QStringLiteral("      ,pa.cartao_assinatura_nome")
        << QStringLiteral("  from zelta_pec.recebimento_gado_assinatura ra")
        << QStringLiteral(
               "  join zelta_pec.ordem_compra_gado oc on oc.id_ordem_compra_gado = ra.id_ordem_compra_gado")
        << QStringLiteral("  left join zelta_pec.pecuarista_assinatura pa")
        << QStringLiteral("         on pa.id_pecuarista_assinatura = ra.id_pecuarista_assinatura")
        << QStringLiteral(" where ra.id_recebimento_gado_assinatura = :id_recebimento_gado_assinatura");
    Q_RECEBIMENTO_GADO_ASSINATURA->defineField({QStringLiteral("pecuarista"), FieldKind::Text, {}, {}, {}});
    Q_RECEBIMENTO_GADO_ASSINATURA->defineField(
        {QStringLiteral("cartao_assinatura_nome"), FieldKind::Text, {}, {}, {}});
    Q_RECEBIMENTO_GADO_ASSINATURA->defineField(
        {QStringLiteral("DOCUMENTACAO_ACEITA"), FieldKind::Integer, {}, {}, {}});
    Q_RECEBIMENTO_GADO_ASSINATURA->defineField(
        {QStringLiteral("ID_MOTIVO_RECUSA_DOCUMENTACAO"), FieldKind::Integer, {}, {}, {}});
    // The mask's dots, dash and underscore are the characters cpfEmBranco skips; a mask with other
    // literals needs that function changed too.
    Q_RECEBIMENTO_GADO_ASSINATURA->defineField({QStringLiteral("RESPONSAVEL_PROPRIEDADE_CPF"),
                                                FieldKind::Text,
                                                {},
                                                QStringLiteral("999.999.999-99;1;_"),
                                                {}});
    Q_RECEBIMENTO_GADO_ASSINATURA->defineField(
        {QStringLiteral("DATA_CONFERENCIA"), FieldKind::DateTime, {}, {}, {}});
    Q_RECEBIMENTO_GADO_ASSINATURA->setKeyFields(QStringLiteral("ID_RECEBIMENTO_GADO_ASSINATURA"));
    UpdateSQL.insertSql = QStringLiteral(
        "insert into zelta_pec.recebimento_gado_assinatura\n"
        "  (id_recebimento_gado_assinatura ,id_pecuarista_assinatura ,id_ordem_compra_gado "
        ",data_conferencia\n"
        "  ,usuario_conferencia ,responsavel_propriedade_nome ,responsavel_propriedade_cpf\n"
        "  ,id_motivo_recusa_documentacao ,documentacao_aceita)\n"
        "values\n"
        "  (:ID_RECEBIMENTO_GADO_ASSINATURA ,:ID_PECUARISTA_ASSINATURA ,:ID_ORDEM_COMPRA_GADO "
        ",:DATA_CONFERENCIA\n"
        "  ,:USUARIO_CONFERENCIA ,:RESPONSAVEL_PROPRIEDADE_NOME ,:RESPONSAVEL_PROPRIEDADE_CPF\n"
        "  ,:ID_MOTIVO_RECUSA_DOCUMENTACAO ,:DOCUMENTACAO_ACEITA)");
    // The row is located by the OLD_ value of its key, so the statement still finds it when the
    // key itself is among the changed columns.
    UpdateSQL.modifySql =
        QStringLiteral("update zelta_pec.recebimento_gado_assinatura set\n"
                       "   id_recebimento_gado_assinatura = :ID_RECEBIMENTO_GADO_ASSINATURA\n"
                       "  ,id_pecuarista_assinatura = :ID_PECUARISTA_ASSINATURA\n"
                       "  ,id_ordem_compra_gado = :ID_ORDEM_COMPRA_GADO\n"
                       "  ,data_conferencia = :DATA_CONFERENCIA\n"
                       "  ,usuario_conferencia = :USUARIO_CONFERENCIA\n"
                       "  ,responsavel_propriedade_nome = :RESPONSAVEL_PROPRIEDADE_NOME\n"
                       "  ,responsavel_propriedade_cpf = :RESPONSAVEL_PROPRIEDADE_CPF\n"
                       "  ,id_motivo_recusa_documentacao = :ID_MOTIVO_RECUSA_DOCUMENTACAO\n"
                       "  ,documentacao_aceita = :DOCUMENTACAO_ACEITA\n"
                       "where id_recebimento_gado_assinatura = :OLD_ID_RECEBIMENTO_GADO_ASSINATURA");
    UpdateSQL.deleteSql =
        QStringLiteral("delete from zelta_pec.recebimento_gado_assinatura\n"
                       "where id_recebimento_gado_assinatura = :OLD_ID_RECEBIMENTO_GADO_ASSINATURA");
    Q_RECEBIMENTO_GADO_ASSINATURA->setUpdateObject(&UpdateSQL);

    // Tells whether the order's destination demands the check and whether a refusal may downgrade
    // the lots. A null priority is read as 0, so any destination with a positive priority counts
    // as coming after it.
    Q_Procedencia = dataset("Q_Procedencia");
    Q_Procedencia->sql()
        << QStringLiteral("select d.id_destino_abate ,d.exige_conferencia_assinatura")
        << QStringLiteral("      ,d.rebaixa_procedencia_lote_aut ,coalesce(d.prioridade, 0) prioridade")
        << QStringLiteral("  from zelta_pec.ordem_compra_gado oc")
        << QStringLiteral("  join zelta_pec.destino_abate d on d.id_destino_abate = oc.id_destino_abate")
        << QStringLiteral(" where oc.id_ordem_compra_gado = :id_ordem_compra_gado");
    Q_Procedencia->defineField({QStringLiteral("prioridade"), FieldKind::Float, {}, {}, {}});

    // The left join keeps the row, and with it the supplier's name, when the entity has no
    // producer record. The null id_pecuarista then matches no card, and PrepararConferencia can
    // still name the supplier in its warning.
    Q_Pecuarista = dataset("Q_Pecuarista");
    Q_Pecuarista->sql()
        << QStringLiteral("select (select cast(f.codigo_fornecedor as varchar(20)) || '-' || f.razao_social")
        << QStringLiteral("          from zelta_mat.fornecedor f")
        << QStringLiteral("         where f.id_entidade = oc.id_entidade_proprietario")
        << QStringLiteral("         order by f.codigo_fornecedor limit 1) pecuarista")
        << QStringLiteral("      ,p.id_pecuarista") << QStringLiteral("  from zelta_pec.ordem_compra_gado oc")
        << QStringLiteral("  left join zelta_pec.pecuarista p on p.id_entidade = oc.id_entidade_proprietario")
        << QStringLiteral(" where oc.id_ordem_compra_gado = :id_ordem_compra_gado");
    Q_Pecuarista->defineField({QStringLiteral("pecuarista"), FieldKind::Text, {}, {}, {}});

    // A card is current while data_vigencia is null. If several are, the descending order puts the
    // one with the highest id first, and that is the one used.
    Q_CartaoAssinatura = dataset("Q_CartaoAssinatura");
    Q_CartaoAssinatura->sql() << QStringLiteral(
                                     "select pa.id_pecuarista_assinatura ,pa.cartao_assinatura_nome")
                              << QStringLiteral("  from zelta_pec.pecuarista_assinatura pa")
                              << QStringLiteral(" where pa.id_pecuarista = :id_pecuarista")
                              << QStringLiteral("   and pa.data_vigencia is null")
                              << QStringLiteral(" order by pa.id_pecuarista_assinatura desc");

    // Candidates for the downgrade: active destinations of type 'P' that need no check and rank
    // strictly after the current priority. From priority 2, with candidates at 3 and 5, the
    // ascending order puts 3 first. A destination with a null priority never matches the
    // comparison.
    Q_ProximaProcedencia = dataset("Q_ProximaProcedencia");
    Q_ProximaProcedencia->sql() << QStringLiteral("select d.id_destino_abate ,d.descricao ,d.prioridade")
                                << QStringLiteral("  from zelta_pec.destino_abate d")
                                << QStringLiteral(" where d.exige_conferencia_assinatura = 0")
                                << QStringLiteral("   and d.tipo_destino = 'P'")
                                << QStringLiteral("   and d.ativo = 1")
                                << QStringLiteral("   and d.prioridade > :prioridade")
                                << QStringLiteral(" order by d.prioridade");

    Q_MotivoRecusa = dataset("Q_MotivoRecusa");
    Q_MotivoRecusa->sql() << QStringLiteral("select m.id_motivo_recusa_documentacao ,m.motivo")
                          << QStringLiteral("  from zelta_pec.motivo_recusa_documentacao m")
                          << QStringLiteral(" order by m.motivo");

    // --- controls ----------------------------------------------------------------------
    auto* client = new QWidget(this);
    DBEditOrdemCompra = somenteLeitura(client, "DBEditOrdemCompra");
    DBEditFornecedor = somenteLeitura(client, "DBEditFornecedor");
    DBEditCartaoAssinatura = somenteLeitura(client, "DBEditCartaoAssinatura");
    DBEditConferidoPor = somenteLeitura(client, "DBEditConferidoPor");
    DBEditDataConferencia = somenteLeitura(client, "DBEditDataConferencia");
    B_VisualizarCartao = new QPushButton(QStringLiteral("&Visualizar Cartão de Assinatura"), client);
    B_VisualizarCartao->setObjectName(QStringLiteral("B_VisualizarCartao"));

    GroupBoxResponsavel = new QGroupBox(QStringLiteral("Responsável Legal"), client);
    GroupBoxResponsavel->setObjectName(QStringLiteral("GroupBoxResponsavel"));
    DBEditNome = new QLineEdit(GroupBoxResponsavel);
    DBEditNome->setObjectName(QStringLiteral("DBEditNome"));
    DBEditNome->setMaxLength(100);
    DBEditCPF = new QLineEdit(GroupBoxResponsavel);
    DBEditCPF->setObjectName(QStringLiteral("DBEditCPF"));
    DBEditCPF->setFixedWidth(130);
    auto* responsavel = new QGridLayout(GroupBoxResponsavel);
    responsavel->addWidget(rotulo(QStringLiteral("Nome"), DBEditNome, GroupBoxResponsavel), 0, 0);
    responsavel->addWidget(DBEditNome, 0, 1, 1, 2);
    responsavel->addWidget(rotulo(QStringLiteral("CPF"), DBEditCPF, GroupBoxResponsavel), 1, 0);
    responsavel->addWidget(DBEditCPF, 1, 1);
    responsavel->setColumnStretch(2, 1);

    DBCheckBoxRecusar = new QCheckBox(QStringLiteral("Recusar Documentação"), client);
    DBCheckBoxRecusar->setObjectName(QStringLiteral("DBCheckBoxRecusar"));
    pnlRecusarDocumentacao = new QWidget(client);
    pnlRecusarDocumentacao->setObjectName(QStringLiteral("pnlRecusarDocumentacao"));
    DBLookupComboBoxMotivo = new QComboBox(pnlRecusarDocumentacao);
    DBLookupComboBoxMotivo->setObjectName(QStringLiteral("DBLookupComboBoxMotivo"));
    auto* motivo = new QHBoxLayout(pnlRecusarDocumentacao);
    motivo->setContentsMargins(0, 0, 0, 0);
    motivo->addWidget(rotulo(QStringLiteral("Motivo"), DBLookupComboBoxMotivo, pnlRecusarDocumentacao));
    motivo->addWidget(DBLookupComboBoxMotivo, 1);

    B_Confirmar = new QPushButton(QStringLiteral("&Confirmar"), client);
    B_Confirmar->setObjectName(QStringLiteral("B_Confirmar"));
    B_Cancelar = new QPushButton(QStringLiteral("C&ancelar"), client);
    B_Cancelar->setObjectName(QStringLiteral("B_Cancelar"));
    // Inside a QDialog, buttons are auto-default unless told otherwise, and Enter in a text field
    // would press one of them. Turning it off keeps Enter from confirming or cancelling a
    // half-filled check.
    for (QPushButton* b : {B_VisualizarCartao, B_Confirmar, B_Cancelar})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(rotulo(QStringLiteral("ID Ordem Compra"), DBEditOrdemCompra, client), 0, 0);
    grid->addWidget(DBEditOrdemCompra, 0, 1);
    grid->addWidget(rotulo(QStringLiteral("Data Conferência"), DBEditDataConferencia, client), 0, 2);
    grid->addWidget(DBEditDataConferencia, 0, 3);
    grid->addWidget(rotulo(QStringLiteral("Fornecedor"), DBEditFornecedor, client), 1, 0);
    grid->addWidget(DBEditFornecedor, 1, 1, 1, 3);
    grid->addWidget(rotulo(QStringLiteral("Cartão de Assinatura"), DBEditCartaoAssinatura, client), 2, 0);
    grid->addWidget(DBEditCartaoAssinatura, 2, 1, 1, 2);
    grid->addWidget(B_VisualizarCartao, 2, 3);
    grid->addWidget(rotulo(QStringLiteral("Conferido por"), DBEditConferidoPor, client), 3, 0);
    grid->addWidget(DBEditConferidoPor, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* recusa = new QHBoxLayout;
    recusa->addWidget(DBCheckBoxRecusar);
    recusa->addWidget(pnlRecusarDocumentacao, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(B_Confirmar);
    botoes->addWidget(B_Cancelar);

    auto* layout = new QVBoxLayout(client);
    layout->addLayout(grid);
    layout->addWidget(GroupBoxResponsavel);
    layout->addLayout(recusa);
    layout->addStretch();
    layout->addLayout(botoes);
    clientLayout()->addWidget(client);

    // The order of the fields the clerk types in.
    setTabOrder(DBEditNome, DBEditCPF);
    // Each call places its second widget after its first, so the calls must stay in this chained
    // order; the pair starting at DBEditNome comes first.
    setTabOrder(DBEditCPF, DBCheckBoxRecusar);
    setTabOrder(DBCheckBoxRecusar, DBLookupComboBoxMotivo);
    setTabOrder(DBLookupComboBoxMotivo, B_Confirmar);
    setTabOrder(B_Confirmar, B_Cancelar);
    setTabOrder(B_Cancelar, B_VisualizarCartao);

    Dataset& q = *Q_RECEBIMENTO_GADO_ASSINATURA;
    new LineEditBinding(DBEditOrdemCompra, q, QStringLiteral("ID_ORDEM_COMPRA_GADO"));
    new LineEditBinding(DBEditFornecedor, q, QStringLiteral("pecuarista"));
    new LineEditBinding(DBEditCartaoAssinatura, q, QStringLiteral("cartao_assinatura_nome"));
    new LineEditBinding(DBEditConferidoPor, q, QStringLiteral("USUARIO_CONFERENCIA"));
    new LineEditBinding(DBEditDataConferencia, q, QStringLiteral("DATA_CONFERENCIA"));
    new LineEditBinding(DBEditNome, q, QStringLiteral("RESPONSAVEL_PROPRIEDADE_NOME"));
    new MaskEditBinding(DBEditCPF, q, QStringLiteral("RESPONSAVEL_PROPRIEDADE_CPF"));
    // The values are inverted on purpose of the caption: ticking "Recusar" stores 0 in
    // DOCUMENTACAO_ACEITA and clearing it stores 1.
    new CheckBoxBinding(DBCheckBoxRecusar, q, QStringLiteral("DOCUMENTACAO_ACEITA"), 0, 1);
    // This binding is kept in a member because its list of reasons is filled later, by
    // carregarMotivos, each time a check is prepared.
    motivoBinding_ =
        new ComboBoxBinding(DBLookupComboBoxMotivo, q, QStringLiteral("ID_MOTIVO_RECUSA_DOCUMENTACAO"));

    // recusar leaves B_ConfirmarClick by throwing Abort, and Qt does not support exceptions
    // escaping from a slot, so the handlers are connected through connectGuarded instead of plain
    // connect.
    connectGuarded(B_Confirmar, &QPushButton::clicked, this, [this] { B_ConfirmarClick(); });
    connectGuarded(B_Cancelar, &QPushButton::clicked, this, [this] { B_CancelarClick(); });
    connectGuarded(B_VisualizarCartao, &QPushButton::clicked, this, [this] { B_VisualizarCartaoClick(); });
    // The clicked signal fires for the user's action and not when the binding changes the box from
    // the dataset. That is why PrepararConferencia and FormShow call the handler themselves.
    connectGuarded(DBCheckBoxRecusar, &QCheckBox::clicked, this, [this] { DBCheckBoxRecusarClick(); });

    setFixedSize(620, 380);
}

TF_RecebimentoConferenciaDocumentacao::~TF_RecebimentoConferenciaDocumentacao() = default;

void TF_RecebimentoConferenciaDocumentacao::carregarMotivos() {
    // Closing first makes the next open read the table again, so reasons added since the last
    // check appear.
    Q_MotivoRecusa->close();
    Q_MotivoRecusa->open();
    QStringList texts;
    QVariantList values;
    // The two lists run in parallel: the text at a position belongs to the id at the same
    // position, so both must grow together in each pass.
    for (int row = 0; row < Q_MotivoRecusa->recordCount(); ++row) {
        values << QVariant(static_cast<qlonglong>(Q_MotivoRecusa->value(row, 0).toDouble()));
        texts << Q_MotivoRecusa->value(row, 1).toString();
    }
    motivoBinding_->setItems(texts, values);
}

// Returns whether the dialog has to be shown, which is not the same as whether the receiving may
// start. No check demanded: returns false with inserir_recebimento true. Check demanded but no
// current card: returns false with inserir_recebimento false, which stops the receiving. Otherwise
// it returns true with one new row ready for the clerk.
bool TF_RecebimentoConferenciaDocumentacao::PrepararConferencia(double id_ordem_compra) {
    // 1. A fresh state; the order's destination and the refusal reasons.
    id_recebimento_gado_assinatura = QVariant();
    // The flags are reset before any query runs, so an exception further down leaves the negative
    // answer and not that of an earlier order.
    documentacao_aceita = false;
    conferencia_exigida = false;
    conferencia_cancelada = false;
    inserir_recebimento = false;
    idOrdemCompra_ = id_ordem_compra;
    Q_Procedencia->close();
    Q_Procedencia->setParam(QStringLiteral("id_ordem_compra_gado"), id_ordem_compra);
    Q_Procedencia->open();
    carregarMotivos();

    // 2. A destination that demands no check lets the receiving start.
    if (Q_Procedencia->isEmpty() ||
        Q_Procedencia->fieldByName(QStringLiteral("exige_conferencia_assinatura")).asInteger() != 1) {
        // An order without a destination yields no row and takes this path too, as does a flag
        // that is null or anything other than 1.
        inserir_recebimento = true;
        return false;
    }

    // 3. The producer and his current card.
    conferencia_exigida = true;
    Q_Pecuarista->close();
    Q_Pecuarista->setParam(QStringLiteral("id_ordem_compra_gado"), id_ordem_compra);
    Q_Pecuarista->open();
    const QString fornecedor = Q_Pecuarista->fieldByName(QStringLiteral("pecuarista")).asString();
    Q_CartaoAssinatura->close();
    Q_CartaoAssinatura->setParam(QStringLiteral("id_pecuarista"),
                                 Q_Pecuarista->fieldByName(QStringLiteral("id_pecuarista")).value());
    Q_CartaoAssinatura->open();
    if (Q_CartaoAssinatura->isEmpty()) {
        // conferencia_exigida is already true here and inserir_recebimento still false, so the
        // receiving stays blocked until a current card is registered.
        messages().warning(QStringLiteral("O fornecedor ") + fornecedor +
                           QStringLiteral(" não possui Cartão de Assinatura Vigente! Verifique o Cadastro de "
                                          "Entidades - Pecuarista!"));
        return false;
    }

    // 4. The new check, accepted until the clerk refuses it.
    Dataset& q = *Q_RECEBIMENTO_GADO_ASSINATURA;
    // The dataset is opened before append so that it is active with its columns known. The zero is
    // a placeholder key; the real id is drawn in gravarConferencia, so a cancelled check uses up
    // no sequence number.
    q.close();
    q.setParam(QStringLiteral("id_recebimento_gado_assinatura"), 0);
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("ID_PECUARISTA_ASSINATURA"))
        .setValue(Q_CartaoAssinatura->fieldByName(QStringLiteral("id_pecuarista_assinatura")).value());
    q.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setValue(id_ordem_compra);
    // The date is the server's at the moment the check is prepared, not the workstation's, and
    // gravarConferencia does not change it.
    q.fieldByName(QStringLiteral("DATA_CONFERENCIA")).setValue(DataHoraServidor());
    q.fieldByName(QStringLiteral("USUARIO_CONFERENCIA")).setValue(UsuarioAtual());
    q.fieldByName(QStringLiteral("DOCUMENTACAO_ACEITA")).setValue(1);
    // The query's own lookups have nothing to deliver for a row not yet saved, so the two display
    // columns are filled by hand from the datasets read above.
    q.fieldByName(QStringLiteral("pecuarista")).setValue(fornecedor);
    q.fieldByName(QStringLiteral("cartao_assinatura_nome"))
        .setValue(Q_CartaoAssinatura->fieldByName(QStringLiteral("cartao_assinatura_nome")).value());
    // Brings the refusal panel in line with the new row, which starts as accepted.
    DBCheckBoxRecusarClick();
    return true;
}

void TF_RecebimentoConferenciaDocumentacao::ConferirAssinatura(double id_ordem_compra) {
    // When nothing is shown, inserir_recebimento already holds the answer set by
    // PrepararConferencia.
    if (PrepararConferencia(id_ordem_compra))
        ShowModal();
}

void TF_RecebimentoConferenciaDocumentacao::FormShow() {
    DBCheckBoxRecusarClick();
    DBEditNome->setFocus(Qt::OtherFocusReason);
}

void TF_RecebimentoConferenciaDocumentacao::DBCheckBoxRecusarClick() {
    // The reason can be chosen only while the refusal is ticked. Disabling the panel leaves the
    // stored reason alone: a reason picked before unticking stays in the row.
    HabilitaControles(pnlRecusarDocumentacao, DBCheckBoxRecusar->isChecked());
}

// Shows the message, moves the focus and always ends by throwing Abort, so the validations that
// call it need no return of their own. A disabled widget is skipped because it cannot take the
// focus.
void TF_RecebimentoConferenciaDocumentacao::recusar(QWidget* focus, const QString& message, bool error) {
    if (error)
        messages().error(message);
    else
        messages().warning(message);
    if (focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    throw Abort();
}

void TF_RecebimentoConferenciaDocumentacao::B_ConfirmarClick() {
    Dataset& q = *Q_RECEBIMENTO_GADO_ASSINATURA;
    // Without a prepared row there is nothing to validate or save.
    if (!q.active() || q.isEmpty())
        return;
    // Must run before the checks: they read the dataset and not the widgets, so text still sitting
    // in an editor has to reach its field first.
    commitBindings(this);

    // 1-4. What the clerk must have filled.
    if (q.fieldByName(QStringLiteral("RESPONSAVEL_PROPRIEDADE_NOME")).asString().trimmed().isEmpty())
        recusar(DBEditNome, QStringLiteral("Informe o Nome do Responsável Legal!"));
    const QString cpf = q.fieldByName(QStringLiteral("RESPONSAVEL_PROPRIEDADE_CPF")).asString();
    // The blank test comes before CpfValido so that a field never filled in asks for the CPF
    // instead of calling it invalid.
    if (cpfEmBranco(cpf))
        recusar(DBEditCPF, QStringLiteral("Informe o CPF do Responsável Legal!"));
    if (!CpfValido(cpf))
        recusar(DBEditCPF, QStringLiteral("CPF inválido !"), true);
    // A reason is required for a refusal alone; with DOCUMENTACAO_ACEITA at 1 a missing reason
    // passes.
    if (q.fieldByName(QStringLiteral("DOCUMENTACAO_ACEITA")).asInteger() == 0 &&
        q.fieldByName(QStringLiteral("ID_MOTIVO_RECUSA_DOCUMENTACAO")).isNull())
        recusar(DBLookupComboBoxMotivo, QStringLiteral("Informe o motivo da recusa!"));

    // 5. A second person authorizes; without a login nothing else happens.
    AutorizadorConferencia autorizador = autorizadorInstalado() ? autorizadorInstalado() : autorizarPorLogin;
    // A refused or cancelled authorization returns quietly: nothing has been written yet, and the
    // dialog stays open with what was typed.
    if (!autorizador(this))
        return;

    // 6-9.
    gravarConferencia();
    // Reached only after the commit; an exception from gravarConferencia skips it and keeps the
    // dialog open.
    done(QDialog::Accepted);
}

void TF_RecebimentoConferenciaDocumentacao::gravarConferencia() {
    Dataset& q = *Q_RECEBIMENTO_GADO_ASSINATURA;
    // Fields can be set only while the row is in an editing state, and this method may run again
    // after a failed attempt.
    if (!q.editing())
        q.edit();

    // 6. The check records the session's user, not the one who authorized it.
    q.fieldByName(QStringLiteral("USUARIO_CONFERENCIA")).setValue(UsuarioAtual());
    // Each attempt draws a fresh id and overwrites the one left in the row by a failed attempt.
    const double id = ProximoSequencial(QStringLiteral("zelta_pec.sq_recebimento_gado_assinatura"));
    q.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO_ASSINATURA")).setValue(id);

    // 7. Accepted or refused.
    bool aceita = q.fieldByName(QStringLiteral("DOCUMENTACAO_ACEITA")).asInteger() == 1;

    // 8. A refused documentation may move the order's lots to the next destination that
    // needs no check; the move is written with the check, below.
    QVariant rebaixarPara;
    // From here on aceita means that the receiving may go on, not that the papers were accepted.
    // If a refused order at priority 2 finds a destination at priority 3, aceita becomes true
    // while the row keeps DOCUMENTACAO_ACEITA at 0 with its reason. If no destination is found, or
    // the current one does not allow the downgrade, aceita stays false.
    if (!aceita &&
        Q_Procedencia->fieldByName(QStringLiteral("rebaixa_procedencia_lote_aut")).asInteger() == 1) {
        Q_ProximaProcedencia->close();
        Q_ProximaProcedencia->setParam(QStringLiteral("prioridade"),
                                       Q_Procedencia->fieldByName(QStringLiteral("prioridade")).asFloat());
        Q_ProximaProcedencia->open();
        if (!Q_ProximaProcedencia->isEmpty()) {
            rebaixarPara = Q_ProximaProcedencia->fieldByName(QStringLiteral("id_destino_abate")).value();
            aceita = true;
        }
    }

    // 9. One transaction: the downgrade, the earlier checks no receiving uses, the new one.
    QSqlDatabase db = Data_Base();
    // A transaction already open on the connection is used as it is instead of starting a second
    // one; the commit or rollback below ends it in both cases.
    if (!inTransaction(db))
        startTransaction(db);
    try {
        // An invalid QVariant means no downgrade was chosen, and the lots are left untouched.
        if (rebaixarPara.isValid()) {
            Query(db)
                .sql(QStringLiteral("UPDATE zelta_pec.lote_abate SET id_destino_abate = :id_destino_abate "
                                    "WHERE id_ordem_compra_gado = :id_ordem_compra_gado"))
                .bind(QStringLiteral("id_destino_abate"), rebaixarPara)
                .bind(QStringLiteral("id_ordem_compra_gado"), idOrdemCompra_)
                .exec();
        }
        // The delete has to come before the new row is applied: that row is not yet referenced by
        // any receiving either, so in the opposite order it would be removed as well. Checks
        // already used by a receiving are kept because the receiving points to them.
        Query(db)
            .sql(QStringLiteral("delete from zelta_pec.recebimento_gado_assinatura as ra"))
            .add(QStringLiteral(" where ra.id_ordem_compra_gado = :id_ordem_compra_gado"))
            .add(QStringLiteral("   and not exists (select 1 from zelta_pec.recebimento_gado r"))
            .add(QStringLiteral("                    where r.id_recebimento_gado_assinatura = "
                                "ra.id_recebimento_gado_assinatura)"))
            .bind(QStringLiteral("id_ordem_compra_gado"), idOrdemCompra_)
            .exec();
        // post ends the editing of the row, applyUpdates sends it to the database, and the commit
        // then makes it permanent together with the downgrade and the delete.
        q.post();
        q.applyUpdates();
        commitTransaction(db);
    } catch (...) {
        // The rollback comes first, so the database is back to its former state before the row is
        // reopened. The rethrow passes the error to the caller, and the members holding the result
        // keep their old values.
        rollbackTransaction(db);
        // The check stays on the screen as typed, for another attempt or for cancelling.
        if (q.active() && !q.isEmpty() && !q.editing())
            q.edit();
        throw;
    }
    // The dataset's pending changes are dropped only after the database commit; doing it earlier
    // would leave nothing to apply again after a failure. The result members follow for the same
    // reason, so a failed save never reports an accepted check.
    q.commitUpdates();
    id_recebimento_gado_assinatura = id;
    documentacao_aceita = aceita;
}

// Clears the id and discards the typed row in two steps, first the edit in progress and then the
// pending changes. documentacao_aceita is not touched: it is still false when nothing was saved,
// which makes FormCloseQuery answer no.
void TF_RecebimentoConferenciaDocumentacao::B_CancelarClick() {
    id_recebimento_gado_assinatura = QVariant();
    conferencia_cancelada = true;
    Dataset& q = *Q_RECEBIMENTO_GADO_ASSINATURA;
    if (q.active()) {
        q.cancel();
        q.cancelUpdates();
    }
    done(QDialog::Rejected);
}

void TF_RecebimentoConferenciaDocumentacao::FormCloseQuery(bool& canClose) {
    // With the check demanded, only a saved check that allows the receiving gives true; cancelling
    // or closing the window gives false. Without the demand the answer is true. Closing itself is
    // never prevented.
    inserir_recebimento = !conferencia_exigida || documentacao_aceita;
    canClose = true;
}

void TF_RecebimentoConferenciaDocumentacao::B_VisualizarCartaoClick() {
    Query query;
    // The card is read again by its id, because the dataset carries its name but not its contents.
    // With no active row the id is bound as null, which matches nothing and ends in the "não
    // anexado" message.
    query.sql(QStringLiteral("select pa.cartao_assinatura_nome ,pa.cartao_assinatura_arquivo"))
        .add(QStringLiteral("  from zelta_pec.pecuarista_assinatura pa"))
        .add(QStringLiteral(" where pa.id_pecuarista_assinatura = :id_pecuarista_assinatura"))
        .bind(QStringLiteral("id_pecuarista_assinatura"),
              Q_RECEBIMENTO_GADO_ASSINATURA->active()
                  ? Q_RECEBIMENTO_GADO_ASSINATURA->fieldByName(QStringLiteral("ID_PECUARISTA_ASSINATURA"))
                        .value()
                  : QVariant())
        .exec();
    const bool found = query.next();
    const QString nome = found ? query.value(0).toString() : QString();
    // A missing row and a blank name are treated alike: there is no attached card to show.
    if (nome.trimmed().isEmpty()) {
        messages().information(QStringLiteral("Cartão de Assinatura não anexado! Verifique."));
        return;
    }
    const QByteArray conteudo = query.value(1).toByteArray();
    // Stays false until the opener reports success, so every way of failing below ends in the one
    // error message at the bottom.
    bool aberto = false;
    try {
        // Only the file's own name counts: no folder of the database reaches the disk.
        QString base = nome;
        // Backslashes become slashes first because QFileInfo does not split on them on every
        // platform. A stored "D:\docs\card.pdf" becomes "D:/docs/card.pdf" and then "card.pdf".
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
        base = QFileInfo(base).fileName().trimmed();
        // What remains may be no file name at all: "docs/" leaves an empty string and "docs/.."
        // leaves "..", which would name a folder.
        if (!base.isEmpty() && base != QLatin1String(".") && base != QLatin1String("..")) {
            const QString pasta = PastaCartoesAssinatura();
            QDir().mkpath(pasta);
            const QFileInfo pastaInfo(pasta);
            const QString caminho = QDir(pasta).filePath(base);
            // mkpath's result is not needed, since isDir tells whether the folder exists now. A
            // symbolic link in place of the folder or the file is refused, because writing through
            // it would put the card somewhere else.
            if (pastaInfo.isDir() && !pastaInfo.isSymLink() && !QFileInfo(caminho).isSymLink()) {
                // Access is narrowed to the owner before the card's contents are written into the
                // folder.
                QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
                // QSaveFile writes to a temporary file and replaces the target on commit, so a
                // failed write leaves an earlier copy whole. Comparing the written count with the
                // size catches short writes as well as the -1 of an error.
                QSaveFile arquivo(caminho);
                if (arquivo.open(QIODevice::WriteOnly) && arquivo.write(conteudo) == conteudo.size() &&
                    arquivo.commit()) {
                    // Opened after the commit, since the file does not exist under its final name
                    // before it.
                    const AbridorCartao& abridor = abridorInstalado();
                    aberto = abridor ? abridor(caminho) : abrirNoDesktop(caminho);
                }
            }
        }
    } catch (const std::exception&) {
        // An exception while saving or opening is turned into the same failure as a false result,
        // so the clerk sees one message and the check goes on.
        aberto = false;
    }
    if (!aberto)
        messages().error(QStringLiteral("Erro ao Abrir o Cartão de Assinatura!"));
}

// --- the detail's entry -------------------------------------------------------------------

void preencherConferenciaDocumentacao(DialogosDetalhe& dialogos) {
    // Installs the function through which the receiving detail asks for the check; its boolean
    // tells whether the receiving may be inserted.
    dialogos.conferenciaDocumentacao = [](TF_RecebimentoGadoDetalhe& detalhe, double idOrdemCompra) {
        Q_UNUSED(detalhe);
        // Created for this receiving and released once its answer is read.
        auto conferencia = std::make_unique<TF_RecebimentoConferenciaDocumentacao>();
        // Blocks while the dialog is shown and returns at once when none is needed. The flag must
        // be read afterwards and before the unique_ptr destroys the dialog, which happens on
        // leaving the lambda.
        conferencia->ConferirAssinatura(idOrdemCompra);
        return conferencia->inserir_recebimento;
    };
}

} // namespace zelta
