#pragma once
// What the fault tests of every screen check alike: no text of a database or its driver
// reaches the clerk, and what becomes of a bad value typed into a field.
#include <QDebug>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace zelta::test {

/// True when a text shown to the clerk carries what only a database or its driver says.
inline bool textoDeBanco(const QString& text) {
    static const char* const marcas[] = {"ERROR:",    "FATAL:",        "QPSQL",       "QSQLITE",
                                         "Unable to", "syntax",        "constraint",  "violates",
                                         "SQLSTATE",  "server closed", "relation \"", "column \"",
                                         "no such",   "near \"",       "sqlite",      "postgres"};
    for (const char* m : marcas)
        if (text.contains(QLatin1String(m), Qt::CaseInsensitive))
            return true;
    return false;
}

/// What must become of a bad value typed into a field.
enum class Espera {
    Recusa,  ///< refused with a message; the stored value stays
    Mascara, ///< the edit's mask takes none of the keys; the stored value stays
    Texto,   ///< written exactly as typed (at most the column's length), or refused with a message
    Teclas,  ///< the edit takes the digits typed and none of the other keys: the stored value is
             ///< what the digits say (nothing when there were none)
};

/// Checks one typed value: what the clerk read (`lidos`, the boxes and error dialogs but the
/// expected ones of the screen), the stored value before and after, and whether the save
/// went through (`gravou`).  FAULTS_DEBUG=1 in the environment prints each case's outcome.
inline void verificaDigitado(Espera espera, const QString& digitado, const QVariant& antes,
                             const QVariant& depois, bool gravou, const QStringList& lidos,
                             const QVariant& esperado = {}) {
    if (qEnvironmentVariableIsSet("FAULTS_DEBUG"))
        qWarning().noquote() << digitado.left(20) << "gravou" << gravou << antes.toString() << "->"
                             << depois.toString().left(30) << "|" << lidos.join(QLatin1Char('|')).left(200);
    for (const QString& t : lidos)
        EXPECT_FALSE(textoDeBanco(t)) << t.toStdString();
    switch (espera) {
    case Espera::Recusa:
        EXPECT_EQ(depois, antes);
        EXPECT_FALSE(lidos.isEmpty()) << "refused without a word";
        break;
    case Espera::Mascara:
        EXPECT_EQ(depois, antes);
        break;
    case Espera::Teclas:
        EXPECT_TRUE(gravou);
        EXPECT_EQ(depois.toString(), esperado.toString());
        break;
    case Espera::Texto:
        if (gravou) {
            const QString texto = depois.toString();
            EXPECT_FALSE(texto.isEmpty());
            EXPECT_TRUE(digitado.startsWith(texto, Qt::CaseInsensitive)) << "stored " << texto.toStdString();
        } else {
            EXPECT_EQ(depois, antes);
            EXPECT_FALSE(lidos.isEmpty()) << "the save was refused without a word";
        }
        break;
    }
}

inline const QString textoLongo = QString(200, QLatin1Char('A'));
inline const QString textoAspas =
    QStringLiteral("O'Brien \"Boi\"; DROP TABLE zelta_pec.recebimento_gado; --");

} // namespace zelta::test
