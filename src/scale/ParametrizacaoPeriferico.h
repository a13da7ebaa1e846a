#pragma once
// The scale station record: the settings of this workstation's scale (and of the other
// yard equipment of the station), loaded from ZELTA_PCP by CarregarParametrizacaoPeriferico
// and held by the receiving list.  The weighing screens read it and never change it.
//
// Fields keep the order and the names of the station record.  A default-constructed
// record is the reset record: not parametrized, texts empty, numbers 0, enumerations at
// their first value, ids 0, except both stability switches at 1.

#include <QString>
#include <QVariant>

#include <cstdint>

namespace zelta {

enum class TParidadePeriferico { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
enum class TControleFluxo { cfNenhum, cfHardware, cfSoftware };

struct TParametrizacaoPeriferico {
    bool Parametrizado = false;                    // 1  a station row was found
    bool ArmazenaBuffer = false;                   // 2  readings are appended to the unparsed text
    QString Balanca;                               // 3  scale model name, upper case
    QString TipoRotinaBalanca;                     // 4  reading routine, upper case ("G" = generic reader)
    QString PortaComunicacao;                      // 5  serial port name, upper case
    std::int32_t TempoEspera = 0;                  // 6  milliseconds to wait before handling a reading
    QString CaracterEstab;                         // 7  stability mark (one character)
    QString CaracterOsc;                           // 8
    QString MascaraStringPeso;                     // 9  display mask of the weight
    std::int32_t UtilizaEstabilizacaoBalanca = 1;  // 10 1 = the mark decides (generic reader)
    std::int32_t UtilizaEstabilizacaoBalancao = 1; // 11 1 = the mark decides (model route)
    std::int32_t TamanhoBuffer = 0;                // 12
    std::int32_t TamanhoString = 0;                // 13 length of the weight field
    std::int32_t NumeroDecimais = 0;               // 14 implied decimals of the weight digits
    std::int32_t CaracterInicio = 0;               // 15 character code starting a frame; 0 = none
    std::int32_t CaracterFim = 0;                  // 16 character code ending a frame; 0 = none
    std::int32_t PosicoesInicioPeso = 0;           // 17 offset or position of the weight field
    std::int32_t PosicoesInicioEstab = 0;          // 18 offset or position of the stability mark
    std::int32_t QuantidadeVerificacaoPeso = 0;    // 19 identical readings needed
    double VariacaoVerificacaoPeso = 0;            // 20 tolerance between readings (a whole number)
    std::int32_t BitsSegundos = 0;                 // 21 baud rate
    std::int32_t BitsDados = 0;                    // 22
    double BitsParada = 0;                         // 23
    TParidadePeriferico Paridade = TParidadePeriferico::ppNenhum; // 24
    TControleFluxo ControleFluxo = TControleFluxo::cfNenhum;      // 25
    std::int32_t IntervaloPeso = 0;                               // 26

    // 27-36 first tag reader
    QString PortaComunicacaoLeitor;                                     // 27 upper case
    std::int32_t TipoLeitor = 0;                                        // 28
    QString StringInicioLeitor;                                         // 29
    QString StringFimLeitor;                                            // 30
    std::int32_t BitsSegundosLeitor = 0;                                // 31
    std::int32_t BitsDadosLeitor = 0;                                   // 32
    double BitsParadaLeitor = 0;                                        // 33
    TParidadePeriferico ParidadeLeitor = TParidadePeriferico::ppNenhum; // 34
    TControleFluxo ControleFluxoLeitor = TControleFluxo::cfNenhum;      // 35
    std::int32_t EnviarFeedBackLeitorSerial = 0;                        // 36

    std::int32_t FormaEnvioPeso = 0;                // 37 1 = readings carry a weighing sequence indicator
    std::int32_t PosicaoInicioIndicadorPesagem = 0; // 38
    std::int32_t TamanhoIndicadorPesagem = 0;       // 39
    std::int32_t AtivaLeitor2 = 0;                  // 40

