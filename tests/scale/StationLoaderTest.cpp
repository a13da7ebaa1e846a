// Loading the station record from the station, item and model tables, on both engines.
#include "DbTest.h"
#include "core/ServerRoutines.h"
#include "scale/ParametrizacaoPerifericoLoader.h"
#include "scale/Rotinas.h"

#include <gtest/gtest.h>

using namespace zelta;
using namespace Qt::StringLiterals;

namespace {

// Writes station, item and model rows with the three helpers, loads them through the loader and
// compares the record field by field. The tests pin down where a value comes from: the chosen item
// first, then its station or model, and for the receiving list the company's parameters when no
// station is set up. Others cover the conversions on the way, such as upper case, single
// characters, parity and 16-bit ports, and the one write back, a detected serial port. The text
// conversions at the end run without a database.
class StationLoaderTest : public zelta::test::DbTest {
protected:
    // Columns and values are parallel SQL lists added to the fixed ones, so they must match in
    // number and order. The values go in as written: the caller quotes texts, while the name is
    // quoted here.
    void station(int id, int company, const QString& name, const QString& columns = {},
                 const QString& values = {}) {
        exec(u"INSERT INTO zelta_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao%1) "
             u"VALUES (%2, %3, '%4'%5)"_s.arg(columns.isEmpty() ? QString() : u", "_s + columns)
                 .arg(id)
                 .arg(company)
                 .arg(name, values.isEmpty() ? QString() : u", "_s + values));
    }
    // Same scheme as station(). A column that is not listed, padrao included, is left to the
    // table, which is how the tests make an item that sets nothing of its own.
    void item(int id, int stationId, const QString& columns = {}, const QString& values = {}) {
        exec(u"INSERT INTO zelta_pcp.parametro_balanca_item (id_parametro_balanca_item, "
             u"id_parametro_balanca%1) "
             u"VALUES (%2, %3%4)"_s.arg(columns.isEmpty() ? QString() : u", "_s + columns)
                 .arg(id)
                 .arg(stationId)
                 .arg(values.isEmpty() ? QString() : u", "_s + values));
    }
    // A null routine is stored as SQL NULL, an empty but non-null one as ''. The fixed 1, 5 and 3
    // are the model values that a test can expect to see where the item gives none.
    void model(int id, const QString& name, const QString& routine) {
        exec(u"INSERT INTO zelta_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso, "
             u"posicao_inicio_seq_pesagem, tamanho_seq_pesagem) VALUES (%1, '%2', %3, 1, 5, 3)"_s.arg(id)
                 .arg(name, routine.isNull() ? u"NULL"_s : u"'"_s + routine + u"'"_s));
    }
};

} // namespace

TEST_P(StationLoaderTest, StationWithoutRowKeepsTheResetRecord) {
    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, u"YARD1"_s);
    // This flag tells a caller that no row was found; the other fields then hold the defaults
    // checked below, with both stabilisation settings at 1 and not 0.
    EXPECT_FALSE(p.Parametrizado);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
    EXPECT_TRUE(p.Balanca.isEmpty());
    EXPECT_TRUE(p.balancaComunicacao.isEmpty());
    EXPECT_EQ(p.Paridade, TParidadePeriferico::ppNenhum);
}

