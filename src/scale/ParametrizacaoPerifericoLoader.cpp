/*
 * Reads the scale settings of a workstation from the database into a TParametrizacaoPeriferico.
 * One joined query brings the station, its scale item and the scale model together; fill then
 * copies the first row into the record through small readers that turn nulls and unusable numbers
 * into defaults. When no row is found the record keeps its reset values and Parametrizado stays
 * false, which is the signal AplicarBalancaEmpresa uses to fall back to the company's scale model.
 * CarregarParametrizacaoPerifericoRecebimento runs both steps in that order.
 */
#include "scale/ParametrizacaoPerifericoLoader.h"

#include "core/DataModule.h"
#include "core/Query.h"
#include "core/ServerRoutines.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zelta {

namespace {

// The columns, with the item's value taken over the station's (I/S) or the model's
// (I/M) where the item has one.  An empty text counts as no value, as it does on the
// ERP's Oracle database.
const char* const selectLines[] = {
    "/*ROTINASBALANCA*/",
    "SELECT P.ID_PARAMETRO_BALANCA,",
    "       PBI.ID_PARAMETRO_BALANCA_ITEM,",
    "       COALESCE(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) AS ARMAZENA_BUFFER,",
    "       COALESCE(NULLIF(B.NOME_MODELO_BALANCA, ''), P.BALANCA) AS BALANCA,",
    "       B.ROTINA,",
    "       COALESCE(NULLIF(PBI.PORTA, ''), P.PORTA) AS PORTA,",
    "       COALESCE(PBI.SLEEP, P.SLEEP) AS SLEEP,",
    "       COALESCE(NULLIF(PBI.CARACTER_ESTAB, ''), P.CARACTER_ESTAB) AS CARACTER_ESTAB,",
    "       COALESCE(NULLIF(PBI.CARACTER_ZERADA, ''), P.CARACTER_ZERADA) AS CARACTER_ZERADA,",
    "       COALESCE(NULLIF(PBI.MASCARA_STRING_PESO, ''), P.MASCARA_STRING_PESO) AS MASCARA_STRING_PESO,",
    "       COALESCE(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) AS "
    "UTILIZA_ESTABILIZACAO_BALANCA,",
    "       P.UTILIZA_ESTABILIZACAO_BALANCAO,",
    "       PBI.TAMANHO_BUFFER,",
    "       COALESCE(PBI.TAMANHO_STRING, P.TAMANHO_STRING) AS TAMANHO_STRING,",
    "       COALESCE(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) AS NUMERO_DECIMAIS,",
    "       COALESCE(PBI.INICIO_STRING, P.INICIO_STRING) AS INICIO_STRING,",
    "       COALESCE(PBI.FIM_STRING, P.FIM_STRING) AS FIM_STRING,",
    "       COALESCE(PBI.POSICOES_PESO, P.POSICOES_PESO) AS POSICOES_PESO,",
    "       COALESCE(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) AS POSICOES_ESTAB,",
    "       COALESCE(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) AS "
    "QUANTIDADE_VERIFICACAO_PESO,",
    "       COALESCE(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) AS "
    "VARIACAO_VERIFICACAO_PESO,",
    "       COALESCE(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) AS BITS_SEGUNDOS,",
    "       COALESCE(PBI.BITS_DADOS, P.BITS_DADOS) AS BITS_DADOS,",
    "       COALESCE(PBI.BITS_PARADA, P.BITS_PARADA) AS BITS_PARADA,",
    "       COALESCE(NULLIF(PBI.PARIDADE, ''), P.PARIDADE) AS PARIDADE,",
    "       COALESCE(NULLIF(PBI.CONTROLE_FLUXO, ''), P.CONTROLE_FLUXO) AS CONTROLE_FLUXO,",
    "       COALESCE(PBI.INTERVALO_PESO, P.INTERVALO_PESO) AS INTERVALO_PESO,",
    "       P.CASAS_DECIMAIS_ARREDONDA_PESO,",
    "       P.PORTA_LEITOR, P.TIPO_LEITOR, P.STRING_INICIO_LEITOR, P.STRING_FIM_LEITOR,",
    "       P.BITS_SEGUNDOS_LEITOR, P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR, P.PARIDADE_LEITOR,",
    "       P.CONTROLE_FLUXO_LEITOR, P.ENVIAR_FEEDBACK_LEITOR_SERIAL,",
    "       COALESCE(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) AS FORMA_ENVIO_PESO,",
    "       COALESCE(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) AS "
    "POSICAO_INICIO_SEQ_PESAGEM,",
    "       COALESCE(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) AS TAMANHO_SEQ_PESAGEM,",
    "       P.ATIVA_LEITOR_2,",
    "       P.PORTA_LEITOR_2, P.TIPO_LEITOR_2, P.STRING_INICIO_LEITOR_2, P.STRING_FIM_LEITOR_2,",
    "       P.BITS_SEGUNDOS_LEITOR_2, P.BITS_DADOS_LEITOR_2, P.BITS_PARADA_LEITOR_2, P.PARIDADE_LEITOR_2,",
    "       P.CONTROLE_FLUXO_LEITOR_2, P.ENV_FEEDBACK_LEITOR_SERIAL_2, P.TAMANHO_STRING_LEITOR_2,",
    "       P.PORTA_LEITOR_PH, P.TIPO_LEITOR_PH, P.BITS_SEGUNDOS_LEITOR_PH, P.BITS_DADOS_LEITOR_PH,",
    "       P.BITS_PARADA_LEITOR_PH, P.PARIDADE_LEITOR_PH, P.CONTROLE_FLUXO_LEITOR_PH,",
    "       P.UTILIZA_LEITOR_PH, P.STRING_INICIO_LEITOR_PH, P.STRING_FIM_LEITOR_PH, P.TAMANHO_MEDICAO_PH,",
    "       P.POSICAO_INICIO_MEDICAO_PH, P.NUMERO_DECIMAIS_MEDICAO_PH, P.TAMANHO_STRING_LEITOR_PH,",
    "       P.USA_SPOOL_IMPRESSAO_ETIQUETA, P.TERMINAL_SEM_PORTA_SERIAL, P.UTILIZA_RFID,",
    "       P.EQUIP_CLAS_UTILIZA, P.EQUIP_CLAS_CONFIRMACAO_AUTO, P.EQUIP_CLAS_CARC_INI_STR, "
    "P.EQUIP_CLAS_CARC_FIM_STR,",
    "       P.EQUIP_CLAS_PORTA, P.EQUIP_CLAS_BITS_SEGUNDOS, P.EQUIP_CLAS_BITS_DADOS, "
    "P.EQUIP_CLAS_BITS_PARADA,",
    "       P.EQUIP_CLAS_PARIDADE, P.EQUIP_CLAS_CONTROLE_FLUXO,",
    "       P.EQUIP_CLAS_INICIO_TOUCINHO, P.EQUIP_CLAS_TAMANHO_TOUCINHO, P.EQUIP_CLAS_INICIO_LOMBO,",
    "       P.EQUIP_CLAS_TAMANHO_LOMBO, P.EQUIP_CLAS_INICIO_PCM, P.EQUIP_CLAS_TAMANHO_PCM,",
    "       PBI.COMANDO_LEITURA_BALANCA, PBI.PROTOCOLO_CAPTURA_PESO, P.TROCAR_PROD_BALANCA_ZERADA,",
    "       P.PORTA_IMPRESSORA_1, P.PORTA_IMPRESSORA_2,",
    "       PBI.COMUNICACAO, PBI.IP, PBI.IP_PORTA, P.TERMINAL_DIF, PBI.DETECTAR_PORTA_SERIAL",
    "  FROM ZELTA_PCP.PARAMETRO_BALANCA P",
    "  LEFT JOIN ZELTA_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA",
    "  LEFT JOIN ZELTA_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA",
    " WHERE P.ESTACAO = :NOME_ESTACAO",
    "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA",
};

// Numbers as the station record reads them: whole numbers, null as 0.
std::int64_t whole(const Query& q, const char* column) {
    // Goes through double, so a fractional column is rounded, with halves away from zero: 2.5
    // gives 3 and -2.5 gives -3. Null, text that is not a number, and infinite or NaN values all
    // give 0.
    const QVariant v = q.value(QLatin1String(column));
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? std::llround(d) : 0;
}

// A value outside 32 bits becomes 0 instead of wrapping into an unrelated number, so callers
// cannot tell it from a null.
std::int32_t integer(const Query& q, const char* column) {
    const std::int64_t v = whole(q, column);
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return 0;
    return static_cast<std::int32_t>(v);
}

// Null and non-numeric columns arrive here as 0 already. The cast keeps the low 16 bits and does
// no range check of its own.
std::int16_t small(const Query& q, const char* column) {
    return static_cast<std::int16_t>(integer(q, column));
}

double real(const Query& q, const char* column) {
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? 0.0 : v.toDouble();
}

// Null and empty text become indistinguishable to the callers, which matches how the query treats
// empty texts.
QString text(const Query& q, const char* column) {
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString();
}

QString upper(const Query& q, const char* column) {
    return text(q, column).toUpper();
}

// Port names need their own reader because upper would also change the case of a device path.
QString port(const Query& q, const char* column) {
    return NomePortaEstacao(text(q, column));
}

// The mark is a single character, so anything after the first is ignored; an empty column stays
// empty.
QString firstCharacter(const Query& q, const char* column) {
    return text(q, column).left(1);
}

// The port of a network scale, kept in the record's 16 bits: the number's low 16 bits,
// so a port above 32767 reads back (PortaTcpBalanca) as itself; anything outside
// 1..65535 is no port (0).
std::int16_t tcpPort(const Query& q, const char* column) {
    const std::int64_t v = whole(q, column);
    if (v < 1 || v > 65535)
        return 0;
    // Port 40000 is stored as 40000 - 65536 = -25536, and reading the same 16 bits as unsigned
    // gives 40000 again. Ports up to 32767 are stored unchanged.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

// A null id stays a null variant instead of becoming 0, so a station without a scale item differs
// from the reset record, whose ids are 0.
QVariant id(const Query& q, const char* column) {
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

// Expects q to stand on a row. The column names must match the names or aliases in selectLines, so
// a renamed column has to change in both places. Each assignment replaces the record's default,
// even when the column is null.
void fill(TParametrizacaoPeriferico& p, const Query& q) {
    // Set as soon as a row exists, whatever its columns hold; from then on AplicarBalancaEmpresa
    // leaves the record alone.
    p.Parametrizado = true;
    // Only the value 1 switches the flag on; null, 0 and other numbers leave it off.
    p.ArmazenaBuffer = integer(q, "ARMAZENA_BUFFER") == 1;
    p.Balanca = upper(q, "BALANCA");
    // The routine comes from the scale model alone. A station without an item, an item without a
    // model and a model without a routine all arrive empty here and get the generic reader.
    p.TipoRotinaBalanca = text(q, "ROTINA").isEmpty() ? u"G"_s : upper(q, "ROTINA");
    p.PortaComunicacao = port(q, "PORTA");
    p.TempoEspera = integer(q, "SLEEP");
    p.CaracterEstab = firstCharacter(q, "CARACTER_ESTAB");
    p.CaracterOsc = firstCharacter(q, "CARACTER_ZERADA");
    p.MascaraStringPeso = text(q, "MASCARA_STRING_PESO");
    // The record starts both stability switches at 1, but a null column makes them 0 here. The
    // default of 1 therefore holds only while no station row was found.
    p.UtilizaEstabilizacaoBalanca = integer(q, "UTILIZA_ESTABILIZACAO_BALANCA");
    p.UtilizaEstabilizacaoBalancao = integer(q, "UTILIZA_ESTABILIZACAO_BALANCAO");
    // Only the item has this column, so a station without an item gets 0.
    p.TamanhoBuffer = integer(q, "TAMANHO_BUFFER");
    p.TamanhoString = integer(q, "TAMANHO_STRING");
    p.NumeroDecimais = integer(q, "NUMERO_DECIMAIS");
    // The delimiters are character codes. A null gives 0, which DelimitadorQuadro turns into no
    // delimiter.
    p.CaracterInicio = integer(q, "INICIO_STRING");
    p.CaracterFim = integer(q, "FIM_STRING");
    p.PosicoesInicioPeso = integer(q, "POSICOES_PESO");
    p.PosicoesInicioEstab = integer(q, "POSICOES_ESTAB");
    p.QuantidadeVerificacaoPeso = integer(q, "QUANTIDADE_VERIFICACAO_PESO");
    // The tolerance is rounded to a whole number before it is stored in a double: 0.4 becomes 0
    // and 1.5 becomes 2.
    p.VariacaoVerificacaoPeso = static_cast<double>(integer(q, "VARIACAO_VERIFICACAO_PESO"));
    p.BitsSegundos = integer(q, "BITS_SEGUNDOS");
    p.BitsDados = integer(q, "BITS_DADOS");
    // Read with real because rounding would turn 1.5 stop bits into 2.
    p.BitsParada = real(q, "BITS_PARADA");
    p.Paridade = ParidadeDeTexto(text(q, "PARIDADE"));
    p.ControleFluxo = ControleFluxoDeTexto(text(q, "CONTROLE_FLUXO"));
    p.IntervaloPeso = integer(q, "INTERVALO_PESO");

    // From here to the carcass measurements the settings of the readers and the classification
    // equipment come from the station row alone, except for the weighing sequence fields. Choosing
    // another scale item does not change them.
    p.PortaComunicacaoLeitor = port(q, "PORTA_LEITOR");
    p.TipoLeitor = text(q, "TIPO_LEITOR");
    p.StringInicioLeitor = text(q, "STRING_INICIO_LEITOR");
    p.StringFimLeitor = text(q, "STRING_FIM_LEITOR");
    p.BitsSegundosLeitor = integer(q, "BITS_SEGUNDOS_LEITOR");
    p.BitsDadosLeitor = integer(q, "BITS_DADOS_LEITOR");
    p.BitsParadaLeitor = real(q, "BITS_PARADA_LEITOR");
    p.ParidadeLeitor = ParidadeDeTexto(text(q, "PARIDADE_LEITOR"));
    p.ControleFluxoLeitor = ControleFluxoDeTexto(text(q, "CONTROLE_FLUXO_LEITOR"));
    p.EnviarFeedBackLeitorSerial = integer(q, "ENVIAR_FEEDBACK_LEITOR_SERIAL");

    // These three take the item's value first and then the scale model's, not the station's.
    p.FormaEnvioPeso = integer(q, "FORMA_ENVIO_PESO");
    p.PosicaoInicioIndicadorPesagem = integer(q, "POSICAO_INICIO_SEQ_PESAGEM");
    p.TamanhoIndicadorPesagem = integer(q, "TAMANHO_SEQ_PESAGEM");
    p.AtivaLeitor2 = integer(q, "ATIVA_LEITOR_2");

    // The second reader's settings are loaded even when AtivaLeitor2 is off, so code using them
    // has to test that switch itself.
    p.PortaComunicacaoLeitor2 = port(q, "PORTA_LEITOR_2");
    p.TipoLeitor2 = text(q, "TIPO_LEITOR_2");
    p.StringInicioLeitor2 = text(q, "STRING_INICIO_LEITOR_2");
    p.StringFimLeitor2 = text(q, "STRING_FIM_LEITOR_2");
    p.BitsSegundosLeitor2 = integer(q, "BITS_SEGUNDOS_LEITOR_2");
    p.BitsDadosLeitor2 = integer(q, "BITS_DADOS_LEITOR_2");
    p.BitsParadaLeitor2 = real(q, "BITS_PARADA_LEITOR_2");
    p.ParidadeLeitor2 = ParidadeDeTexto(text(q, "PARIDADE_LEITOR_2"));
    p.ControleFluxoLeitor2 = ControleFluxoDeTexto(text(q, "CONTROLE_FLUXO_LEITOR_2"));
    p.EnviarFeedBackLeitorSerial2 = integer(q, "ENV_FEEDBACK_LEITOR_SERIAL_2");

    p.PortaComunicacaoLeitorPH = port(q, "PORTA_LEITOR_PH");
    p.TipoLeitorPH = text(q, "TIPO_LEITOR_PH");
    p.BitsSegundosLeitorPH = integer(q, "BITS_SEGUNDOS_LEITOR_PH");
    p.BitsDadosLeitorPH = integer(q, "BITS_DADOS_LEITOR_PH");
    p.BitsParadaLeitorPH = real(q, "BITS_PARADA_LEITOR_PH");
    p.ParidadeLeitorPH = ParidadeDeTexto(text(q, "PARIDADE_LEITOR_PH"));
    p.ControleFluxoLeitorPH = ControleFluxoDeTexto(text(q, "CONTROLE_FLUXO_LEITOR_PH"));
    p.TerminalPossuiLeitorPH = integer(q, "UTILIZA_LEITOR_PH");
    p.StringInicioLeitorPH = text(q, "STRING_INICIO_LEITOR_PH");
    p.StringFimLeitorPH = text(q, "STRING_FIM_LEITOR_PH");
    p.TamanhoMedicaoPH = integer(q, "TAMANHO_MEDICAO_PH");
    p.PosicaoInicioMedicaoPH = integer(q, "POSICAO_INICIO_MEDICAO_PH");
    p.NumeroDecimaisMedicaoPH = integer(q, "NUMERO_DECIMAIS_MEDICAO_PH");
    p.UsaSpoolImpressaoEtiqueta = integer(q, "USA_SPOOL_IMPRESSAO_ETIQUETA") == 1;
    p.TerminalSemPortaSerial = integer(q, "TERMINAL_SEM_PORTA_SERIAL");
    p.utilizaRFID = integer(q, "UTILIZA_RFID");
    p.EquipClasConfirmacaoAuto = integer(q, "EQUIP_CLAS_CONFIRMACAO_AUTO") == 1;

    p.EquipClasCarcIniStr = text(q, "EQUIP_CLAS_CARC_INI_STR");
    p.EquipClasCarcFimStr = text(q, "EQUIP_CLAS_CARC_FIM_STR");
    p.EquipClasPortaComunicacao = port(q, "EQUIP_CLAS_PORTA");
    p.EquipClasBitsSegundos = integer(q, "EQUIP_CLAS_BITS_SEGUNDOS");
    p.EquipClasBitsDados = integer(q, "EQUIP_CLAS_BITS_DADOS");
    // Rounded to a whole number, unlike the stop bits of the scale and the readers: 1.5 would be
    // stored as 2.
    p.EquipClasBitsParada = static_cast<double>(integer(q, "EQUIP_CLAS_BITS_PARADA"));
    p.EquipClasParidade = ParidadeDeTexto(text(q, "EQUIP_CLAS_PARIDADE"));
    p.EquipClasControleFluxo = ControleFluxoDeTexto(text(q, "EQUIP_CLAS_CONTROLE_FLUXO"));

    p.PosicaoInicialToucinho = small(q, "EQUIP_CLAS_INICIO_TOUCINHO");
    p.TamanhoToucinho = small(q, "EQUIP_CLAS_TAMANHO_TOUCINHO");
    p.PosicaoInicialLombo = small(q, "EQUIP_CLAS_INICIO_LOMBO");
    p.TamanhoLombo = small(q, "EQUIP_CLAS_TAMANHO_LOMBO");
    p.PosicaoCarneMagra = small(q, "EQUIP_CLAS_INICIO_PCM");
    p.TamanhoCarneMagra = small(q, "EQUIP_CLAS_TAMANHO_PCM");

    p.ComandoLeituraPrix = small(q, "COMANDO_LEITURA_BALANCA");
    p.protocoloBalancaPrix = small(q, "PROTOCOLO_CAPTURA_PESO");
    p.trocarProdBalancaZerada = small(q, "TROCAR_PROD_BALANCA_ZERADA");
    p.protocoloCapturaPeso = small(q, "PROTOCOLO_CAPTURA_PESO");
    p.portaImpressora1 = text(q, "PORTA_IMPRESSORA_1");
    p.portaImpressora2 = text(q, "PORTA_IMPRESSORA_2");
    // The connection kind, the address and its port exist only on the item. Without one they are
    // empty, empty and 0.
    p.balancaComunicacao = text(q, "COMUNICACAO");
    p.balancaIP = text(q, "IP");
    p.balancaIpPorta = tcpPort(q, "IP_PORTA");
    p.terminalDIF = small(q, "TERMINAL_DIF");
    p.detectar_porta_serial = small(q, "DETECTAR_PORTA_SERIAL");
    p.id_parametro_balanca_item = id(q, "ID_PARAMETRO_BALANCA_ITEM");
    p.id_parametro_balanca = id(q, "ID_PARAMETRO_BALANCA");
}

} // namespace

// Surrounding spaces and letter case do not matter, so " par " matches. The order of the tests is
// free, but the last return is a catch-all: a text that matches none of the names gives space
// parity, not just the name of space parity.
TParidadePeriferico ParidadeDeTexto(const QString& texto) {
    const QString t = texto.trimmed().toUpper();
    // A blank parity is no parity: space parity would garble every frame of an 8N1
    // indicator.
    if (t.isEmpty() || t == u"NENHUM"_s)
        return TParidadePeriferico::ppNenhum;
    if (t == u"PAR"_s)
        return TParidadePeriferico::ppPar;
    if (t == u"ÍMPAR"_s)
        return TParidadePeriferico::ppImpar;
    if (t == u"MARCA"_s)
        return TParidadePeriferico::ppMarca;
    return TParidadePeriferico::ppEspaco;
}

// Ignores case but not surrounding spaces. Everything except the two known words, including empty
// text, means no flow control.
TControleFluxo ControleFluxoDeTexto(const QString& texto) {
    const QString t = texto.toUpper();
    if (t == u"HARDWARE"_s)
        return TControleFluxo::cfHardware;
    if (t == u"SOFTWARE"_s)
        return TControleFluxo::cfSoftware;
    return TControleFluxo::cfNenhum;
}

// A leading slash marks a Unix device path, where case matters: "/dev/ttyUSB0" stays as it is,
// while "com3" becomes "COM3".
QString NomePortaEstacao(const QString& texto) {
    return texto.startsWith(QLatin1Char('/')) ? texto : texto.toUpper();
}

TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString& nomeEstacao) {
    // Item 0 asks for the station's default scale instead of a particular one.
    return CarregarParametrizacaoPeriferico(codigoEmpresa, nomeEstacao, 0);
}

// Loads one scale of a station. The station and company conditions apply even when an item is
// named, so the id of another station's item finds no row and gives the reset record.
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString& nomeEstacao,
                                                           int itemBalanca) {
    TParametrizacaoPeriferico p;
    Query q(Data_Base());
    // The fixed lines end inside the WHERE clause. The item condition has to follow them directly,
    // and the ORDER BY must come last.
    for (const char* line : selectLines)
        q.add(QString::fromUtf8(line));
    if (itemBalanca != 0) {
        q.add(u"   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA"_s);
        // Bound only in this branch, because the other form of the statement has no such
        // parameter.
        q.bind(u"ITEM_BALANCA"_s, itemBalanca);
    } else {
        // The COALESCE does two jobs: an item with no PADRAO counts as a default, and a station
        // without items, whose joined columns are all null, still passes. A plain PADRAO = 1 would
        // drop that station.
        q.add(u"   AND COALESCE(PBI.PADRAO, 1) = 1"_s);
    }
    // Several items may count as default. Only the first row is read, so this order makes the
    // lowest item id win instead of leaving the choice to the database.
    q.add(u" ORDER BY PBI.ID_PARAMETRO_BALANCA_ITEM"_s);
    q.bind(u"NOME_ESTACAO"_s, nomeEstacao);
    q.bind(u"CODIGO_EMPRESA"_s, codigoEmpresa);
    q.exec();
    // No row leaves p as constructed, with Parametrizado false; the function does not report it in
    // any other way.
    if (q.next())
        fill(p, q);
    return p;
}

// Fills in only the scale model name, and only for a station without a row of its own.
// Parametrizado stays false afterwards, so callers can still see that the station is not set up.
void AplicarBalancaEmpresa(TParametrizacaoPeriferico& parametros, int codigoEmpresa) {
    // A station row wins even if its own model name is empty.
    if (parametros.Parametrizado)
        return;
    Query q(Data_Base());
    q.sql(u"select /*PRG# 3284*/ balanca from zelta_pec.parametros where codigo_empresa = :codigo_empresa"_s);
    q.bind(u"codigo_empresa"_s, codigoEmpresa);
    q.exec();
    // Upper case keeps the name in the form fill gives it. Without a company row, Balanca keeps
    // the value it had.
    if (q.next())
        parametros.Balanca = q.value(0).toString().toUpper();
}

TParametrizacaoPeriferico CarregarParametrizacaoPerifericoRecebimento(int codigoEmpresa) {
    // The station must be loaded first, since the company fallback decides by the Parametrizado
    // flag set here.
    TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(codigoEmpresa, NomeEstacao());
    AplicarBalancaEmpresa(p, codigoEmpresa);
    return p;
}

} // namespace zelta
