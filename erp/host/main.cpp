// The stand-in host ERP: opens the ERP database, leaves the session parameters for the
// module, loads the module library and opens the receiving list through its exports.
#include "ErpDatabase.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibrary>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelta-erp"));
    QApplication::setOrganizationName(QStringLiteral("Zelta"));
    QTextStream err(stderr);
    try {
        QCommandLineParser parser;
        parser.addHelpOption();
        parser.addOption({QStringLiteral("database"), QStringLiteral("Embedded folder or postgresql:// URL"),
                          QStringLiteral("location")});
        parser.process(app);
        const QString where = parser.isSet(QStringLiteral("database"))
                                  ? parser.value(QStringLiteral("database"))
                                  : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QSqlDatabase db = erp::open(QStringLiteral("host"), erp::Location::parse(where));
        erp::createOrMigrate(db);
        if (erp::isEmpty(db))
            erp::seedDemoData(db);
        QLibrary library(QStringLiteral(ZELTA_LIBRARY_PATH));
        if (!library.load()) {
            err << "Cannot load the receiving module: " << library.errorString() << '\n';
            return 1;
        }
        return 0;
    } catch (const erp::DatabaseError& e) {
        err << e.text() << '\n';
        return 1;
    }
}