TEST_P(StationLoaderTest, StationWithoutItemsGivesItsOwnValues) {
    // Odd inputs are mixed in on purpose for the checks below: lower-case names, two-character
    // marks, a fractional stop bit, an accented parity and a flow control text that is not a known
    // name.
    station(10, 1, u"YARD1"_s,
            u"balanca, porta, sleep, caracter_estab, caracter_zerada, utiliza_estabilizacao_balanca, "
            u"utiliza_estabilizacao_balancao, tamanho_string, numero_decimais, inicio_string, fim_string, "
            u"posicoes_peso, posicoes_estab, quantidade_verificacao_peso, variacao_verificacao_peso, "
            u"bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo, terminal_sem_porta_serial, "
            u"porta_leitor, equip_clas_bits_parada, equip_clas_inicio_lombo, armazena_buffer"_s,
            u"'toledo', 'com3', 150, 'E1', 'Zx', 0, 2, 6, 1, 2, 13, 4, 2, 3, 20, 9600, 8, 1.5, 'ímpar', "
            u"'xon', 0, 'com4', 2, 7, 1"_s);
    // Another company's row and another station are not read.
    station(11, 2, u"YARD1"_s, u"balanca"_s, u"'LIDER'"_s);

    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, u"YARD1"_s);
    ASSERT_TRUE(p.Parametrizado);
    EXPECT_TRUE(p.ArmazenaBuffer);
    EXPECT_EQ(p.Balanca, u"TOLEDO"_s);
    // No model row stands behind this station, and the routine comes out as G.
    EXPECT_EQ(p.TipoRotinaBalanca, u"G"_s);
    EXPECT_EQ(p.PortaComunicacao, u"COM3"_s);
    EXPECT_EQ(p.TempoEspera, 150);
    // Only the first character of a mark is kept: 'E1' gives E, and 'Zx' below gives Z.
    EXPECT_EQ(p.CaracterEstab, u"E"_s);
    EXPECT_EQ(p.CaracterOsc, u"Z"_s);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 2);
    EXPECT_EQ(p.TamanhoString, 6);
    EXPECT_EQ(p.NumeroDecimais, 1);
    EXPECT_EQ(p.CaracterInicio, 2);
    EXPECT_EQ(p.CaracterFim, 13);
    EXPECT_EQ(p.PosicoesInicioPeso, 4);
    EXPECT_EQ(p.PosicoesInicioEstab, 2);
    EXPECT_EQ(p.QuantidadeVerificacaoPeso, 3);
    EXPECT_EQ(p.VariacaoVerificacaoPeso, 20.0);
    EXPECT_EQ(p.BitsSegundos, 9600);
    EXPECT_EQ(p.BitsDados, 8);
    EXPECT_EQ(p.BitsParada, 1.5);
    EXPECT_EQ(p.Paridade, TParidadePeriferico::ppImpar);
    // 'xon' is not a name the conversion knows, so it reads as no flow control.
    EXPECT_EQ(p.ControleFluxo, TControleFluxo::cfNenhum);
    EXPECT_EQ(p.PortaComunicacaoLeitor, u"COM4"_s);
    EXPECT_EQ(p.EquipClasBitsParada, 2.0);
    EXPECT_EQ(p.PosicaoInicialLombo, 7);
    // Item-only fields stay empty: no port is opened for this station.
    EXPECT_TRUE(p.balancaComunicacao.isEmpty());
    EXPECT_TRUE(p.balancaIP.isEmpty());
    EXPECT_EQ(p.detectar_porta_serial, 0);
    EXPECT_EQ(p.TamanhoBuffer, 0);
    EXPECT_TRUE(p.id_parametro_balanca_item.isNull());
    EXPECT_EQ(p.id_parametro_balanca.toDouble(), 10.0);
}

TEST_P(StationLoaderTest, DefaultItemOverridesStationAndModel) {
    model(5, u"lider"_s, u"l"_s);
    // Station values that the items partly override: each item leaves out a different one, which
    // shows the station's value coming through.
    station(20, 1, u"YARD2"_s, u"porta, bits_segundos, paridade, sleep"_s, u"'COM1', 2400, 'PAR', 50"_s);
    // With padrao 0 this item is passed over although its id is lower; it is loaded only when
    // asked for by id.
    item(200, 20, u"padrao, porta, bits_segundos, comunicacao, detectar_porta_serial, tamanho_buffer"_s,
         u"0, 'COM9', 19200, 'S', 1, 30"_s);
    item(201, 20,
         u"padrao, id_balanca, porta, paridade, controle_fluxo, comunicacao, ip, ip_porta, "
         u"tamanho_seq_pesagem, "
         u"protocolo_captura_peso, caracter_estab"_s,
         u"NULL, 5, '/dev/ttyUSB0', 'marca', 'Hardware', 'I', '10.1.1.9', 4001, 7, 2, ''"_s);

    TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, u"YARD2"_s);
    ASSERT_TRUE(p.Parametrizado);
    // Ids tell the two items apart before any value is compared; if the wrong item were chosen,
    // the checks below would fail for that reason.
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 201.0); // PADRAO null counts as default
    EXPECT_EQ(p.Balanca, u"LIDER"_s);
    EXPECT_EQ(p.TipoRotinaBalanca, u"L"_s);
    EXPECT_EQ(p.PortaComunicacao, u"/dev/ttyUSB0"_s); // a device path keeps its case
    EXPECT_EQ(p.BitsSegundos, 2400);                  // the station's where the item has none
    EXPECT_EQ(p.TempoEspera, 50);
    EXPECT_EQ(p.Paridade, TParidadePeriferico::ppMarca);
    EXPECT_EQ(p.ControleFluxo, TControleFluxo::cfHardware);
    EXPECT_EQ(p.balancaComunicacao, u"I"_s);
    EXPECT_EQ(p.balancaIP, u"10.1.1.9"_s);
    EXPECT_EQ(PortaTcpBalanca(p), 4001);
    // The model row holds 1, 5 and 3. The item sets only the length, 7, so that one replaces the 3
    // and the other two come from the model.
    EXPECT_EQ(p.FormaEnvioPeso, 1);                // the model's
    EXPECT_EQ(p.PosicaoInicioIndicadorPesagem, 5); // the model's
    EXPECT_EQ(p.TamanhoIndicadorPesagem, 7);       // the item's
    // One column, protocolo_captura_peso, fills both this field and the next.
    EXPECT_EQ(p.protocoloCapturaPeso, 2);
    EXPECT_EQ(p.protocoloBalancaPrix, 2);
    EXPECT_TRUE(p.CaracterEstab.isEmpty());

    // The other item on request.
    p = CarregarParametrizacaoPeriferico(1, u"YARD2"_s, 200);
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 200.0);
    EXPECT_EQ(p.PortaComunicacao, u"COM9"_s);
    EXPECT_EQ(p.BitsSegundos, 19200);
    // Item 200 names no parity, so the station's 'PAR' applies, while its own port and speed win
    // over COM1 and 2400.
    EXPECT_EQ(p.Paridade, TParidadePeriferico::ppPar);
    EXPECT_EQ(p.Balanca, QString()); // no model, no station model name
    EXPECT_EQ(p.detectar_porta_serial, 1);
    EXPECT_EQ(p.TamanhoBuffer, 30);
    // An item of another station is not found.
    EXPECT_FALSE(CarregarParametrizacaoPeriferico(1, u"YARD1"_s, 200).Parametrizado);
}

