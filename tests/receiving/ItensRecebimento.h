/*
 * Builds a dataset over the items of one receiving, with its own insert, update and delete
 * statements. The constructor wires everything but runs no query; abrir binds the receiving's id
 * and opens the dataset. From then on two handlers act on the rows: one fills the keys of a new
 * row, the other turns the typed breed code into the stored breed id before the row is posted. The
 * dataset keeps a pointer to upd and a handler keeps this, so an instance must stay at one address
 * while in use.
 */
#pragma once
// The receiving's items as the entry reads and writes them (its statement, update statements
// and defaults, the breed id derived from the breed code at post), for the tests of the item
// dialogs that open on the entry's Q_Item.
#include "core/ServerRoutines.h"
#include "framework/Dataset.h"
#include "framework/UpdateSql.h"

#include <QString>

namespace zelta::test {

struct ItensRecebimento {
    Dataset q;
    UpdateSql upd;
    // Read by abrir and by the insert handler when they run, so a later change affects the next
    // opening and the next new row.
    double recebimento;
    double ordem;

    ItensRecebimento(double recebimentoDoItem, double ordemDoItem)
        : recebimento(recebimentoDoItem), ordem(ordemDoItem) {
        const auto u8 = [](const char* text) {
            return QString::fromUtf8(text);
        };
        q.setName(QStringLiteral("Q_Item"));
        // The breed is a left join, so an item with a null ID_RACA still appears, with null breed
        // code and description.
        q.sql() << u8("SELECT I.ID_ESPECIE_GADO \"Código Espécie\", E.DESCRICAO \"Espécie\", I.QUANTIDADE "
                      "\"Quantidade\",")
                << QStringLiteral("       I.ID_RECEBIMENTO_GADO, I.ID_ITEM_RECEBIMENTO_GADO, I.ID_RACA,")
                << QStringLiteral("       R.CODIGO_RACA, R.DESCRICAO DESCRICAO_RACA, RE.ID_ORDEM_COMPRA_GADO")
                << QStringLiteral("  FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO I")
                << QStringLiteral("  JOIN ZELTA_PEC.RECEBIMENTO_GADO RE ON RE.ID_RECEBIMENTO_GADO = "
                                  "I.ID_RECEBIMENTO_GADO")
                << QStringLiteral("  JOIN ZELTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO")
                << QStringLiteral("  LEFT JOIN ZELTA_PEC.RACA R ON R.ID_RACA = I.ID_RACA")
                << QStringLiteral(" WHERE I.ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO")
                << QStringLiteral(" ORDER BY I.ID_ITEM_RECEBIMENTO_GADO");
        // These names must match the column aliases of the select, accents included.
        for (const char* name :
             {"Código Espécie", "Quantidade", "ID_RECEBIMENTO_GADO", "ID_ITEM_RECEBIMENTO_GADO", "ID_RACA",
              "CODIGO_RACA", "ID_ORDEM_COMPRA_GADO"}) {
            FieldDef def;
            def.name = u8(name);
            def.kind = FieldKind::Float;
            q.defineField(def);
        }
        for (const char* name : {"Espécie", "DESCRICAO_RACA"}) {
            FieldDef def;
            def.name = u8(name);
            def.kind = FieldKind::Text;
            q.defineField(def);
        }
        // Only columns of the item table are written; the order id, breed code and descriptions
        // come from the joins.
        upd.insertSql =
            u8("INSERT INTO ZELTA_PEC.ITEM_RECEBIMENTO_GADO (ID_ESPECIE_GADO, QUANTIDADE, "
               "ID_RECEBIMENTO_GADO, ID_ITEM_RECEBIMENTO_GADO, ID_RACA) VALUES (:\"Código Espécie\", "
               ":\"Quantidade\", :ID_RECEBIMENTO_GADO, :ID_ITEM_RECEBIMENTO_GADO, :ID_RACA)");
        // The row is located by the key's old value, and its receiving is left unchanged.
        upd.modifySql =
            u8("UPDATE ZELTA_PEC.ITEM_RECEBIMENTO_GADO SET ID_ESPECIE_GADO = :\"Código Espécie\", "
               "QUANTIDADE = :\"Quantidade\", ID_RACA = :ID_RACA WHERE ID_ITEM_RECEBIMENTO_GADO = "
               ":OLD_ID_ITEM_RECEBIMENTO_GADO");
        upd.deleteSql = QStringLiteral("DELETE FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO WHERE "
                                       "ID_ITEM_RECEBIMENTO_GADO = :OLD_ID_ITEM_RECEBIMENTO_GADO");
        q.setCachedUpdates(true);
        q.setUpdateObject(&upd);
        q.setKeyFields(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"));
        // ordem is set by hand because a new row has not been through the join that supplies it.
        q.afterInsert = [this](Dataset& d) {
            d.fieldByName(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"))
                .setValue(ProximoSequencial(QStringLiteral("zelta_pec.sq_item_recebimento_gado")));
            d.fieldByName(QStringLiteral("ID_RECEBIMENTO_GADO")).setValue(recebimento);
            d.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setValue(ordem);
        };
        // An empty code clears the id; a code held as 7.0 is looked up as the integer 7.
        q.beforePost = [](Dataset& d) {
            const QVariant raca = d.fieldByName(QStringLiteral("CODIGO_RACA")).value();
            d.fieldByName(QStringLiteral("ID_RACA"))
                .setValue(raca.isNull()
                              ? QVariant()
                              : BuscaCampo(QStringLiteral("zelta_pec.raca"), QStringLiteral("id_raca"),
                                           QStringLiteral("codigo_raca"), qRound64(raca.toDouble())));
        };
    }

    void abrir() {
        q.setParam(QStringLiteral("ID_RECEBIMENTO_GADO"), recebimento);
        q.close();
        q.open();
    }
};

} // namespace zelta::test
