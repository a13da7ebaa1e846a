/*
 * Shows the session user's accounting inconsistencies in a read-only grid and prints them. The
 * constructor builds an empty grid and reads the company and the period, so it already needs a
 * database connection; the rows come only with Q_InconsistenciaOpen. The model is the single
 * source afterwards: the count, the footer and the report are all taken from it, without reading
 * the database again. The column list fixes the order in the grid and in the report alike.
 */
#include "ProcessarContabilizacaoInconsistencia.h"

#include "core/DataModule.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"
#include "framework/Guard.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace zelta {
namespace {

// Ties a column of the query to its heading; the field must match a name or alias that
// Q_InconsistenciaSql returns, or the cells stay empty.
struct Column {
    const char* field;
    QString caption;
};

const QList<Column>& columns() {
    static const QList<Column> list = {
        {"codigo_empresa", QStringLiteral("Empresa")},
        {"data", QStringLiteral("Data")},
        {"chave", QStringLiteral("Chave")},
        {"especie", QStringLiteral("Espécie")},
        {"documento", QStringLiteral("Documento")},
        {"descricao", QStringLiteral("Descrição")},
    };
    return list;
}

// Formats by the type the driver delivers, so the same column may pass through different branches
// on different databases. Null becomes an empty text.
QString displayText(const QVariant& value) {
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // A double without a fraction loses its decimal form: 12.0 casts to 12, compares equal and
        // shows as "12", while 12.5 falls through to the general conversion.
        if (d == static_cast<double>(static_cast<qlonglong>(d)))
            return QString::number(static_cast<qlonglong>(d));
    }
    return value.toString();
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(800, 450);

    B_Imprime = addSpeedButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                               QStringLiteral("Imprimir o relatório"), true);
    connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });

    model_ = new QStandardItemModel(this);
    QStringList headers;
    for (const Column& c : columns())
        headers << c.caption;
    model_->setHorizontalHeaderLabels(headers);
    cxGrid = new QTableView(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setModel(model_);
    cxGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid->horizontalHeader()->setStretchLastSection(true);
    clientLayout()->addWidget(cxGrid, 1);
    Footer = new QLabel(this);
    Footer->setObjectName(QStringLiteral("Footer"));
    clientLayout()->addWidget(Footer);

    // Company of the session and the period of the check (today's server date).
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    // The server's date, read once when the window is created; both ends of the period are this
    // same day.
    const QString today = DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    sPeriodoContabil = today + QStringLiteral(" a ") + today;
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

QString TF_ProcessarContabilizacaoInconsistencia::Q_InconsistenciaSql() {
    // The alias descricao feeds the last grid column, cut to 250 characters. The filter on the
    // user leaves out rows recorded for other users.
    return QStringLiteral("SELECT i.*, SUBSTR(i.descricao_erro, 1, 250) descricao\n"
                          "  FROM zelta_fis.inconsistencia_contabilizacao i\n"
                          " WHERE i.usuario = zelta_usuario()\n"
                          " ORDER BY i.data, i.especie");
}

void TF_ProcessarContabilizacaoInconsistencia::Q_InconsistenciaOpen() {
    // Removes only the rows; clearing the whole model would lose the headings set in the
    // constructor.
    model_->removeRows(0, model_->rowCount());
    Query q;
    q.sql(Q_InconsistenciaSql()).exec();
    // Positions are looked up once, before the loop. A field the query lacks gives a negative
    // position and an empty cell, so each row still has one item per column.
    QList<int> at;
    for (const Column& c : columns())
        at << q.columnIndex(QString::fromLatin1(c.field));
    while (q.next()) {
        QList<QStandardItem*> row;
        for (int column : at)
            row << new QStandardItem(column >= 0 ? displayText(q.value(column)) : QString());
        model_->appendRow(row);
    }
    Footer->setText(footerText());
}

int TF_ProcessarContabilizacaoInconsistencia::recordCount() const {
    return model_->rowCount();
}

QString TF_ProcessarContabilizacaoInconsistencia::footerText() const {
    // Brazilian grouping whatever the system's locale: 1234 rows give "Total:1.234".
    return QStringLiteral("Total:") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(recordCount());
}

std::unique_ptr<QTextDocument> TF_ProcessarContabilizacaoInconsistencia::Relatorio() const {
    QString html =
        QStringLiteral("<h3>Relação Inconsistências Contabilização</h3>"
                       "<p><b>Empresa:</b> %1<br><b>Período:</b> %2</p>"
                       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><tr>")
            .arg(sEmpresaContabil.toHtmlEscaped(), sPeriodoContabil.toHtmlEscaped());
    for (const Column& c : columns())
        html += QStringLiteral("<th>") + c.caption.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    // Each cell has an item, because Q_InconsistenciaOpen appends complete rows, so item() is not
    // checked for null. Texts are escaped, since a "<" in a description would otherwise be read as
    // markup.
    for (int r = 0; r < model_->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < model_->columnCount(); ++c)
            html +=
                QStringLiteral("<td>") + model_->item(r, c)->text().toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><p>") + footerText().toHtmlEscaped() + QStringLiteral("</p>");
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(html);
    return document;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The lambda below holds this document by reference and may run several times, once per
    // repaint of the preview; exec returns only when the preview closes, so the document outlives
    // those calls.
    const std::unique_ptr<QTextDocument> document = Relatorio();
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&document](QPrinter* device) { document->print(device); });
    preview.exec();
}

} // namespace zelta
