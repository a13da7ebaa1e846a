#pragma once
// The serial port setup of the weighing screens' "Configurar" button: port, baud rate,
// data bits, parity, stop bits and handshake of a QSerialPort, chosen in a small dialog.

#include <QDialog>

class QComboBox;
class QSerialPort;

namespace zelta {

class DialogoPortaSerial : public QDialog {
    Q_OBJECT
public:
    explicit DialogoPortaSerial(QWidget* parent = nullptr);

    /// Shows the port's settings; on OK writes the chosen ones into the (closed) port.
    /// Answers whether OK was pressed.
    static bool configurar(QSerialPort& porta, QWidget* parent = nullptr);

    void carregar(const QSerialPort& porta);
    void aplicar(QSerialPort& porta) const;

    QComboBox* cbPorta = nullptr;
    QComboBox* cbBaud = nullptr;
    QComboBox* cbDados = nullptr;
    QComboBox* cbParidade = nullptr;
    QComboBox* cbParada = nullptr;
    QComboBox* cbFluxo = nullptr;
};

} // namespace zelta
