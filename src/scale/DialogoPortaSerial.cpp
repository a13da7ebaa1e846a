/*
 * Builds a form for the settings of a serial port and copies them both ways between its boxes and
 * a QSerialPort. configurar is the whole round trip: it fills the dialog with carregar, runs it
 * modally and calls aplicar only after OK, so cancelling leaves the port as it was. Apart from the
 * port name, the settings travel as ints in the item data of the boxes, which carregar searches
 * and aplicar reads back; the visible labels play no part in this.
 */
#include "DialogoPortaSerial.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace zelta {

namespace {
// Selects by item data, not by label. findData answers -1 for a value the box does not list, and
// the box then keeps its current selection.
void escolher(QComboBox* box, const QVariant& valor) {
    const int i = box->findData(valor);
    if (i >= 0)
        box->setCurrentIndex(i);
}
} // namespace

DialogoPortaSerial::DialogoPortaSerial(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DialogoPortaSerial"));
    setWindowTitle(QStringLiteral("Configuração da Porta Serial"));
    auto* form = new QFormLayout(this);
    cbPorta = new QComboBox(this);
    cbPorta->setObjectName(QStringLiteral("cbPorta"));
    // Editable, so a port that availablePorts does not report can still be typed in.
    cbPorta->setEditable(true);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        cbPorta->addItem(info.portName(), info.systemLocation());
    cbBaud = new QComboBox(this);
    cbBaud->setObjectName(QStringLiteral("cbBaud"));
    for (int baud : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200})
        cbBaud->addItem(QString::number(baud), baud);
    cbDados = new QComboBox(this);
    cbDados->setObjectName(QStringLiteral("cbDados"));
    for (int bits : {5, 6, 7, 8})
        cbDados->addItem(QString::number(bits), bits);
    cbParidade = new QComboBox(this);
    cbParidade->setObjectName(QStringLiteral("cbParidade"));
    // The enum goes in as an int because carregar searches with an int too; both sides must use
    // the same type for findData to match.
    cbParidade->addItem(QStringLiteral("Nenhuma"), int(QSerialPort::NoParity));
    cbParidade->addItem(QStringLiteral("Ímpar"), int(QSerialPort::OddParity));
    cbParidade->addItem(QStringLiteral("Par"), int(QSerialPort::EvenParity));
    cbParidade->addItem(QStringLiteral("Marca"), int(QSerialPort::MarkParity));
    cbParidade->addItem(QStringLiteral("Espaço"), int(QSerialPort::SpaceParity));
    cbParada = new QComboBox(this);
    cbParada->setObjectName(QStringLiteral("cbParada"));
    cbParada->addItem(QStringLiteral("1"), int(QSerialPort::OneStop));
    // The data is the enum value, not the number of stop bits: OneAndHalfStop is 3 while TwoStop
    // is 2.
    cbParada->addItem(QStringLiteral("1,5"), int(QSerialPort::OneAndHalfStop));
    cbParada->addItem(QStringLiteral("2"), int(QSerialPort::TwoStop));
    cbFluxo = new QComboBox(this);
    cbFluxo->setObjectName(QStringLiteral("cbFluxo"));
    cbFluxo->addItem(QStringLiteral("Nenhum"), int(QSerialPort::NoFlowControl));
    cbFluxo->addItem(QStringLiteral("Hardware (RTS/CTS)"), int(QSerialPort::HardwareControl));
    cbFluxo->addItem(QStringLiteral("Software (XON/XOFF)"), int(QSerialPort::SoftwareControl));
    form->addRow(QStringLiteral("&Porta"), cbPorta);
    form->addRow(QStringLiteral("&Velocidade"), cbBaud);
    form->addRow(QStringLiteral("Bits de &dados"), cbDados);
    form->addRow(QStringLiteral("P&aridade"), cbParidade);
    form->addRow(QStringLiteral("Bits de p&arada"), cbParada);
    form->addRow(QStringLiteral("&Controle de fluxo"), cbFluxo);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(botoes);
}

void DialogoPortaSerial::carregar(const QSerialPort& porta) {
    const QString nome = porta.portName();
    // A configured port that is absent from the machine now, such as an unplugged adapter, is
    // added so that it stays selectable.
    if (cbPorta->findText(nome) < 0)
        cbPorta->addItem(nome);
    cbPorta->setCurrentText(nome);
    escolher(cbBaud, porta.baudRate());
    escolher(cbDados, int(porta.dataBits()));
    escolher(cbParidade, int(porta.parity()));
    escolher(cbParada, int(porta.stopBits()));
    escolher(cbFluxo, int(porta.flowControl()));
}

void DialogoPortaSerial::aplicar(QSerialPort& porta) const {
    // Takes the text, not the item data, because a typed name has no item behind it. A blank name
    // leaves the port's own name in place.
    const QString nome = cbPorta->currentText().trimmed();
    if (!nome.isEmpty())
        porta.setPortName(nome);
    porta.setBaudRate(cbBaud->currentData().toInt());
    porta.setDataBits(QSerialPort::DataBits(cbDados->currentData().toInt()));
    porta.setParity(QSerialPort::Parity(cbParidade->currentData().toInt()));
    porta.setStopBits(QSerialPort::StopBits(cbParada->currentData().toInt()));
    porta.setFlowControl(QSerialPort::FlowControl(cbFluxo->currentData().toInt()));
}

bool DialogoPortaSerial::configurar(QSerialPort& porta, QWidget* parent) {
    DialogoPortaSerial dialogo(parent);
    dialogo.carregar(porta);
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    dialogo.aplicar(porta);
    return true;
}

} // namespace zelta
