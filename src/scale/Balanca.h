#pragma once
// Generic scale reader: takes the weight field and the stability mark at fixed positions
// of a reading, with the optional length filter, weighing sequence indicator and the
// bracketed protocol 2.  One reader per weighing screen, configured when it is shown.

#include "scale/ParametrizacaoPeriferico.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace zelta {

class TBalanca {
public:
    TBalanca();

    /// Parses one reading and updates Peso, PesoEstavel and StringProcessada.
    void processarString(const QString& stringBalanca);

    /// Appends raw received text to the assembling buffer and returns one reading of
    /// TamanhoBuffer characters (25 when 0) following the start character, or an empty
    /// text while none is complete.  The buffer never holds more than 200 characters.
    QString geraStringLeitura(const QString& str);

    std::int16_t PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
    void setPosicaoCaracterEstabilizacao(std::int16_t v) { FPosicaoCaracterEstabilizacao = v; }
    const QString& CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
    void setCaracterPesoEstavel(const QString& v) { FCaracterPesoEstavel = v; }
    std::int16_t PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
    void setPosicaoInicioPeso(std::int16_t v) { FPosicaoInicioPeso = v; }
    std::int16_t TamanhoPeso() const { return FTamanhoPeso; }
    void setTamanhoPeso(std::int16_t v) { FTamanhoPeso = v; }
    std::int16_t CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
    void setCasasDecimaisPeso(std::int16_t v) { FCasasDecimaisPeso = v; }
    std::int16_t UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
    void setUtilizaEstabilizacaoBalanca(std::int16_t v) { FUtilizaEstabilizacaoBalanca = v; }
    std::int16_t QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
    void setQuantidadeVerificacoesPeso(std::int16_t v) { FQuantidadeVerificacoesPeso = v; }
    double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    bool StringProcessada() const { return FStringProcessada; }
    void setStringProcessada(bool v) { FStringProcessada = v; }
    bool UtilizaProtocoloPrt1() const { return FUtilizaProtocoloPrt1; }
    void setUtilizaProtocoloPrt1(bool v) { FUtilizaProtocoloPrt1 = v; }
    std::int16_t ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
    void setProtocoloCapturaPeso(std::int16_t v) { FProtocoloCapturaPeso = v; }
    std::int32_t CaracterInicioString() const { return FCaracterInicioString; }
    void setCaracterInicioString(std::int32_t v) { FCaracterInicioString = v; }
    const QDateTime& UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void setUltimaLeituraBalanca(const QDateTime& v) { FUltimaLeituraBalanca = v; }
    std::int16_t TamanhoBuffer() const { return FTamanhoBuffer; }
    void setTamanhoBuffer(std::int16_t v) { FTamanhoBuffer = v; }
    std::int16_t FormaEnvioPeso() const { return FFormaEnvioPeso; }
    void setFormaEnvioPeso(std::int16_t v) { FFormaEnvioPeso = v; }
    std::int16_t PosicaoInicioIndicadorPesagem() const { return FPosicaoInicioIndicadorPesagem; }
    void setPosicaoInicioIndicadorPesagem(std::int16_t v) { FPosicaoInicioIndicadorPesagem = v; }
    std::int16_t TamanhoIndicadorPesagem() const { return FTamanhoIndicadorPesagem; }
    void setTamanhoIndicadorPesagem(std::int16_t v) { FTamanhoIndicadorPesagem = v; }

    /// The workstation's decimal separator, used where a reading carries a decimal point
    /// (the application locale's when the reader is created).
    QChar separadorDecimal() const { return separadorDecimal_; }
    void setSeparadorDecimal(QChar c) { separadorDecimal_ = c; }

    /// Length of the assembling buffer of geraStringLeitura (for checks).
    qsizetype tamanhoBufferMontagem() const { return FStringSerial.size(); }

    /// Steps of processarString, usable on their own.
    double ExtrairPeso(QStringView leitura) const;
    QString CaracterEstabilizacao(QStringView leitura) const;
    double ExtrairSequencia(QStringView leitura);
    double ExtrairPesoProtocolo2(QStringView leitura);

    /// Longest assembling buffer kept by geraStringLeitura.
    static constexpr qsizetype TamanhoMaximoBufferMontagem = 200;

private:
    void restaurar();
    // The field validated as a number: first "," and first "." removed, only digits and
    // blanks beside at most one more "."; no value when invalid.
    std::optional<double> validarNumero(QStringView campo) const;

    std::int16_t FPosicaoCaracterEstabilizacao = 0;
    QString FCaracterPesoEstavel;
    std::int16_t FPosicaoInicioPeso = 0;
    std::int16_t FTamanhoPeso = 0;
    std::int16_t FCasasDecimaisPeso = 0;
    std::int16_t FUtilizaEstabilizacaoBalanca = 0;
    std::int16_t FQuantidadeVerificacoesPeso = 0;
    double FPesoAnterior = 0;
    double FPesoAnteriorChecagem = 0;
    double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    bool FPesoEstavelAnterior = false;
    bool FUtilizaProtocoloPrt1 = false;
    std::int16_t FProtocoloCapturaPeso = 0;
    QString FStringSerial;
    std::int32_t FCaracterInicioString = 0;
    QDateTime FUltimaLeituraBalanca;
    std::int16_t FTamanhoBuffer = 0;
    std::int16_t FFormaEnvioPeso = 0;
    std::int16_t FPosicaoInicioIndicadorPesagem = 0;
    std::int16_t FTamanhoIndicadorPesagem = 0;
    int QuantidadeVezesPesoVerificado = 0;
    int QuantidadeChecagemPeso = 0;
    double vSeqPesagemAnterior = 0;
    QChar separadorDecimal_;
};

/// Configures the generic reader from the station record when its routine is "G":
/// positions, field length, decimals, stability switch and count (cut to 16 bits).
/// Returns whether it did; other settings keep their initial values.
bool ConfigurarBalanca(TBalanca& balanca, const TParametrizacaoPeriferico& parametro);

} // namespace zelta