    // 41-50 second tag reader
    QString PortaComunicacaoLeitor2;                                     // 41 upper case
    std::int32_t TipoLeitor2 = 0;                                        // 42
    QString StringInicioLeitor2;                                         // 43
    QString StringFimLeitor2;                                            // 44
    std::int32_t BitsSegundosLeitor2 = 0;                                // 45
    std::int32_t BitsDadosLeitor2 = 0;                                   // 46
    double BitsParadaLeitor2 = 0;                                        // 47
    TParidadePeriferico ParidadeLeitor2 = TParidadePeriferico::ppNenhum; // 48
    TControleFluxo ControleFluxoLeitor2 = TControleFluxo::cfNenhum;      // 49
    std::int32_t EnviarFeedBackLeitorSerial2 = 0;                        // 50

    // 51-57 pH meter
    QString PortaComunicacaoLeitorPH;                                     // 51 upper case
    std::int32_t TipoLeitorPH = 0;                                        // 52
    std::int32_t BitsSegundosLeitorPH = 0;                                // 53
    std::int32_t BitsDadosLeitorPH = 0;                                   // 54
    double BitsParadaLeitorPH = 0;                                        // 55
    TParidadePeriferico ParidadeLeitorPH = TParidadePeriferico::ppNenhum; // 56
    TControleFluxo ControleFluxoLeitorPH = TControleFluxo::cfNenhum;      // 57

    std::int32_t TerminalPossuiLeitorPH = 0;  // 58
    QString StringInicioLeitorPH;             // 59
    QString StringFimLeitorPH;                // 60
    std::int32_t TamanhoMedicaoPH = 0;        // 61
    std::int32_t PosicaoInicioMedicaoPH = 0;  // 62
    std::int32_t NumeroDecimaisMedicaoPH = 0; // 63
    bool UsaSpoolImpressaoEtiqueta = false;   // 64
    std::int32_t TerminalSemPortaSerial = 0;  // 65 1 = no serial port on this workstation
    std::int32_t utilizaRFID = 0;             // 66
    bool EquipClasConfirmacaoAuto = false;    // 67

    // 68-75 carcass classification equipment
    QString EquipClasCarcIniStr;                                           // 68
    QString EquipClasCarcFimStr;                                           // 69
    QString EquipClasPortaComunicacao;                                     // 70 upper case
    std::int32_t EquipClasBitsSegundos = 0;                                // 71
    std::int32_t EquipClasBitsDados = 0;                                   // 72
    double EquipClasBitsParada = 0;                                        // 73 a whole number
    TParidadePeriferico EquipClasParidade = TParidadePeriferico::ppNenhum; // 74
    TControleFluxo EquipClasControleFluxo = TControleFluxo::cfNenhum;      // 75

    // 76-81
    std::int16_t PosicaoInicialToucinho = 0;
    std::int16_t TamanhoToucinho = 0;
    std::int16_t PosicaoInicialLombo = 0;
    std::int16_t TamanhoLombo = 0;
    std::int16_t PosicaoCarneMagra = 0;
    std::int16_t TamanhoCarneMagra = 0;

    std::int16_t ComandoLeituraPrix = 0;      // 82
    std::int16_t protocoloBalancaPrix = 0;    // 83
    std::int16_t trocarProdBalancaZerada = 0; // 84
    std::int16_t protocoloCapturaPeso = 0;    // 85
    QString portaImpressora1;                 // 86
    QString portaImpressora2;                 // 87
    QString balancaComunicacao;               // 88 "S" = serial port, "I" = TCP
    QString balancaIP;                        // 89
    std::int16_t balancaIpPorta = 0;          // 90 signed 16 bits
    std::int16_t terminalDIF = 0;             // 91
    std::int16_t detectar_porta_serial = 0;   // 92 1 = look for the scale on COM1..COM20
    QVariant id_parametro_balanca_item = 0;   // 93
    QVariant id_parametro_balanca = 0;        // 94
};

} // namespace zelta
