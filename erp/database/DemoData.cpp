// The demo plant: two companies with their production lines, farmers with their farms,
// carriers, drivers and trucks, species and breeds, purchase orders for the coming days
// in every status (some already arriving or received), the scale station of this
// computer and the integration console aimed at local stubs.  Dates follow the day the
// database is seeded, so the receiving list opens on tomorrow's orders.
#include "ErpDatabase.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

#include <initializer_list>
#include <utility>
#include <vector>

namespace erp {
namespace {

using Column = std::pair<const char*, QVariant>;

// The one way rows of the demo plant are written. A failing statement becomes a DatabaseError,
// which travels up to seedDemoData and undoes the whole seeding, so callers need no error checks
// of their own. It opens no transaction itself.
class Seeder {
public:
    // Keeps a reference, so the connection has to outlive the seeder.
    explicit Seeder(QSqlDatabase& db) : db_(db) {}

    // Takes the next id from the table's own sequence, so rows the program adds later continue
    // after the demo's. Use the returned value and do not assume ids start at 1: on PostgreSQL a
    // rolled-back seeding does not give its numbers back.
    qlonglong next(const char* sequence) {
        QSqlQuery query(db_);
        // The name is spliced in as text, as it sits inside the SQL literal. A statement that runs
        // but yields no row is an error too.
        if (!query.exec(QStringLiteral("SELECT nextval('%1') FROM dual").arg(QLatin1String(sequence))) ||
            !query.next())
            throw DatabaseError(query.lastError().text());
        return query.value(0).toLongLong();
    }

    // Lets callers write the columns as a braced list; the work is done by the vector overload.
    void insert(const char* table, std::initializer_list<Column> columns) {
        insert(table, std::vector<Column>(columns));
    }

    // Table and column names come from this file only; the values are bound.
    void insert(const char* table, const std::vector<Column>& columns) {
        // For the columns id_cidade and uf this builds "(id_cidade, uf) VALUES (:id_cidade, :uf)".
        // The placeholder is the column name, so a column may appear once per call.
        QStringList names;
        QStringList marks;
        for (const Column& column : columns) {
            names << QLatin1String(column.first);
            marks << QLatin1Char(':') + QLatin1String(column.first);
        }
        QSqlQuery query(db_);
        // The arg overload with three strings replaces all markers in one pass, so text already
        // inserted is not searched for markers again.
        query.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QLatin1String(table), names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))));
        // Bound by name, so the order of the pairs does not matter. An empty QVariant is stored as
        // NULL.
        for (const Column& column : columns)
            query.bindValue(QLatin1Char(':') + QLatin1String(column.first), column.second);
        // The table name is added because the driver's message alone may not tell which of the
        // many inserts failed.
        if (!query.exec())
            throw DatabaseError(query.lastError().text() +
                                QStringLiteral(" (demo data, %1)").arg(QLatin1String(table)));
    }

    // Reads the first column of the first row. An empty result throws, so a missing value cannot
    // slip into the plant as empty text.
    QString scalarText(const QString& sql) {
        QSqlQuery query(db_);
        if (!query.exec(sql) || !query.next())
            throw DatabaseError(query.lastError().text());
        return query.value(0).toString();
    }

private:
    QSqlDatabase& db_;
};