TEST_P(StationLoaderTest, TcpPortAboveSignedRangeStillReachesTheScale) {
    station(30, 1, u"YARD3"_s);
    item(300, 30, u"comunicacao, ip, ip_porta"_s, u"'I', '127.0.0.1', 40001"_s);
    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, u"YARD3"_s);
    // 40001 does not fit in a signed 16-bit field and is held as 40001 - 65536 = -25535. Code that
    // connects must go through PortaTcpBalanca, which gives 40001 back, and not read the field
    // itself.
    EXPECT_LT(p.balancaIpPorta, 0); // the record's 16 bits
    EXPECT_EQ(PortaTcpBalanca(p), 40001);
}

TEST_P(StationLoaderTest, ListFallsBackToTheCompanyScale) {
    exec(u"INSERT INTO zelta_pec.parametros (codigo_empresa, balanca) VALUES (1, 'toledo')"_s);
    // No station has been set up yet, so only the model name is filled from the company's row.
    // Parametrizado stays false, and a caller can't take a filled Balanca as proof of a station.
    TParametrizacaoPeriferico p = CarregarParametrizacaoPerifericoRecebimento(1);
    EXPECT_FALSE(p.Parametrizado);
    EXPECT_EQ(p.Balanca, u"TOLEDO"_s);
    // No parameter row: nothing changes.
    p = CarregarParametrizacaoPerifericoRecebimento(2);
    EXPECT_TRUE(p.Balanca.isEmpty());
    // A set-up station keeps its own model.
    station(40, 1, NomeEstacao(), u"balanca"_s, u"'LIDER'"_s);
    p = CarregarParametrizacaoPerifericoRecebimento(1);
    // The row was stored under NomeEstacao(), the name this routine finds without being given one.
    // Its LIDER now wins over the company's toledo, which is still in the table.
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.Balanca, u"LIDER"_s);
}

TEST_P(StationLoaderTest, DetectedPortIsStoredForTheItem) {
    station(50, 1, u"YARD5"_s);
    item(500, 50, u"porta"_s, u"'COM3'"_s);
    // Marked as not default, so the load below takes item 500, and this row is there to show that
    // the update leaves its neighbours alone.
    item(501, 50, u"porta, padrao"_s, u"'COM4', 0"_s);
    TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, u"YARD5"_s);
    // The record carries the id of the item it was loaded from, and that is the row to be updated.
    GravarPortaSerialBalanca(p, u"COM7"_s);
    EXPECT_EQ(p.PortaComunicacao, u"COM3"_s); // the record in memory is not changed
    // Read with plain SQL and not through the loader, so that the stored rows are checked one by
    // one.
    EXPECT_EQ(
        scalar(u"SELECT porta FROM zelta_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 500"_s)
            .toString(),
        u"COM7"_s);
    EXPECT_EQ(
        scalar(u"SELECT porta FROM zelta_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 501"_s)
            .toString(),
        u"COM4"_s);
    EXPECT_EQ(CarregarParametrizacaoPeriferico(1, u"YARD5"_s).PortaComunicacao, u"COM7"_s);
    // A blank name is not stored.
    GravarPortaSerialBalanca(p, u"  "_s);
    EXPECT_EQ(CarregarParametrizacaoPeriferico(1, u"YARD5"_s).PortaComunicacao, u"COM7"_s);
}

