/*
 * Builds the tool bar of a consultation window, routes its buttons to virtual handlers, and
 * re-sorts a grid by changing the SQL of its dataset. A title click goes from the grid to its
 * DatasetModel, then to the field and the SQL lines, and the query runs again.
 */
#include "Consult_Form5.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "FormRoutines.h"
#include "Guard.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QPrinter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace zelta {

namespace {} // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent) {
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint);
    ToolBar1->addSeparator();
    B_Localiza = addSpeedButton(u"B_Localiza"_s, u"&Localizar"_s, u"Localiza um registro"_s);
    b_detalhe = addSpeedButton(u"b_detalhe"_s, u"&Detalhes"_s, u"Exibir detalhes do item selecionado"_s);
    b_imprime = addSpeedButton(u"b_imprime"_s, u"&Imprime"_s, u"Imprimir os dados da consulta"_s);
    b_grafico = addSpeedButton(u"b_grafico"_s, u"&Gráfico"_s, u"Exibir o gráfico da consulta"_s);
    setSpeedButtonVisible(b_grafico, false);
    // Each lambda calls a virtual method, so an override in a subclass runs without a new
    // connection.
    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connectGuarded(b_detalhe, &QToolButton::clicked, this, [this] { b_detalheClick(); });
    connectGuarded(b_imprime, &QToolButton::clicked, this, [this] { b_imprimeClick(); });
    connectGuarded(b_grafico, &QToolButton::clicked, this, [this] { b_graficoClick(); });
}

// Defined here, where QPrinter is a complete type: the unique_ptr must be able to delete it, and
// the header only declares the class.
TF_Consult_Form5::~TF_Consult_Form5() = default;

QPrinter& TF_Consult_Form5::PrintDialog1() {
    // Made on first use and then kept for the life of the window.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void TF_Consult_Form5::B_LocalizaClick() {
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == this) {
        focus->clearFocus();
        B_Localiza->setFocus();
    }
}

void TF_Consult_Form5::CliqueTitulo(QTableView* grid, int column) {
    WaitCursor wait;
    auto* model = grid ? qobject_cast<DatasetModel*>(grid->model()) : nullptr;
    if (!model)
        return;
    const Field* field = model->fieldAt(column);
    if (!field)
        return;
    Dataset& query = model->dataset();
    // setSqlLines closes the dataset, and open() needs that: on an active dataset it returns at
    // once and the new order would not be read.
    query.setSqlLines(ordenaPorCampo(query.sqlLines(), field->name(), WhereMarker::WhenNoOrderByLine));
    query.open();
}

} // namespace zelta