// Dates and date-times as the schema stores them on both engines.
QVariant day(const QDate& date) {
    // Text with the year first and zero padding, so comparing it as text also orders it by date.
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}
// Seconds are zero: hour 6 and minute 5 end in "06:05:00".
QVariant at(const QDate& date, int hour, int minute) {
    return QDateTime(date, QTime(hour, minute)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
// An invalid QVariant, bound as SQL NULL. As a named QVariant it also gives the conditional
// expressions below a common type.
const QVariant null;

// The workstation name under which the module looks up its scale station: the remote
// desktop client's name when it is a real one, else this computer's name, upper case.
QString stationName() {
    // An unset variable gives an empty string, which falls through to the computer's name.
    const QString client = qEnvironmentVariable("ClientName");
    const QString trimmed = client.trimmed();
    // The name is rejected when it is empty, one of two fixed words, at most three characters
    // after trimming, or contains '?' or the character 0xFF. "PC7" is too short and gives the host
    // name; "DOCA12" is taken.
    const bool useComputer = trimmed.isEmpty() || trimmed == QLatin1String("Console") ||
                             trimmed == QLatin1String("MS Sans Serif") || trimmed.size() <= 3 ||
                             client.contains(QLatin1Char('?')) || client.contains(QChar(0x00FF));
    // The host name is cut to 15 characters, the client name is not. The result is stored in
    // parametro_balanca.estacao, so a change here has to match the name the module looks for.
    return (useComputer ? QSysInfo::machineHostName().left(15) : client).toUpper();
}

// What the orders need to know of a seeded farmer. The position in the vector that seedPlant
// builds is the farmer number used in its order table and in the two extra seed functions.
struct Farmer {
    qlonglong entidade;
    // The business number codigo_entidade, counted from 1001, not the row id above.
    qlonglong codigo;
    // The farmer's first farm; the blocked second farm of farmer 0 is not recorded here, so no
    // order is placed on it.
    qlonglong propriedade;
};

// One arriving truckload of an order: its truck weighing and its receiving.  A load whose
// tare is not taken yet has an invalid `taraEm` (tare, its time and the net stay empty).
struct Load {
    // Has no usable default: the order must exist before seedLoad is called.
    qlonglong ordem = 0;
    Farmer farmer{};
    // The slaughter day. It becomes the receiving's issue date, while the weighing is dated by the
    // arrival.
    QDate abate;
    QDateTime embarque;
    QDateTime chegada;
    QDateTime brutoEm;
    QDateTime taraEm;
    // Weight of truck and animals together. The net is not a field: seedLoad derives it from this
    // and the tare.
    double bruto = 0;
    // Used when `taraEm` is valid; otherwise seedLoad writes NULL whatever is here.
    double tara = 0;
    int cabecas = 0;
    // UTF-8 text that is not owned. It points to literals, which outlive the call.
    const char* placa = "";
    const char* uf = "";
    const char* motorista = "";
    // Left empty, this and the fleet type below are stored as NULL, as the two extra seed
    // functions do.
    QVariant codigoMotorista;
    QVariant tipoFrota;
    // Written to both the weighing (km_rodado) and the receiving (km_recebimento).
    int km = 0;
    int kmNegociado = 0;
    QString tempoViagem;
    int transportadora = 1;
    // One name serves as weigher, as checker and, on a closed receiving, as the user who closed
    // it.
    QString clerk;
    QVariant fechamento; // the receiving's close, Null while open
};

// Returns the receiving's id.
qlonglong seedLoad(Seeder& s, const Load& l) {
    // The validity of the tare time decides for tare, time and net together, so a half-weighed
    // truck cannot show a net weight.
    const bool pesado = l.taraEm.isValid();
    const QString placa = QString::fromUtf8(l.placa);
    const QString uf = QString::fromUtf8(l.uf);
    const QString motorista = QString::fromUtf8(l.motorista);
    // Keeps the seconds of its argument; it produces the same text form as at().
    const auto when = [](const QDateTime& t) {
        return QVariant(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    // The weighing comes first because the receiving stores its id. For a load of 11 oxen with a
    // tare of 16,500 and a gross of 22,220 the net written is 5,720.
    const qlonglong pesagem = s.next("zelta_pec.sq_pesagem_gado");
    s.insert("zelta_pec.pesagem_gado", {{"id_pesagem_gado", pesagem},
                                        {"id_ordem_compra_gado", l.ordem},
                                        {"data", day(l.chegada.date())},
                                        {"peso_bruto", l.bruto},
                                        {"data_peso_bruto", when(l.brutoEm)},
                                        {"tara", pesado ? QVariant(l.tara) : QVariant()},
                                        {"data_tara", pesado ? when(l.taraEm) : QVariant()},
                                        {"peso_liquido", pesado ? QVariant(l.bruto - l.tara) : QVariant()},
                                        {"balanceiro", l.clerk},
                                        {"quantidade_bovino", l.cabecas},
                                        {"placa_caminhao", placa},
                                        {"uf_placa", uf},
                                        {"km_rodado", l.km},
                                        {"motorista", motorista},
                                        {"data_embarque", when(l.embarque)},
                                        {"data_chegada", when(l.chegada)},
                                        {"id_propriedade_rural", l.farmer.propriedade}});
    // The number is drawn before the insert because the row uses it twice: as its key and in the
    // text of `minuta`, as in "MN-7".
    const qlonglong recebimento = s.next("zelta_pec.sq_recebimento_gado");
    // Repeats truck, driver and times of the weighing, so both rows have to come from the same
    // Load. Closing time and closing user are both set or both NULL, depending on `fechamento`.
    s.insert("zelta_pec.recebimento_gado",
             {{"id_recebimento_gado", recebimento},
              {"id_ordem_compra_gado", l.ordem},
              {"conferente", l.clerk},
              {"data_emissao", day(l.abate)},
              {"id_propriedade_rural", l.farmer.propriedade},
              {"id_entidade_proprietario", l.farmer.entidade},
              {"id_pesagem_gado", pesagem},
              {"tempo_viagem", l.tempoViagem},
              {"meio_transporte", QStringLiteral("CA")},
              {"pecuarista_principal", 0},
              {"sequencial_transportadora", l.transportadora},
              {"data_embarque", when(l.embarque)},
              {"data_chegada", when(l.chegada)},
              {"motorista", motorista},
              {"codigo_motorista", l.codigoMotorista},
              {"km_recebimento", l.km},
              {"km_negociado", l.kmNegociado},
              {"placa_caminhao", placa},
              {"uf_placa", uf},
              {"minuta", QStringLiteral("MN-%1").arg(recebimento)},
              {"codigo_tipo_frota", l.tipoFrota},
              {"data_fechamento", l.fechamento.isNull() ? QVariant() : when(l.fechamento.toDateTime())},
              {"usuario_fechamento", l.fechamento.isNull() ? QVariant() : QVariant(l.clerk)}});
    // Callers hang the received animals on this id with seedItem.
    return recebimento;
}

// The animals of one species on a receiving; returns the item's id.
qlonglong seedItem(Seeder& s, qlonglong recebimento, int especie, int quantidade) {
    // The breed is fixed at 1, the first row of the breed table, so that table has to be filled
    // before.
    const qlonglong item = s.next("zelta_pec.sq_item_recebimento_gado");
    s.insert("zelta_pec.item_recebimento_gado", {{"id_item_recebimento_gado", item},
                                                 {"id_recebimento_gado", recebimento},
                                                 {"id_especie_gado", especie},
                                                 {"id_raca", 1},
                                                 {"quantidade", quantidade}});
    // Needed by seedPen and by the lot weighings, which refer to the item and not to the
    // receiving.
    return item;
}

// An item's animals in a pen of the slaughter lot.
void seedPen(Seeder& s, qlonglong item, qlonglong lote, int curral, int quantidade, int rastreado) {
    // Puts the full number into `quantidade` and zero into the dead, rejected and emergency
    // counts. The caller keeps the sum over an item's pens equal to the item's own quantity.
    // seedLotWeighing does not use this, since its counts come from weighings.
    s.insert("zelta_pec.lote_abate_curral",
             {{"id_lote_abate_curral", s.next("zelta_pec.sq_lote_abate_curral")},
              {"id_item_recebimento_gado", item},
              {"id_lote_abate", lote},
              {"numero_curral", curral},
              {"quantidade", quantidade},
              {"quantidade_morto", 0},
              {"quantidade_rejeitado", 0},
              {"quantidade_emergencia", 0},
              {"situacao", QStringLiteral("C")},
              {"rastreado", rastreado}});
}

// The demo's authorizer of the documentation check, AUTORIZADOR, with the demo password
// (an installation setting: ZELTA_DEMO_AUTHORIZER_PASSWORD, else the value the README
// gives), stored as the module checks logins: a salted hash in the embedded database, a
// login role on PostgreSQL.  A role of that name that already exists on the server is left
// as it is: a demo never changes a real login's password.
void seedAuthorizer(QSqlDatabase& db) {
    // Asks whether the variable is set rather than whether it has text, because unset and
    // set-but-empty mean different things here.
    const QString senha = qEnvironmentVariableIsSet("ZELTA_DEMO_AUTHORIZER_PASSWORD")
                              ? qEnvironmentVariable("ZELTA_DEMO_AUTHORIZER_PASSWORD")
                              : QStringLiteral("autoriza2026");
    if (senha.isEmpty())
        return; // set empty: no demo authorizer
    const QString login = QStringLiteral("AUTORIZADOR");
    // The embedded database has its own users, so there is no shared server role to look out for
    // and the steps below are skipped.
    if (engineOf(db) == Engine::Sqlite) {
        createUser(db, login, senha);
        return;
    }
    // The name is in lower case here because PostgreSQL folds unquoted identifiers. A query that
    // fails also counts as "no such role".
    const auto roleExists = [&db] {
        QSqlQuery query(db);
        return query.exec(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = 'autorizador'")) &&
               query.next();
    };
    if (roleExists())
        return;
    // Roles belong to the whole server: another database being seeded at the same moment may
    // create it first, which is as good.  The savepoint keeps the seeding's transaction usable.
    QSqlQuery savepoint(db);
    // False when the savepoint could not be set, for instance outside a transaction. Then nothing
    // has to be released or rolled back to, since a failed statement affects only itself.
    const bool guarded = savepoint.exec(QStringLiteral("SAVEPOINT demo_autorizador"));
    try {
        createUser(db, login, senha);
        // Drops the marker and keeps the new role as part of the surrounding transaction.
        if (guarded)
            savepoint.exec(QStringLiteral("RELEASE SAVEPOINT demo_autorizador"));
    } catch (const DatabaseError&) {
        // Must happen before roleExists is asked again: after an error PostgreSQL refuses further
        // statements in the transaction, so the query would fail, read as "no role" and turn a
        // harmless race into a failed seeding.
        if (guarded)
            savepoint.exec(QStringLiteral("ROLLBACK TO SAVEPOINT demo_autorizador"));
        // With the role present, another session created it and the error is dropped. Otherwise
        // the creation really failed and the exception goes on to undo the seeding.
        if (!roleExists())
            throw;
    }
}

} // namespace

namespace {
// Declared ahead because seedDemoData calls seedPlant, which is defined after it and in turn calls
// the other two before their definitions.
void seedPlant(QSqlDatabase& db);
// `linha` is the id of a line, not its position in the table. The farmers at positions 2 and 3 are
// used, so the vector must hold at least four.
void seedDetailStates(Seeder& s, const QDate& today, qlonglong linha, const std::vector<Farmer>& farmers,
                      const QString& clerk);
// Uses the farmer at position 1. The line passed should be one that weighs items, as the second
// line of company 1 does.
void seedLotWeighing(Seeder& s, const QDate& today, qlonglong linha, const std::vector<Farmer>& farmers,
                     const QString& clerk);
} // namespace

// In one transaction: all of the plant or nothing (and far quicker on SQLite).
void seedDemoData(QSqlDatabase& db) {
    // False when no transaction could be started here. The rows are then written without a commit
    // or rollback in this function, and ending an open transaction is left to the caller.
    const bool own = db.transaction();
    try {
        seedPlant(db);
        // A failed commit is turned into an exception so that it takes the same way out as a
        // failed insert.
        if (own && !db.commit())
            throw DatabaseError(db.lastError().text());
    } catch (...) {
        // Catches everything, not just database errors, since any exception leaves the plant
        // incomplete. The original exception is passed on unchanged.
        if (own)
            db.rollback();
        throw;
    }
}

namespace {

// Fills the tables from the referenced to the referring: places, companies, lines, people, farms,
// trucks, species, then orders with their loads, and last the scale and the integration. Later
// steps use ids and arrays from earlier ones, so blocks cannot be moved freely. Fixed ids such as
// company 1 are written without looking for existing rows, which suits a newly created database.
void seedPlant(QSqlDatabase& db) {
    Seeder s(db);
    // Read once, so that all dates agree even if the seeding runs past midnight.
    const QDate today = QDate::currentDate();
    // The database's own idea of the current user. It signs the loads and, further down, becomes
    // the user name of the employee who receives cattle.
    const QString clerk = s.scalarText(QStringLiteral("SELECT zelta_usuario() FROM dual"));
    // Runs inside the seeding's transaction, which is why it guards itself with a savepoint.
    seedAuthorizer(db);

    // This row carries no company code, unlike the parameter rows further down, which are written
    // once per company.
    s.insert("zelta.config_zelta", {{"lotes_abate_manual_reservados", 0},
                                    {"utiliza_ordem_recebimento", 0},
                                    {"codigo_pais_empresa", 55},
                                    {"calculo_faturamento", QStringLiteral("METODO_A")},
                                    {"layout_ticket_balancao_receb", QStringLiteral("LAYOUT_B")},
                                    {"arquivo_balancao", null},
                                    {"permite_pecuarista_nulo_oc", 1}});

    // Places.
    const struct {
        const char* uf;
        const char* nome;
        // The code 'CO' returns as `destino` in the tax group rows below; there is no such row for
        // 'SE'.
        const char* regiao;
        int sefaz;
    } estados[] = {{"MS", "Mato Grosso do Sul", "CO", 50},
                   {"GO", "Goiás", "CO", 52},
                   {"MT", "Mato Grosso", "CO", 51},
                   {"SP", "São Paulo", "SE", 35}};
    for (const auto& e : estados)
        s.insert("zelta_mat.estado", {{"uf", QString::fromUtf8(e.uf)},
                                      {"nome", QString::fromUtf8(e.nome)},
                                      {"codigo_regiao_uf", QString::fromUtf8(e.regiao)},
                                      {"codigo_orgao_sefaz", e.sefaz}});
    // A city's id also serves as its `codigo`, and the postal code row refers to the city by that
    // number.
    const struct {
        int id;
        const char* nome;
        const char* uf;
        // Eight digits without a hyphen. The farms below use the same form, and each of their
        // codes occurs in this table, so a farm's city can be found through it.
        const char* cep;
    } cidades[] = {{1, "Campo Grande", "MS", "79002000"}, {2, "Aquidauana", "MS", "79200000"},
                   {3, "Dourados", "MS", "79800000"},     {4, "Rio Verde", "GO", "75900000"},
                   {5, "Goiânia", "GO", "74000000"},      {6, "Cáceres", "MT", "78200000"}};
    for (const auto& c : cidades) {
        s.insert("zelta_fin.cidade", {{"id_cidade", c.id},
                                      {"codigo", c.id},
                                      {"descricao", QString::fromUtf8(c.nome)},
                                      {"uf", QString::fromUtf8(c.uf)}});
        s.insert("zelta_fin.cep", {{"cep", QString::fromUtf8(c.cep)},
                                   {"codigo_cidade", c.id},
                                   {"logradouro", QStringLiteral("Zona rural")}});
    }

    // Companies and their parameters.
    s.insert("zelta_fis.empresa", {{"codigo_empresa", 1},
                                   {"razao_social", QStringLiteral("Frigorífico Vale do Boi Ltda")},
                                   {"nome_fantasia", QStringLiteral("Vale do Boi")},
                                   {"cgc", QStringLiteral("12.345.678/0001-90")},
                                   {"uf", QStringLiteral("MS")},
                                   {"codigo_cidade", 1}});
    // The second company lies in another state than most of the farms, which is why its invoices
    // further down use the out-of-state operation.
    s.insert("zelta_fis.empresa", {{"codigo_empresa", 2},
                                   {"razao_social", QStringLiteral("Frigorífico Serra Azul S.A.")},
                                   {"nome_fantasia", QStringLiteral("Serra Azul")},
                                   {"cgc", QStringLiteral("98.765.432/0001-10")},
                                   {"uf", QStringLiteral("GO")},
                                   {"codigo_cidade", 4}});
    // The two operations are named in each company's parameters: 1101 within the state, 2101
    // outside it. The invoices refer to the same numbers.
    s.insert("zelta_mat.natureza_operacao",
             {{"codigo_natureza_operacao", 1101}, {"nome", QStringLiteral("Compra para industrialização")}});
    s.insert("zelta_mat.natureza_operacao",
             {{"codigo_natureza_operacao", 2101},
              {"nome", QStringLiteral("Compra para industrialização fora do estado")}});
    // The ids 1 and 2 are referred to by the tax group items that follow.
    s.insert("zelta_fis.situacao_tributaria", {{"codigo_situacao_tributaria", 1},
                                               {"descricao", QStringLiteral("Tributada")},
                                               {"codigo_tipo_tributacao", 1}});
    s.insert("zelta_fis.situacao_tributaria", {{"codigo_situacao_tributaria", 2},
                                               {"descricao", QStringLiteral("Diferida")},
                                               {"codigo_tipo_tributacao", 2}});
    // Both items belong to group 1, the group the company parameters name. They differ in the
    // operation: 1101 leads to situation 2, 2101 to situation 1.
    s.insert("zelta_ven.item_grupo_icms", {{"sequencial_item_grupo_icms", 1},
                                           {"sequencial_grupo_icms", 1},
                                           {"destino", QStringLiteral("CO")},
                                           {"codigo_natureza_operacao", 1101},
                                           {"codigo_situacao_tributaria", 2}});
    s.insert("zelta_ven.item_grupo_icms", {{"sequencial_item_grupo_icms", 2},
                                           {"sequencial_grupo_icms", 1},
                                           {"destino", QStringLiteral("CO")},
                                           {"codigo_natureza_operacao", 2101},
                                           {"codigo_situacao_tributaria", 1}});
    // The two companies get contrasting settings, so switching company in the demo shows the other
    // behaviour.
    for (int empresa = 1; empresa <= 2; ++empresa) {
        const bool first = empresa == 1;
        // The approval flag agrees with the orders below: company 2 has it set, and its orders are
        // the ones that carry an approval date and user.
        s.insert("zelta_pec.parametros",
                 {{"codigo_empresa", empresa},
                  {"aprovacao_ordem_compra", first ? 0 : 1},
                  {"balanca", first ? QStringLiteral("TOLEDO") : QStringLiteral("SATURNO")},
                  {"pesagem_recebimento", first ? 0 : 1},
                  {"itens_compra_automatico", 1},
                  {"itens_recebido_automatico", 1},
                  {"pesagem_item_recebimento", 0},
                  {"tipo_lote_abate", first ? QStringLiteral("M") : QStringLiteral("A")},
                  {"informar_veiculo_ponto1", first ? 0 : 1},
                  {"local_recebimento_animais", first ? QVariant(QStringLiteral("Curral")) : null},
                  {"sequencial_grupo_icms", 1},
                  {"natureza_dentro_estado", 1101},
                  {"natureza_fora_estado", 2101}});
        // Chosen by company as well: 'R' for the first, 'F' for the second.
        s.insert("zelta_pec.parametro_ordem_compra_gado",
                 {{"codigo_empresa", empresa},
                  {"exibicao_assessor_recebimento", first ? QStringLiteral("R") : QStringLiteral("F")}});
        s.insert("zelta_mat.nota_entrada_parametros",
                 {{"codigo_empresa", empresa}, {"mascara_numero_documento", QStringLiteral("000000000")}});
    }

    // Production lines: two slaughter lines per company and a deboning line (not a
    // slaughter line, so the receiving does not offer it).
    const struct {
        // Written to the line as its owner. The order table repeats the company, so the two have
        // to be kept in step.
        int empresa;
        const char* descricao;
        const char* processo;
        // Set on the second line of each company. Company 1's second line is the one handed to
        // seedLotWeighing.
        int pesagemItem;
        // Also decides further down whether an order gets an integration number: orders on a line
        // with 0 have NULL there.
        int api;
    } linhas[] = {{1, "Abate Bovinos - Linha 1", "M", 0, 1},
                  {1, "Abate Bovinos - Linha 2", "M", 1, 0},
                  {1, "Desossa", "D", 0, 0},
                  {2, "Abate Linha A", "M", 0, 0},
                  {2, "Abate Linha B", "M", 1, 0}};
    // Ids by position in the table above. The order table names lines by this position: 0 and 1
    // belong to company 1, 3 and 4 to company 2, and 2 is the deboning line, which gets no orders.
    qlonglong linha[5];
    // The 5 is the length of both arrays; a new line has to raise it here and in the declaration
    // above.
    for (int i = 0; i < 5; ++i) {
        linha[i] = s.next("zelta_pcp.sq_linha_producao");
        s.insert("zelta_pcp.linha_producao", {{"id_linha_producao", linha[i]},
                                              {"codigo_empresa", linhas[i].empresa},
                                              {"descricao", QString::fromUtf8(linhas[i].descricao)},
                                              {"ativa", 1},
                                              {"tipo_processo", QString::fromUtf8(linhas[i].processo)},
                                              {"pesagem_item_recebimento", linhas[i].pesagemItem},
                                              {"utiliza_integ_api_corvanta", linhas[i].api},
                                              {"modo_operacao_integracao", 0}});
    }

    // Entity types and entities.
    const struct {
        // The row id, which is what the `tipo` argument of `entity` below expects; `codigo` is a
        // different number, for example 5 for type 1.
        int id;
        int codigo;
        const char* descricao;
    } tipos[] = {
        {1, 5, "Pecuarista"}, {2, 3, "Transportadora"}, {3, 7, "Assessor Pecuário"}, {4, 8, "Motorista"}};
    for (const auto& t : tipos)
        s.insert("zelta_ven.tipo_entidade", {{"id_tipo_entidade", t.id},
                                             {"codigo_tipo_entidade", t.codigo},
                                             {"descricao", QString::fromUtf8(t.descricao)}});
    // Raised before use, so the first entity gets 1001. After a call it still holds the number
    // just given, which the farmer loop relies on.
    qlonglong codigoEntidade = 1000;
    // Creates a person or company together with its role and returns the row id. The roles must
    // already exist in tipo_entidade.
    auto entity = [&](const QString& nome, const QString& fantasia, const QString& documento, int tipo,
                      int ativa = 1) {
        const qlonglong id = s.next("zelta_ven.sq_entidade");
        // Tells companies from persons by the length of the punctuated document: a CPF such as
        // 123.456.789-09 has 14 characters, a CNPJ has 18. An empty document counts as a person.
        s.insert("zelta_ven.entidade",
                 {{"id_entidade", id},
                  {"codigo_entidade", ++codigoEntidade},
                  {"nome", nome},
                  {"fantasia", fantasia},
                  {"cpf_cnpj", documento},
                  {"tipo_pessoa", documento.size() > 14 ? QStringLiteral("J") : QStringLiteral("F")},
                  {"ativa", ativa}});
        // Without this row the entity would exist but have no role.
        s.insert("zelta_ven.relacionamento_entidade", {{"id_entidade", id}, {"id_tipo_entidade", tipo}});
        return id;
    };

    // Created before the farmers, so the two advisers take the numbers 1001 and 1002. Orders of
    // farmers at even positions go to the first, the others to the second.
    const qlonglong assessor1 = entity(QStringLiteral("Carlos Henrique Prado"), QStringLiteral("Carlão"),
                                       QStringLiteral("321.654.987-00"), 3);
    const qlonglong assessor2 = entity(QStringLiteral("Marina Fontes Rezende"), QStringLiteral("Marina"),
                                       QStringLiteral("654.987.321-00"), 3);

    const struct {
        const char* nome;
        // A CPF or a CNPJ, with punctuation; the length test in the loop depends on that form.
        const char* cpf;
        const char* fazenda;
        const char* cep;
        // Kilometres of dirt road, and on the next line of asphalt, as seen from company 1.
        double terra;
        double asfalto;
        // The last farmer is inactive and appears in the order table with one cancelled order.
        int ativa;
    } pecuaristas[] = {
        {"José Aparecido da Silva", "123.456.789-09", "Fazenda Boa Vista", "79200000", 32, 110, 1},
        {"Maria das Graças Oliveira", "987.654.321-00", "Fazenda Santa Luzia", "79800000", 18, 225, 1},
        {"Antônio Carlos Menezes", "111.222.333-96", "Fazenda Três Irmãos", "79002000", 45, 60, 1},
        {"Agropecuária Rio Claro Ltda", "11.222.333/0001-81", "Fazenda Rio Claro", "75900000", 12, 340, 1},
        {"Pedro Henrique Barbosa", "444.555.666-34", "Sítio Recanto", "78200000", 60, 480, 0},
    };
    // Filled in table order, so position n here is farmer n in the order table.
    std::vector<Farmer> farmers;
    qlonglong codigoFornecedor = 0;
    // For each farmer the rows are built from the entity outwards: farmer record, signature card,
    // supplier, farm and distances.
    for (const auto& p : pecuaristas) {
        const QString cpf = QString::fromUtf8(p.cpf);
        const qlonglong id = entity(QString::fromUtf8(p.nome), QString(), cpf, 1, p.ativa);
        // The farmer record has an id of its own, separate from the entity id. Orders and farms
        // refer to the entity; the signature card refers to this one.
        const qlonglong pecuarista = s.next("zelta_pec.sq_pecuarista");
        // The same length test as in `entity`, so person type and CNPJ flags cannot disagree.
        const bool cnpj = cpf.size() > 14;
        // The farmer's fiscal documents as digits: the NF-e access key carries them so.
        QString digitos = cpf;
        // 123.456.789-09 becomes 12345678909. The supplier row below keeps the punctuated form.
        digitos.remove(QLatin1Char('.')).remove(QLatin1Char('-')).remove(QLatin1Char('/'));
        // The CNPJ column stays NULL for a person, and both flags follow the same condition.
        s.insert("zelta_pec.pecuarista", {{"id_pecuarista", pecuarista},
                                          {"id_entidade", id},
                                          {"cpf_cnpj", digitos},
                                          {"cnpj", cnpj ? QVariant(digitos) : null},
                                          {"possui_cnpj", cnpj ? 1 : 0},
                                          {"utiliza_cnpj_sefaz", cnpj ? 1 : 0}});
        // The file is a stub with a PDF header, enough for a stored card to be present.
        // Destination 2 below is the one flagged for a signature check.
        s.insert("zelta_pec.pecuarista_assinatura",
                 {{"id_pecuarista_assinatura", s.next("zelta_pec.sq_pecuarista_assinatura")},
                  {"id_pecuarista", pecuarista},
                  {"cartao_assinatura_nome", QStringLiteral("cartao_%1.pdf").arg(id)},
                  {"cartao_assinatura_arquivo", QByteArray("%PDF-1.4\n% cartao de assinatura\n")},
                  {"data_vigencia", null}});
        // The punctuated document goes into `cnpj` for persons as well; the supplier numbers run
        // from 1 in table order.
        s.insert("zelta_mat.fornecedor", {{"codigo_fornecedor", ++codigoFornecedor},
                                          {"id_entidade", id},
                                          {"razao_social", QString::fromUtf8(p.nome)},
                                          {"cnpj", cpf}});
        const qlonglong propriedade = s.next("zelta_pec.sq_propriedade_rural");
        // Registration, road kilometre and telephone are computed from the ids, so they differ
        // between farms without being listed. The entity id is padded to three digits: entity 3
        // with farm 1 gives "28.003.1-7".
        s.insert("zelta_pec.propriedade_rural",
                 {{"id_propriedade_rural", propriedade},
                  {"id_entidade", id},
                  {"descricao", QString::fromUtf8(p.fazenda)},
                  {"inscricao_produtor",
                   QStringLiteral("28.%1.%2-7").arg(id, 3, 10, QLatin1Char('0')).arg(propriedade)},
                  {"cep", QString::fromUtf8(p.cep)},
                  {"endereco", QStringLiteral("Rodovia BR-262, km %1").arg(propriedade * 17 % 400)},
                  {"numero", QStringLiteral("s/n")},
                  {"telefone",
                   QStringLiteral("(67) 3%1-0000").arg(propriedade * 131 % 1000, 3, 10, QLatin1Char('0'))}});
        for (int empresa = 1; empresa <= 2; ++empresa) {
            // Company 2 is 90 km further away, all of it on asphalt. Farmer 0 has 32 + 110 = 142
            // km to company 1 and 32 + 200 = 232 km to company 2.
            const double extra = empresa == 1 ? 0 : 90;
            // Dirt and asphalt are separate rows per farm and company, told apart by 'T' and 'A',
            // so a total distance is the sum of two rows.
            s.insert("zelta_pec.propriedade_rural_distancia", {{"id_propriedade_rural", propriedade},
                                                               {"codigo_empresa", empresa},
                                                               {"tipo_estrada", QStringLiteral("T")},
                                                               {"distancia", p.terra}});
            s.insert("zelta_pec.propriedade_rural_distancia", {{"id_propriedade_rural", propriedade},
                                                               {"codigo_empresa", empresa},
                                                               {"tipo_estrada", QStringLiteral("A")},
                                                               {"distancia", p.asfalto + extra}});
        }
        // Correct because nothing between the `entity` call above and this line creates another
        // entity; otherwise codigoEntidade would belong to someone else.
        farmers.push_back({id, codigoEntidade, propriedade});
    }
    // A second farm of the first farmer, blocked for an environmental issue.
    const qlonglong bloqueada = s.next("zelta_pec.sq_propriedade_rural");
    // The farm gets no distances and is not added to `farmers`.
    s.insert("zelta_pec.propriedade_rural", {{"id_propriedade_rural", bloqueada},
                                             {"id_entidade", farmers[0].entidade},
                                             {"descricao", QStringLiteral("Fazenda Capão Seco")},
                                             {"cep", QStringLiteral("79200000")}});
    // A 'B' entry with no later 'D', so the block is the farm's latest state and still stands.
    // Dating it 20 days back places it before all orders.
    s.insert("zelta_pec.historico_bloqueio_propriedade",
             {{"id_historico_bloqueio", s.next("zelta_pec.sq_historico_bloqueio")},
              {"id_propriedade_rural", bloqueada},
              {"data", at(today.addDays(-20), 9, 0)},
              {"tipo", QStringLiteral("B")},
              {"motivo", QStringLiteral("Embargo ambiental (IBAMA)")},
              {"usuario", QStringLiteral("ADMIN")}});

    // Carriers, fleet types, trucks and drivers.
    const qlonglong transp1 = entity(QStringLiteral("Transportes Pantanal Ltda"), QStringLiteral("Pantanal"),
                                     QStringLiteral("22.333.444/0001-55"), 2);
    const qlonglong transp2 = entity(QStringLiteral("Rodoboi Logística S.A."), QStringLiteral("Rodoboi"),
                                     QStringLiteral("33.444.555/0001-66"), 2);
    // Carriers have fixed numbers 1 and 2, because an order picks one with farmer % 2 + 1. Here
    // the document is stored as digits, while the entity has it punctuated.
    s.insert("zelta_ven.transportadora", {{"sequencial_transportadora", 1},
                                          {"id_entidade", transp1},
                                          {"razao_social", QStringLiteral("Transportes Pantanal Ltda")},
                                          {"cnpj", QStringLiteral("22333444000155")}});
    s.insert("zelta_ven.transportadora", {{"sequencial_transportadora", 2},
                                          {"id_entidade", transp2},
                                          {"razao_social", QStringLiteral("Rodoboi Logística S.A.")},
                                          {"cnpj", QStringLiteral("33444555000166")}});
    s.insert("zelta_fro.tipo_frota", {{"codigo_tipo", 1},
                                      {"descricao", QStringLiteral("Carreta boiadeira")},
                                      {"visibilidade_compras", 1}});
    s.insert(
        "zelta_fro.tipo_frota",
        {{"codigo_tipo", 2}, {"descricao", QStringLiteral("Truck boiadeiro")}, {"visibilidade_compras", 1}});
    // The one fleet type with `visibilidade_compras` 0, so a filter on that flag has something to
    // leave out.
    s.insert(
        "zelta_fro.tipo_frota",
        {{"codigo_tipo", 3}, {"descricao", QStringLiteral("Veículo leve")}, {"visibilidade_compras", 0}});
    // The demo loads use the first three trucks, which are active and have a stamp. The fourth has
    // no stamp and the fifth is inactive, so both exceptions can be tried by hand.
    const struct {
        const char* placa;
        const char* uf;
        int tipo;
        // A null pointer means no stamp and is stored as NULL.
        const char* carimbo;
        // 'A' for active, 'I' for inactive.
        const char* ativo;
    } veiculos[] = {{"HQK 4B21", "MS", 1, "CR-0012", "A"},
                    {"NRT 7C45", "MS", 1, "CR-0031", "A"},
                    {"KDX 2A90", "GO", 2, "CR-0107", "A"},
                    {"OOB 1D33", "MT", 2, nullptr, "A"},
                    {"JKL 9E12", "MS", 1, "CR-0008", "I"}};
    for (const auto& v : veiculos)
        s.insert("zelta_fro.equipamento",
                 {{"codigo_equipamento", s.next("zelta_fro.sq_equipamento")},
                  {"descricao", QStringLiteral("Caminhão %1").arg(QString::fromUtf8(v.placa))},
                  {"numero_placa", QString::fromUtf8(v.placa)},
                  {"uf_placa", QString::fromUtf8(v.uf)},
                  {"codigo_tipo", v.tipo},
                  {"carimbo_recepcao", v.carimbo ? QVariant(QString::fromUtf8(v.carimbo)) : null},
                  {"ativo_inativo", QString::fromUtf8(v.ativo)}});
    // The position in this list and the employee number go together: the first driver is 501.
    // Loads compute the number as 501 + position, so the order here matters.
    const char* motoristas[] = {"Valdir Rodrigues", "Sebastião Moura", "Edson Carvalho"};
    // Raised before use, so the numbers are 501, 502 and 503.
    int codigoFuncionario = 500;
    for (const char* nome : motoristas) {
        // The id is needed at once, because the employee row links to the entity.
        const qlonglong id = entity(QString::fromUtf8(nome), QString(), QStringLiteral("000.000.000-00"), 4);
        s.insert("zelta_rh.funcionario", {{"codigo_funcionario", ++codigoFuncionario},
                                          {"id_entidade", id},
                                          {"nome", QString::fromUtf8(nome)},
                                          {"situacao", QStringLiteral("A")}});
    }
    // The clerk who seeds the database receives cattle and may type weights.
    const qlonglong conferente = entity(QStringLiteral("Conferente do Recebimento"), QString(), QString(), 4);
    // `username` ties the current database user to an employee, and the two permission flags sit
    // on that row. The number 900 keeps clear of the drivers.
    s.insert("zelta_rh.funcionario", {{"codigo_funcionario", 900},
                                      {"id_entidade", conferente},
                                      {"nome", QStringLiteral("Conferente do Recebimento")},
                                      {"username", clerk},
                                      {"situacao", QStringLiteral("A")},
                                      {"permite_recepcionar_especie", 1},
                                      {"permite_pesomanual_recebimento", 1}});

    // Species, breeds, products, destinations.
    const struct {
        // Fixed ids, because the orders name species 1 and 2 directly.
        int id;
        const char* descricao;
        const char* sexo;
    } especies[] = {
        {1, "Boi", "M"}, {2, "Vaca", "F"}, {3, "Novilha", "F"}, {4, "Novilho", "M"}, {5, "Touro", "M"}};
    for (const auto& e : especies) {
        // The product comes before the species, which refers to it: species 1 is received as
        // product 7001.
        s.insert("zelta_ven.produto",
                 {{"codigo_material", 7000 + e.id},
                  {"descricao", QStringLiteral("%1 em pé").arg(QString::fromUtf8(e.descricao))},
                  {"unidade", QStringLiteral("CB")}});
        s.insert("zelta_pec.especie_gado", {{"id_especie_gado", e.id},
                                            {"descricao", QString::fromUtf8(e.descricao)},
                                            {"sexo", QString::fromUtf8(e.sexo)},
                                            {"ativo", 1},
                                            {"codigo_material_recebimento", 7000 + e.id}});
    }
    const char* racas[] = {"Nelore", "Angus", "Brangus", "Cruzado industrial"};
    // Ids 1 to 4 with the codes 10 to 40. The demo's animals all use id 1.
    for (int i = 0; i < 4; ++i)
        s.insert(
            "zelta_pec.raca",
            {{"id_raca", i + 1}, {"codigo_raca", 10 * (i + 1)}, {"descricao", QString::fromUtf8(racas[i])}});
    s.insert("zelta_pec.destino_abate", {{"id_destino_abate", 1},
                                         {"descricao", QStringLiteral("Mercado interno")},
                                         {"tipo_destino", QStringLiteral("P")},
                                         {"exige_conferencia_assinatura", 0},
                                         {"rebaixa_procedencia_lote_aut", 0},
                                         {"prioridade", 3},
                                         {"ativo", 1}});
    // The destination that asks for the signature check. Orders of the farmer at position 1 are
    // sent here; the other orders in the demo go to destination 1.
    s.insert("zelta_pec.destino_abate", {{"id_destino_abate", 2},
                                         {"descricao", QStringLiteral("Exportação União Europeia")},
                                         {"tipo_destino", QStringLiteral("P")},
                                         {"exige_conferencia_assinatura", 1},
                                         {"rebaixa_procedencia_lote_aut", 1},
                                         {"prioridade", 1},
                                         {"ativo", 1}});
    s.insert("zelta_pec.destino_abate", {{"id_destino_abate", 3},
                                         {"descricao", QStringLiteral("Exportação geral")},
                                         {"tipo_destino", QStringLiteral("P")},
                                         {"exige_conferencia_assinatura", 0},
                                         {"rebaixa_procedencia_lote_aut", 0},
                                         {"prioridade", 2},
                                         {"ativo", 1}});
    // Reasons to choose from when papers are refused; no demo row refers to them yet.
    s.insert("zelta_pec.motivo_recusa_documentacao",
             {{"id_motivo_recusa_documentacao", 1},
              {"motivo", QStringLiteral("Assinatura divergente do cartão")}});
    s.insert("zelta_pec.motivo_recusa_documentacao",
             {{"id_motivo_recusa_documentacao", 2}, {"motivo", QStringLiteral("GTA ausente ou ilegível")}});

    // General weighbridge records of the last days.
    s.insert(
        "zelta_pec.categoria_pesagem",
        {{"id_categoria_pesagem", 1}, {"descricao", QStringLiteral("Gado")}, {"visualiza_recebimento", 1}});
    // The category with `visualiza_recebimento` 0. The last record of the loop below belongs to
    // it, so both values of the flag have a weighing.
    s.insert("zelta_pec.categoria_pesagem", {{"id_categoria_pesagem", 2},
                                             {"descricao", QStringLiteral("Insumos")},
                                             {"visualiza_recebimento", 0}});
    // One record per day going back from today, with the first four trucks. The loop may not run
    // past the length of the truck table.
    for (int i = 0; i < 4; ++i) {
        const QDate d = today.addDays(-i);
        // Varied by formula so the rows differ: for i = 2 the gross is 43,740, the tare 17,220 and
        // the net 26,520.
        const double bruto = 41000 + 1370 * i;
        const double tara = 16800 + 210 * i;
        // The tare is taken 55 minutes after the gross, at 6:10 and 7:05 for today and one hour
        // later for each day further back.
        s.insert("zelta_pec.pesagem", {{"id_pesagem", s.next("zelta_pec.sq_pesagem")},
                                       {"id_categoria_pesagem", i == 3 ? 2 : 1},
                                       {"placa", QString::fromUtf8(veiculos[i].placa)},
                                       {"uf_placa", QString::fromUtf8(veiculos[i].uf)},
                                       {"data_criacao", day(d)},
                                       {"peso_bruto", bruto},
                                       {"data_peso_bruto", at(d, 6 + i, 10)},
                                       {"tara", tara},
                                       {"data_tara", at(d, 7 + i, 5)},
                                       {"peso_liquido", bruto - tara},
                                       {"observacao", QStringLiteral("Pesagem avulsa do balancão")},
                                       {"cancelado", 0}});
    }

    // Purchase orders.  Company 1 closes orders for receiving without approval ('FE'),
    // company 2 approves them ('AP'); 'RE' orders are received, 'AB' still open and 'CA'
    // cancelled (both never listed).
    struct Order {
        // Must be the company that owns the chosen line, as both are written to the order without
        // a check.
        int empresa;
        // A position in `linha` and `linhas`, not an id.
        int linha;
        int dias; // slaughter day from today
        const char* situacao;
        // A position in `farmers`. It also decides the adviser, carrier, destination, tracking
        // flag and purchase date, so changing it changes more than the owner.
        int farmer;
        // Head of oxen ordered, and of cows on the next line. Zero means that the order has no
        // item of that species.
        int boi;
        int vaca;
        // When it is zero, the order gets no slaughter lot, pens or invoice either.
        int recebidos;         // loads already received (0, 1 or 2)
        // Besides closing the receivings, this makes the loads bring the full quantity and adds
        // the invoice.
        bool fechado;          // receiving closed
        bool completo = false; // every animal arrived, the invoice typed: ready to close
        bool aPesar = false;   // the last load waits for its tare
    };
    // Tomorrow on the first line of company 1 is the busiest combination: ready, received, open,
    // cancelled and approved orders side by side. The omitted trailing values take the defaults
    // `false`.
    const Order orders[] = {
        {1, 0, 1, "FE", 0, 18, 12, 1, false, false, true},
        {1, 0, 1, "FE", 1, 0, 34, 0, false},
        {1, 0, 1, "RE", 2, 22, 0, 2, true},
        {1, 0, 1, "AB", 3, 20, 20, 0, false},
        {1, 0, 1, "CA", 4, 15, 0, 0, false},
        {1, 0, 1, "AP", 1, 10, 10, 0, false},
        {1, 0, 2, "FE", 3, 40, 0, 0, false},
        {1, 0, 2, "FE", 0, 0, 25, 0, false},
        {1, 1, 1, "FE", 2, 16, 16, 0, false},
        {1, 1, 3, "FE", 1, 20, 8, 0, false},
        {2, 3, 1, "AP", 3, 30, 10, 1, false},
        {2, 3, 1, "RE", 0, 12, 12, 1, true},
        {2, 3, 1, "FE", 2, 20, 0, 0, false},
        {2, 4, 2, "AP", 1, 0, 28, 0, false},
        {1, 0, 1, "FE", 3, 14, 0, 1, false, true},
    };
    // Counts the lots created in this loop, across companies and lines.
    int sequencia = 0;
    // Raised before use, so the first invoice is number 4101.
    int numeroNota = 4100;
    for (const Order& o : orders) {
        const Farmer& f = farmers[o.farmer];
        const QDate abate = today.addDays(o.dias);
        const qlonglong ordem = s.next("zelta_pec.sq_ordem_compra_gado");
        // Price per head. Order total, item values and invoice are all computed from these two
        // figures, which is why they agree.
        const double precoBoi = 3150.0;
        const double precoVaca = 2680.0;
        const QString situacao = QString::fromUtf8(o.situacao);
        // True for the three statuses past approval. On its own it is not enough for an approval
        // date: company 1 works without approval, so the insert also asks for company 2.
        const bool aprovada = situacao == QLatin1String("AP") || situacao == QLatin1String("RE") ||
                              situacao == QLatin1String("FE");
        // For 18 oxen and 12 cows the total is 56,700 + 32,160 = 88,860. Several columns depend on
        // the farmer's position, so that the special cases appear: 0 is tracked and has a note for
        // unloading, 1 goes to destination 2, 3 is flagged `peso_morto`. The integration number is
        // the order id plus 880,000, given only on a line that uses the interface.
        s.insert(
            "zelta_pec.ordem_compra_gado",
            {{"id_ordem_compra_gado", ordem},
             {"codigo_empresa", o.empresa},
             {"id_linha_producao", linha[o.linha]},
             {"data_compra", day(today.addDays(-3 - o.farmer))},
             {"data_abate", day(abate)},
             {"situacao", situacao},
             {"id_entidade_acessor", o.farmer % 2 == 0 ? assessor1 : assessor2},
             {"id_entidade_proprietario", f.entidade},
             {"id_propriedade_rural", f.propriedade},
             {"usuario", QStringLiteral("COMPRADOR")},
             {"valor_total", o.boi * precoBoi + o.vaca * precoVaca},
             {"sequencial_transportadora", o.farmer % 2 + 1},
             {"pesar_balanca", 1},
             {"peso_morto", o.farmer == 3 ? 1 : 0},
             {"rastreado", o.farmer == 0 ? 1 : 0},
             {"id_destino_abate", o.farmer == 1 ? 2 : 1},
             {"observacao_recebimento",
              o.farmer == 0 ? QVariant(QStringLiteral("Descarregar no curral 3; gado arisco.")) : null},
             {"data_aprovacao", aprovada && o.empresa == 2 ? at(today.addDays(-1), 14, 20) : null},
             {"usuario_aprovacao", aprovada && o.empresa == 2 ? QVariant(QStringLiteral("GERENTE")) : null},
             {"id_ordem_compra_integracao", linhas[o.linha].api ? QVariant(ordem + 880000) : null}});
        // Pairs each quantity with its species and price. The invoice further down goes through
        // the same array, so order and invoice have the same items.
        const struct {
            int especie;
            int quantidade;
            double preco;
        } itens[] = {{1, o.boi, precoBoi}, {2, o.vaca, precoVaca}};
        for (const auto& item : itens) {
            // A species that was not ordered gets no row, rather than one with quantity zero.
            if (item.quantidade == 0)
                continue;
            // The item totals add up to the order's `valor_total`.
            s.insert("zelta_pec.item_ordem_compra_gado",
                     {{"id_item_ordem_compra_gado", s.next("zelta_pec.sq_item_ordem_compra_gado")},
                      {"id_ordem_compra_gado", ordem},
                      {"id_especie_gado", item.especie},
                      {"id_raca", 1},
                      {"quantidade", item.quantidade},
                      {"valor_unitario", item.preco},
                      {"valor_total", item.preco * item.quantidade}});
        }
        // Skips the lot, the loads and also the invoice block at the end of the loop.
        if (o.recebidos == 0)
            continue;

        // The slaughter lot of the order and its arriving loads.
        const qlonglong lote = s.next("zelta_pec.sq_lote_abate");
        // A braced list is evaluated from left to right, so `numero_lote` raises the counter and
        // `sequencia` then stores the new value: 101 with 1, 102 with 2. Swapping the two entries
        // would store the previous number.
        s.insert("zelta_pec.lote_abate", {{"id_lote_abate", lote},
                                          {"id_ordem_compra_gado", ordem},
                                          {"data", day(abate)},
                                          {"numero_lote", 100 + (++sequencia)},
                                          {"sequencia", sequencia},
                                          {"situacao_lote", QStringLiteral("C")},
                                          {"id_destino_abate", 1},
                                          {"rastreado", o.farmer == 0 ? 1 : 0}});
        for (int carga = 0; carga < o.recebidos; ++carga) {
            // A closed or complete order is divided evenly over its loads; another one brings half
            // per load. 22 oxen in two loads give 11 each, while 18 oxen and 12 cows still open
            // give 9 and 6, with 15 animals to come.
            const double fracao = o.fechado || o.completo ? 1.0 / o.recebidos : 0.5;
            // The cast cuts off fractions. The quantities in the table divide without a remainder;
            // one that does not would leave a complete order short of animals.
            const int boi = static_cast<int>(o.boi * fracao);
            const int vaca = static_cast<int>(o.vaca * fracao);
            const QDate chegada = today; // the loads of tomorrow's slaughter arrive today
            // Rotates through the first three trucks, so two loads of one order come on different
            // ones.
            const auto& v = veiculos[(carga + o.farmer) % 3];
            Load load;
            load.ordem = ordem;
            load.farmer = f;
            load.abate = abate;
            // The evening before. With the arrival at 6:30 this gives the travel time of 8:30 set
            // below, and one hour more for the second load.
            load.embarque = QDateTime(chegada.addDays(-1), QTime(22, 0));
            load.chegada = QDateTime(chegada, QTime(6 + carga, 30));
            load.brutoEm = QDateTime(chegada, QTime(6 + carga, 40));
            // Limited to the last load, so earlier loads of the same order would be fully weighed.
            const bool aPesar = o.aPesar && carga == o.recebidos - 1;
            // Leaving the time invalid is the signal for seedLoad to store neither tare nor net.
            if (!aPesar)
                load.taraEm = QDateTime(chegada, QTime(7 + carga, 25));
            // Set even when the tare is still to be taken, because the gross weight on the next
            // line is built on it.
            load.tara = 16500 + 300 * carga;
            // 520 per ox and 430 per cow on top of the tare: 9 oxen and 6 cows give 16,500 + 4,680
            // + 2,580 = 23,760.
            load.bruto = load.tara + (boi * 520.0 + vaca * 430.0);
            load.cabecas = boi + vaca;
            load.placa = v.placa;
            load.uf = v.uf;
            load.motorista = motoristas[carga % 3];
            // Has to follow the same index as the name above, since the employee numbers were
            // given in that order.
            load.codigoMotorista = 501 + carga % 3;
            load.tipoFrota = v.tipo;
            // The same for all loads of this loop, whatever the farm; it equals farmer 0's
            // distance to company 1.
            load.km = 142;
            load.kmNegociado = 140;
            // Loading at 22:00 and arrival at 6:30 make "08:30"; the second load arrives at 7:30,
            // hence "09:30". The figure must be changed along with those times.
            load.tempoViagem = QStringLiteral("%1:30").arg(8 + carga, 2, 10, QLatin1Char('0'));
            load.transportadora = o.farmer % 2 + 1;
            load.clerk = clerk;
            // Later than the last tare of the day, so a receiving is not closed before its truck
            // has been weighed. Left unset, it stays open.
            if (o.fechado)
                load.fechamento = QDateTime(today, QTime(11, 15));
            // The load is written first because the animals and pens refer to the receiving's id.
            const qlonglong recebimento = seedLoad(s, load);
            const struct {
                int especie;
                int quantidade;
            } recebidos[] = {{1, boi}, {2, vaca}};
            // Starts one pen higher for the second load and rises per species present: oxen and
            // cows of a first load stand in pens 10 and 11.
            int curral = 10 + carga;
            for (const auto& r : recebidos) {
                // A species that did not arrive takes up no pen number.
                if (r.quantidade == 0)
                    continue;
                // The item goes into one pen as a whole, so pen and item quantities are equal.
                seedPen(s, seedItem(s, recebimento, r.especie, r.quantidade), lote, curral++, r.quantidade,
                        o.farmer == 0 ? 1 : 0);
            }
        }
        // Open orders have no invoice yet. For a complete order the invoice is the piece that
        // makes it ready to be closed.
        if (o.fechado || o.completo) {
            // The farmer's producer invoice of a received order.
            const qlonglong nota = s.next("zelta_pec.sq_nota_fiscal_produtor");
            // For the whole order, not per load; it equals the order's `valor_total`.
            const double total = o.boi * precoBoi + o.vaca * precoVaca;
            // The operation follows the company: company 2's received order comes from a farm in
            // another state, hence 2101. The tax fields are zero both here and in the items.
            s.insert("zelta_pec.nota_fiscal_produtor",
                     {{"id_nota_fiscal_produtor", nota},
                      {"id_ordem_compra_gado", ordem},
                      {"codigo_natureza_operacao", o.empresa == 1 ? 1101 : 2101},
                      {"id_propriedade_rural", f.propriedade},
                      {"id_entidade", f.entidade},
                      {"numero_nota_fiscal_produtor", ++numeroNota},
                      {"serie", QStringLiteral("1")},
                      {"data_emissao", day(today.addDays(-1))},
                      {"data_entrada", day(today)},
                      {"aliquota_icms", 0},
                      {"base_calculo_icms", 0},
                      {"valor_icms", 0},
                      {"valor_total", total},
                      {"modelo_documento_fiscal", 4},
                      {"especie", QStringLiteral("NFP")},
                      {"forma_pagamento", QStringLiteral("CREDITO")}});
            // Takes the ordered quantities. They match the received ones because such an order has
            // arrived in full.
            for (const auto& item : itens) {
                if (item.quantidade == 0)
                    continue;
                s.insert("zelta_pec.item_nota_fiscal_produtor",
                         {{"id_item_nota_fiscal_produtor", s.next("zelta_pec.sq_item_nota_fiscal_produtor")},
                          {"id_nota_fiscal_produtor", nota},
                          {"id_especie_gado", item.especie},
                          {"quantidade", item.quantidade},
                          {"valor", item.preco * item.quantidade},
                          {"base_calculo_icms", 0},
                          {"aliquota_icms", 0},
                          {"valor_icms", 0}});
            }
            // One certificate per invoice. The number is computed from the invoice id, so invoice
            // 1 gives 7919; this makes it look arbitrary but repeatable.
            s.insert("zelta_pec.atestado_sanitario",
                     {{"id_atestado_sanitario", s.next("zelta_pec.sq_atestado_sanitario")},
                      {"id_nota_fiscal_produtor", nota},
                      {"numero_atestado", QStringLiteral("GTA-MS %1").arg(nota * 7919 % 1000000)}});
        }
    }

    // Called after the loop, so lines, farmers, species, carriers and trucks exist, as these
    // functions refer to them by id or plate.
    seedDetailStates(s, today, linha[0], farmers, clerk);
    // The second line is the one of company 1 with item weighing switched on.
    seedLotWeighing(s, today, linha[1], farmers, clerk);

    // The scale station of this computer for both companies: a TCP indicator on the
    // local simulator (tools/), frames STX ... ETX with the weight at position 2.
    s.insert("zelta_pcp.balanca", {{"id_balanca", 1},
                                   {"nome_modelo_balanca", QStringLiteral("TOLEDO")},
                                   {"rotina", QStringLiteral("G")}});
    for (int empresa = 1; empresa <= 2; ++empresa) {
        // Drawn first because the station's item below points to it.
        const qlonglong estacao = s.next("zelta_pcp.sq_parametro_balanca");
        // The row is found by company and station name together, so each company needs its own
        // even though this is one computer. The serial settings are filled in as well, although
        // the item below connects over the network.
        s.insert("zelta_pcp.parametro_balanca", {{"id_parametro_balanca", estacao},
                                                 {"codigo_empresa", empresa},
                                                 {"estacao", stationName()},
                                                 {"balanca", QStringLiteral("TOLEDO")},
                                                 {"armazena_buffer", 0},
                                                 {"sleep", 0},
                                                 {"caracter_estab", QStringLiteral(" ")},
                                                 {"caracter_zerada", QStringLiteral("0")},
                                                 {"utiliza_estabilizacao_balanca", 0},
                                                 {"utiliza_estabilizacao_balancao", 0},
                                                 {"tamanho_string", 7},
                                                 {"numero_decimais", 0},
                                                 {"inicio_string", 2},
                                                 {"fim_string", 3},
                                                 {"posicoes_peso", 2},
                                                 {"posicoes_estab", 1},
                                                 {"quantidade_verificacao_peso", 3},
                                                 {"variacao_verificacao_peso", 0},
                                                 {"bits_segundos", 9600},
                                                 {"bits_dados", 8},
                                                 {"bits_parada", 1},
                                                 {"paridade", QStringLiteral("NENHUM")},
                                                 {"controle_fluxo", QStringLiteral("NENHUM")},
                                                 {"terminal_sem_porta_serial", 0}});
        // `comunicacao` 'I' goes with the address and port given here. The item is marked as the
        // default, so the station has a scale to start with.
        s.insert("zelta_pcp.parametro_balanca_item",
                 {{"id_parametro_balanca_item", s.next("zelta_pcp.sq_parametro_balanca_item")},
                  {"id_parametro_balanca", estacao},
                  {"id_balanca", 1},
                  {"descricao", QStringLiteral("Balancão do pátio")},
                  {"padrao", 1},
                  {"comunicacao", QStringLiteral("I")},
                  {"ip", QStringLiteral("127.0.0.1")},
                  {"ip_porta", 4001},
                  {"detectar_porta_serial", 0},
                  {"tamanho_buffer", 0}});
    }

    // The integration console: the maker's API and the webhook API on a local stub.
    // The stub's password is an installation setting of the demo, never built in.
    const QVariant senha = qEnvironmentVariableIsSet("ZELTA_DEMO_API_PASSWORD")
                               ? QVariant(qEnvironmentVariable("ZELTA_DEMO_API_PASSWORD"))
                               : null;
    // Kept for the resources below, which belong to this interface through its id.
    const qlonglong api = s.next("zelta_mat.sq_integracao_api");
    // With the password setting absent the column is NULL; set but empty, it is an empty text.
    s.insert("zelta_mat.integracao_api", {{"id_integracao_api", api},
                                          {"nome", QStringLiteral("CORVANTAAPI")},
                                          {"url", QStringLiteral("http://127.0.0.1:8765")},
                                          {"usuario", QStringLiteral("corvanta")},
                                          {"senha", senha}});
    const struct {
        const char* nome;
        // Goes into the column `stored_procedure`, which for these resources holds a path.
        const char* caminho;
    } recursos[] = {{"Recebimento", "/api/recebimento"},
                    {"EscalaAbate", "/api/escala-abate"},
                    {"PesagemAbate", "/api/pesagem-abate"}};
    for (const auto& r : recursos)
        s.insert("zelta_mat.integracao_recurso",
                 {{"id_integracao_recurso", s.next("zelta_mat.sq_integracao_recurso")},
                  {"id_integracao_api", api},
                  {"nome_recurso", QString::fromUtf8(r.nome)},
                  {"stored_procedure", QString::fromUtf8(r.caminho)},
                  {"resolve_automatico", 0}});
    // A second interface with its own address, but the same user and password as the first.
    const qlonglong webhooks = s.next("zelta_mat.sq_integracao_api");
    s.insert("zelta_mat.integracao_api", {{"id_integracao_api", webhooks},
                                          {"nome", QStringLiteral("CorvantaWebhooks")},
                                          {"url", QStringLiteral("http://127.0.0.1:8765/webhooks")},
                                          {"usuario", QStringLiteral("corvanta")},
                                          {"senha", senha}});
    // Here the path has no leading slash, unlike those of the first interface.
    s.insert("zelta_mat.integracao_recurso",
             {{"id_integracao_recurso", s.next("zelta_mat.sq_integracao_recurso")},
              {"id_integracao_api", webhooks},
              {"nome_recurso", QStringLiteral("RecebimentoAnimais")},
              {"stored_procedure", QStringLiteral("recebimento-animais")},
              {"resolve_automatico", 0}});
}

// Two more orders of tomorrow on the first line, for the states of the order detail: one
// whose farmer's settlement is already closed (the detail is read-only but for the
// invoices), one whose slaughter lot is already closed (no receiving may be added or
// removed).  Each has one weighed, open load.
void seedDetailStates(Seeder& s, const QDate& today, qlonglong linha, const std::vector<Farmer>& farmers,
                      const QString& clerk) {
    // The same day as the busiest group of the main order table, so both orders appear in the list
    // the demo opens on.
    const QDate abate = today.addDays(1);
    const struct {
        // A position in `farmers`, as in the main table.
        int farmer;
        int boi;
        int vaca;
        const char* observacao;
        // Chooses between the two states. True adds a closed settlement and leaves the lot open;
        // false closes the lot and adds no settlement.
        bool acertoEncerrado;
    } orders[] = {{2, 10, 10, "Acerto do pecuarista já encerrado.", true},
                  {3, 12, 0, "Lote de abate já fechado.", false}};
    for (const auto& o : orders) {
        // Farmers 2 and 3, so the vector must have at least four entries.
        const Farmer& f = farmers[size_t(o.farmer)];
        const qlonglong ordem = s.next("zelta_pec.sq_ordem_compra_gado");
        // The total uses the same prices per head as the main orders: 10 oxen and 10 cows make
        // 58,300, 12 oxen make 37,800.
        s.insert("zelta_pec.ordem_compra_gado",
                 {{"id_ordem_compra_gado", ordem},
                  {"codigo_empresa", 1},
                  {"id_linha_producao", linha},
                  {"data_compra", day(today.addDays(-5))},
                  {"data_abate", day(abate)},
                  {"situacao", QStringLiteral("FE")},
                  {"id_entidade_proprietario", f.entidade},
                  {"id_propriedade_rural", f.propriedade},
                  {"usuario", QStringLiteral("COMPRADOR")},
                  {"valor_total", o.boi * 3150.0 + o.vaca * 2680.0},
                  {"sequencial_transportadora", 1},
                  {"pesar_balanca", 1},
                  {"id_destino_abate", 1},
                  {"observacao_recebimento", QString::fromUtf8(o.observacao)}});
        // Half of the order arrives: 5 oxen and 5 cows for the first, 6 oxen for the second.
        // Integer division would drop an odd animal.
        const int boi = o.boi / 2;
        const int vaca = o.vaca / 2;
        // Carries ordered and received quantity side by side, because the order items are written
        // before the load and the pens after it.
        const struct {
            int especie;
            int quantidade;
            int recebida;
        } itens[] = {{1, o.boi, boi}, {2, o.vaca, vaca}};
        // Zero quantities are left out; the second order has no cows.
        for (const auto& item : itens)
            if (item.quantidade > 0)
                s.insert("zelta_pec.item_ordem_compra_gado",
                         {{"id_item_ordem_compra_gado", s.next("zelta_pec.sq_item_ordem_compra_gado")},
                          {"id_ordem_compra_gado", ordem},
                          {"id_especie_gado", item.especie},
                          {"id_raca", 1},
                          {"quantidade", item.quantidade}});
        // Driver number, fleet type and closing time are left at their empty defaults, so the
        // receiving is open. The carrier stays at the default 1, the same as the order's.
        Load load;
        load.ordem = ordem;
        load.farmer = f;
        load.abate = abate;
        // Loading at 4:00 and arrival at 9:00 give the travel time "05:00" below.
        load.embarque = QDateTime(today, QTime(4, 0));
        load.chegada = QDateTime(today, QTime(9, 0));
        load.brutoEm = QDateTime(today, QTime(9, 10));
        // Set, so the load counts as weighed and gets a net weight.
        load.taraEm = QDateTime(today, QTime(10, 5));
        load.tara = 16900;
        // 5 oxen and 5 cows give 16,900 + 2,575 + 2,125 = 21,600; 6 oxen alone give 19,990.
        load.bruto = load.tara + boi * 515.0 + vaca * 425.0;
        load.cabecas = boi + vaca;
        load.placa = "HQK 4B21";
        load.uf = "MS";
        load.motorista = "Valdir Rodrigues";
        load.km = 96;
        load.kmNegociado = 96;
        load.tempoViagem = QStringLiteral("05:00");
        load.clerk = clerk;
        // Returns the receiving on which the items below are hung.
        const qlonglong recebimento = seedLoad(s, load);
        const qlonglong lote = s.next("zelta_pec.sq_lote_abate");
        // Closing date and user are set for the order without a settlement, so the two states stay
        // separate. The closing time of 10:30 lies after the tare at 10:05, when the load was
        // already complete.
        s.insert("zelta_pec.lote_abate",
                 {{"id_lote_abate", lote},
                  {"id_ordem_compra_gado", ordem},
                  {"data", day(abate)},
                  {"situacao_lote", QStringLiteral("C")},
                  {"id_destino_abate", 1},
                  {"data_fechamento", o.acertoEncerrado ? null : at(today, 10, 30)},
                  {"usuario_fechamento", o.acertoEncerrado ? null : QVariant(clerk)}});
        // Starts again at 20 for each order: the first fills pens 20 and 21, the second pen 20.
        int curral = 20;
        for (const auto& item : itens) {
            // Tests the received number, not the ordered one, as pens hold animals that have
            // arrived.
            if (item.recebida > 0)
                seedPen(s, seedItem(s, recebimento, item.especie, item.recebida), lote, curral++,
                        item.recebida, 0);
        }
        // The settlement covers the animals received, not those ordered: 5 × 3,150 + 5 × 2,680 =
        // 29,150.
        if (o.acertoEncerrado)
            s.insert("zelta_pec.acerto", {{"id_acerto", s.next("zelta_pec.sq_acerto")},
                                          {"id_ordem_compra_gado", ordem},
                                          {"data_acerto", day(today)},
                                          {"encerrado", 1},
                                          {"cancelado", 0},
                                          {"valor_total", boi * 3150.0 + vaca * 2680.0}});
    }
}

// An order of tomorrow on the line that weighs the animals by lot, with one load received
// today whose oxen were weighed in three groups: 10 alive into pen 21, already on the
// slaughter lot (its undo is refused), then 12 alive and 1 dead into pen 22 (the newest
// can be undone).  The pen allocations come from the database's rule on the weighings.
void seedLotWeighing(Seeder& s, const QDate& today, qlonglong linha, const std::vector<Farmer>& farmers,
                     const QString& clerk) {
    // Tomorrow as well, so the order is found under the same date as the others after switching to
    // the second line.
    const QDate abate = today.addDays(1);
    // The farmer at position 1, so the vector must have at least two entries.
    const Farmer& f = farmers[1];
    const qlonglong ordem = s.next("zelta_pec.sq_ordem_compra_gado");
    // 30 oxen at 3,150 make 94,500, the same amount as the single item below.
    s.insert("zelta_pec.ordem_compra_gado",
             {{"id_ordem_compra_gado", ordem},
              {"codigo_empresa", 1},
              {"id_linha_producao", linha},
              {"data_compra", day(today.addDays(-4))},
              {"data_abate", day(abate)},
              {"situacao", QStringLiteral("FE")},
              {"id_entidade_proprietario", f.entidade},
              {"id_propriedade_rural", f.propriedade},
              {"usuario", QStringLiteral("COMPRADOR")},
              {"valor_total", 30 * 3150.0},
              {"sequencial_transportadora", 1},
              {"pesar_balanca", 1},
              {"peso_morto", 0},
              {"rastreado", 0},
              {"id_destino_abate", 1},
              {"observacao_recebimento", QString::fromUtf8("Pesar o gado em lotes na balança do curral.")}});
    // Ordered are 30 head; the load brings 23, so 7 are still to come.
    s.insert("zelta_pec.item_ordem_compra_gado",
             {{"id_item_ordem_compra_gado", s.next("zelta_pec.sq_item_ordem_compra_gado")},
              {"id_ordem_compra_gado", ordem},
              {"id_especie_gado", 1},
              {"id_raca", 1},
              {"quantidade", 30},
              {"valor_unitario", 3150.0},
              {"valor_total", 30 * 3150.0}});
    Load load;
    load.ordem = ordem;
    load.farmer = f;
    load.abate = abate;
    // Together with the arrival at 8:10 this gives the travel time "04:40".
    load.embarque = QDateTime(today, QTime(3, 30));
    load.chegada = QDateTime(today, QTime(8, 10));
    load.brutoEm = QDateTime(today, QTime(8, 20));
    load.taraEm = QDateTime(today, QTime(9, 35));
    load.tara = 16700;
    // The 23 is the sum of the three groups below, 10 + 12 + 1, and returns in `cabecas` and in
    // the received item. A change to one has to be made in all of them.
    load.bruto = load.tara + 23 * 512.0;
    load.cabecas = 23;
    load.placa = "NRT 7C45";
    load.uf = "MS";
    load.motorista = "Valdir Rodrigues";
    load.km = 118;
    load.kmNegociado = 118;
    load.tempoViagem = QStringLiteral("04:40");
    load.clerk = clerk;
    // Written before the lot weighings, which reach it through its item.
    const qlonglong recebimento = seedLoad(s, load);
    const qlonglong lote = s.next("zelta_pec.sq_lote_abate");
    // Has no closing date, so the lot is open.
    s.insert("zelta_pec.lote_abate", {{"id_lote_abate", lote},
                                      {"id_ordem_compra_gado", ordem},
                                      {"data", day(abate)},
                                      {"situacao_lote", QStringLiteral("C")},
                                      {"id_destino_abate", 1}});
    // A single item for all 23 oxen, including the dead one; the groups below divide it by pen and
    // type.
    const qlonglong item = seedItem(s, recebimento, 1, 23);
    // Pen 21 is on the slaughter schedule: its allocation names the lot.
    s.insert("zelta_pec.lote_abate_curral",
             {{"id_lote_abate_curral", s.next("zelta_pec.sq_lote_abate_curral")},
              {"id_item_recebimento_gado", item},
              {"id_lote_abate", lote},
              {"numero_curral", 21},
              {"quantidade", 0},
              {"quantidade_morto", 0},
              {"quantidade_rejeitado", 0},
              {"quantidade_emergencia", 0},
              {"situacao", QStringLiteral("C")},
              {"rastreado", 0}});
    // The pen row above starts with quantity 0 because the animals are counted from these
    // weighings; a number entered there as well would be in addition to them. Pen 22 gets no row
    // here at all.
    const struct {
        int curral;
        int cabecas;
        // Weight of the whole group, not per head: 5,120.5 for 10 oxen is about 512 each.
        double peso;
        // 'V' for animals weighed alive, 'M' for dead ones.
        const char* tipo;
        // The dead animal's weight is marked as typed by hand, so both values of the flag occur.
        int manual;
    } grupos[] = {{21, 10, 5120.5, "V", 0}, {22, 12, 6188.0, "V", 0}, {22, 1, 478.0, "M", 1}};
    // The order of the groups matters: all three carry the same creation day, so the rising ids
    // tell which is the newest. The dead animal in pen 22 comes last and is the one that can be
    // undone.
    for (const auto& g : grupos)
        s.insert("zelta_pec.lote_abate_pesagem",
                 {{"id_lote_abate_pesagem", s.next("zelta_pec.sq_lote_abate_pesagem")},
                  {"id_item_recebimento_gado", item},
                  {"numero_curral", g.curral},
                  {"quantidade", g.cabecas},
                  {"peso", g.peso},
                  {"tara", 0},
                  {"manual", g.manual},
                  {"tipo_pesagem", QString::fromLatin1(g.tipo)},
                  {"data_criacao", day(today)},
                  {"usuario_criacao", clerk}});
}

} // namespace

} // namespace erp