TEST_P(StationLoaderTest, BlankParityOfARowReadsAsNone) {
    // Station parity, item parity (SQL literals), and what the record holds.
    const struct {
        // Both texts are SQL literals with their own quotes, so that NULL, '' and ' ' can be told
        // apart. An empty or NULL item parity gives way to the station's: 'PAR' with '' stays
        // even. A single space counts as a value and replaces it: 'PAR' with ' ' reads as none.
        const char* station;
        const char* item;
        TParidadePeriferico expected;
    } cases[] = {
        {"''", "NULL", TParidadePeriferico::ppNenhum},       {"'  '", "NULL", TParidadePeriferico::ppNenhum},
        {"NULL", "NULL", TParidadePeriferico::ppNenhum},     {"'PAR'", "''", TParidadePeriferico::ppPar},
        {"'PAR'", "' '", TParidadePeriferico::ppNenhum},     {"''", "'marca'", TParidadePeriferico::ppMarca},
        {"'espaco'", "NULL", TParidadePeriferico::ppEspaco},
    };
    // Serves as station id, item id and part of the name, so the seven cases run as ST20 to ST26
    // and no case finds the rows of another.
    int id = 20;
    for (const auto& c : cases) {
        const QString name = u"ST"_s + QString::number(id);
        station(id, 1, name, u"paridade, bits_dados"_s, QString::fromLatin1(c.station) + u", 8"_s);
        item(id, id, u"paridade, comunicacao, porta"_s, QString::fromLatin1(c.item) + u", 'S', 'COM2'"_s);
        const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(1, name);
        // Ends the test at once when the row is not found, since a reset record also has no parity
        // and would pass several of the cases.
        ASSERT_TRUE(p.Parametrizado);
        EXPECT_EQ(p.Paridade, c.expected) << c.station << " / " << c.item;
        ++id;
    }
}

ZELTA_DB_TEST_SUITE(StationLoaderTest);

TEST(StationTexts, ParityAndFlowControlConversions) {
    const struct {
        const char* text;
        TParidadePeriferico parity;
    } parities[] = {
        {"NENHUM", TParidadePeriferico::ppNenhum},
        {"nenhum", TParidadePeriferico::ppNenhum},
        {"Par", TParidadePeriferico::ppPar},
        {"ÍMPAR", TParidadePeriferico::ppImpar},
        {"ímpar", TParidadePeriferico::ppImpar},
        {"impar", TParidadePeriferico::ppEspaco},
        {"IMPAR", TParidadePeriferico::ppEspaco},
        {"marca", TParidadePeriferico::ppMarca},
        {"ESPAÇO", TParidadePeriferico::ppEspaco},
        {"ESPACO", TParidadePeriferico::ppEspaco},
        // Blank is no parity, never space parity (which garbles every 8N1 frame).
        {"", TParidadePeriferico::ppNenhum},
        {"   ", TParidadePeriferico::ppNenhum},
    };
    // The texts are decoded as UTF-8 because an accented letter takes two bytes there; read as
    // Latin-1 it would become two characters and match no name.
    for (const auto& c : parities)
        EXPECT_EQ(ParidadeDeTexto(QString::fromUtf8(c.text)), c.parity) << c.text;
    // Only the words hardware and software switch flow control on. The usual protocol names,
    // XON/XOFF and RTS/CTS, read as none, as a blank does.
    const struct {
        const char* text;
        TControleFluxo flow;
    } flows[] = {
        {"NENHUM", TControleFluxo::cfNenhum},     {"hardware", TControleFluxo::cfHardware},
        {"Software", TControleFluxo::cfSoftware}, {"XON/XOFF", TControleFluxo::cfNenhum},
        {"RTS/CTS", TControleFluxo::cfNenhum},    {"", TControleFluxo::cfNenhum},
    };
    for (const auto& c : flows)
        EXPECT_EQ(ControleFluxoDeTexto(QString::fromUtf8(c.text)), c.flow) << c.text;
}
