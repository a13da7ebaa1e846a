// The stand-in host ERP: opens the ERP database (the embedded one by default, created
// with a demo plant on the first run), sets the session company and user, leaves the
// session parameters for the module in zelta.zelta_session, loads the module library
// and opens the receiving list through its three exports.
#include "ErpDatabase.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

using DBSyncFunction = void (*)(void*, void*, void*);
using ShowFunction = void (*)(void*, bool);
using ExitFunction = void (*)();

// Needs the QApplication to exist, since applicationDirPath() depends on it; main calls it well
// after that.
QString defaultLibraryPath() {
    // Installed beside the host, or where the build put it.
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libzelta_recebimento.so"));
    if (QFile::exists(beside))
        return beside;
    // Returned without a check that the file exists: a wrong path shows up as the load error in
    // main.
    return QStringLiteral(ZELTA_LIBRARY_PATH);
}

// Runs one statement and drops any result rows, so a SELECT here serves for its side effect. The
// map's keys carry the colon, as in ":c". A failure to prepare or to execute is thrown as
// DatabaseError, which main turns into a message and exit code 1.
void sql(QSqlDatabase& db, const QString& statement, const QVariantMap& values = {}) {
    QSqlQuery query(db);
    if (!query.prepare(statement))
        throw erp::DatabaseError(query.lastError().text());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(it.key(), it.value());
    if (!query.exec())
        throw erp::DatabaseError(query.lastError().text());
}

// The host hands its session over through rows "*BDE*" + name, ordered by n_value.
void leaveSessionParameters(QSqlDatabase& db, const QList<QPair<QString, QString>>& parameters) {
    // Clears what an earlier run left, so old and new parameters don't mix. In LIKE the asterisks
    // are plain characters and the final % is the wildcard; rows under other names stay.
    sql(db, QStringLiteral("DELETE FROM zelta.zelta_session WHERE name LIKE '*BDE*%'"));
    // Incremented before use, so numbering starts at 1 and follows the caller's list: with main's
    // list, "*BDE*LANGUAGE" gets 1 and "*BDE*PASSWORD" gets 5.
    int order = 0;
    for (const auto& [name, value] : parameters) {
        sql(db,
            QStringLiteral("INSERT INTO zelta.zelta_session (name, c_value, n_value) VALUES (:n, :c, :o)"),
            {{QStringLiteral(":n"), QString(QStringLiteral("*BDE*") + name)},
             {QStringLiteral(":c"), value},
             {QStringLiteral(":o"), ++order}});
    }
}

// A one-screen summary of the open list: its title, the line and date chosen, the
// grid's rows and every total.
void printSummary(QTextStream& out) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Hidden windows and untitled top-level widgets are passed over.
        if (!window->isVisible() || window->windowTitle().isEmpty())
            continue;
        out << "Window: " << window->windowTitle() << '\n';
        for (auto* combo : window->findChildren<QComboBox*>())
            out << "  " << combo->objectName() << ": " << combo->currentText() << '\n';
        for (auto* edit : window->findChildren<QLineEdit*>()) {
            if (!edit->objectName().isEmpty())
                out << "  " << edit->objectName() << ": " << edit->text() << '\n';
        }
        for (auto* view : window->findChildren<QTableView*>()) {
            QAbstractItemModel* model = view->model();
            if (!model || !view->isVisible())
                continue;
            out << "  " << view->objectName() << " (" << model->rowCount() << " rows)\n";
            QStringList titles;
            for (int c = 0; c < model->columnCount(); ++c)
                titles << model->headerData(c, Qt::Horizontal).toString();
            out << "    " << titles.join(QStringLiteral(" | ")) << '\n';
            // The heading gives the model's full row count, but at most 40 rows are printed: a
            // model of 100 rows shows "(100 rows)" and 40 lines.
            for (int r = 0; r < model->rowCount() && r < 40; ++r) {
                QStringList cells;
                for (int c = 0; c < model->columnCount(); ++c)
                    cells << model->index(r, c).data().toString();
                out << "    " << cells.join(QStringLiteral(" | ")) << '\n';
            }
        }
        QStringList labels;
        for (auto* label : window->findChildren<QLabel*>()) {
            // isVisible() is also false when a parent is hidden, so labels on a page not being
            // shown are left out.
            if (label->isVisible() && !label->text().isEmpty())
                labels << label->text();
        }
        out << "  " << labels.join(QStringLiteral(" · ")) << '\n';
    }
    out.flush();
}

// One line of standard input; without echo when it is a terminal (the prompt goes to
// standard error).  The line break is not part of the password.
std::string readSecretLine(const char* prompt) {
    // Decides both the prompt and the echo handling: piped input gets neither, so a script can
    // feed the password.
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal) {
        std::cerr << prompt << std::flush;
        // The original settings are kept in `saved` and put back after the read; without that the
        // user's shell would stay without echo. TCSAFLUSH also discards input typed but not yet
        // read, so keys pressed before the prompt don't end up in the password.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    // At end of input the line stays empty, which setPassword refuses.
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so the cursor is moved to the next line here.
        std::cerr << '\n';
    }
    // getline removes the '\n' but not the '\r' of a Windows line ending: "abc\r\n" arrives as
    // "abc\r" and leaves as "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// --set-password: creates the ERP login or changes its password, on either engine.
int setPassword(QSqlDatabase& db, const QString& login, QTextStream& out, QTextStream& err) {
    std::string first = readSecretLine("Nova senha: ");
    // Asked twice at a terminal, where typing is blind; piped input is a single line and has
    // nothing to compare with.
    if (isatty(STDIN_FILENO) == 1) {
        std::string again = readSecretLine("Repita a senha: ");
        const bool same = again == first;
        std::fill(again.begin(), again.end(), '\0');
        if (!same) {
            std::fill(first.begin(), first.end(), '\0');
            err << "As senhas não conferem; nada foi alterado.\n";
            return 1;
        }
    }
    // Two empty entries match each other and get past the comparison, so emptiness is tested
    // separately, for piped input too.
    if (first.empty()) {
        err << "Senha vazia; nada foi alterado.\n";
        return 1;
    }
    QString password = QString::fromStdString(first);
    std::fill(first.begin(), first.end(), '\0');
    // Surrounding blanks in the login are dropped. createUser rejects a malformed name by
    // throwing, which skips the success message and ends in main's handler.
    erp::createUser(db, login.trimmed(), password);
    password.fill(QLatin1Char('\0'));
    out << "Senha do usuário " << login.trimmed().toUpper() << " gravada.\n";
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Started before QApplication is built, so the time reported by --smoke includes Qt's own
    // startup.
    QElapsedTimer sinceStart;
    sinceStart.start();
    // Setting a password is a console command: it must work on a server without a display.
    for (int i = 1; i < argc; ++i) {
        // Looked up by hand because Qt chooses its platform plugin while QApplication is
        // constructed, before the parser below runs. The prefix test also accepts
        // "--set-password=ana". A platform already set in the environment is respected.
        if (std::string_view(argv[i]).starts_with("--set-password") &&
            !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Both names become part of AppDataLocation, so they must be set before the default database
    // folder is worked out below; changing either one moves that default folder.
    QApplication::setApplicationName(QStringLiteral("zelta-erp"));
    QApplication::setOrganizationName(QStringLiteral("Zelta"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in ERP host for the cattle receiving module"));
    parser.addHelpOption();
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("ERP database: a folder for the embedded database, or postgresql://user@host:port/db "
                       "(the password comes from PGPASSWORD or ~/.pgpass)."),
        QStringLiteral("location"));
    const QCommandLineOption companyOption(QStringLiteral("company"),
                                           QStringLiteral("Session company (default 1)."),
                                           QStringLiteral("code"), QStringLiteral("1"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("1 Portuguese, 2 Spanish, 3 English (default 1)."),
                                            QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption nonModalOption(QStringLiteral("non-modal"),
                                            QStringLiteral("Open the list non-modally (no clock check)."));
    const QCommandLineOption smokeOption(QStringLiteral("smoke"),
                                         QStringLiteral("Open the list, print a summary of it and exit."));
    const QCommandLineOption libraryOption(
        QStringLiteral("library"), QStringLiteral("Path of the module library."), QStringLiteral("path"));
    const QCommandLineOption setPasswordOption(
        QStringLiteral("set-password"),
        QStringLiteral("Create the ERP login or change its password (read without echo, or from standard "
                       "input when it is not a terminal), then exit."),
        QStringLiteral("login"));
    parser.addOptions({databaseOption, companyOption, languageOption, nonModalOption, smokeOption,
                       libraryOption, setPasswordOption});
    // Exits the process by itself on --help or an unknown option, before any database is opened.
    parser.process(app);

    try {
        const QString where = parser.isSet(databaseOption)
                                  ? parser.value(databaseOption)
                                  : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const erp::Location location = erp::Location::parse(where);
        QSqlDatabase db = erp::open(QStringLiteral("host"), location);
        // The schema must be in place before isEmpty looks at the data and before anything is
        // seeded.
        erp::createOrMigrate(db);
        if (erp::isEmpty(db)) {
            out << "Creating the demo plant in " << location.describe() << '\n';
            out.flush();
            erp::seedDemoData(db);
        }
        // Leaves before the session is set and the module loaded, so a password can be set where
        // the library is absent.
        if (parser.isSet(setPasswordOption))
            return setPassword(db, parser.value(setPasswordOption), out, err);

        // The session: company and user.  The embedded database trusts the account that
        // owns its files, as a local PostgreSQL trusts peers; a server checks the login.
        const QString user = location.engine == erp::Engine::Postgres
                                 ? location.pgUser
                                 : qEnvironmentVariable("USER", QStringLiteral("ZELTA")).toUpper();
        sql(db, QStringLiteral("SELECT zelta_pkg_zelta_set_empresa(:c) FROM dual"),
            {{QStringLiteral(":c"), parser.value(companyOption).toDouble()}});
        erp::setSessionUser(db, user);

        // The folder for the embedded engine, otherwise a URL rebuilt without the user name.
        QString server = location.engine == erp::Engine::Sqlite ? location.sqliteFolder
                                                                : QStringLiteral("postgresql://%1:%2/%3")
                                                                      .arg(location.pgHost)
                                                                      .arg(location.pgPort)
                                                                      .arg(location.pgDatabase);
        // Written before the library is loaded and started, so the rows are there by the time the
        // module runs. The order of this list is what n_value records.
        leaveSessionParameters(db, {{QStringLiteral("LANGUAGE"), parser.value(languageOption)},
                                    {QStringLiteral("DEFAULT COMPANY"), parser.value(companyOption)},
                                    {QStringLiteral("SERVER NAME"), server},
                                    {QStringLiteral("USER NAME"), user},
                                    {QStringLiteral("PASSWORD"), location.pgPassword}});

        QLibrary library(parser.isSet(libraryOption) ? parser.value(libraryOption) : defaultLibraryPath());
        if (!library.load()) {
            err << "Cannot load the receiving module: " << library.errorString() << '\n';
            return 1;
        }
        // The lookup is by exact exported name and gives null when it is missing. The casts are
        // unchecked by the compiler: the aliases above must match the module's real signatures.
        auto dbSync = reinterpret_cast<DBSyncFunction>(library.resolve("DBSync"));
        auto show = reinterpret_cast<ShowFunction>(library.resolve("Ex_F_RecebimentoGado"));
        auto libExit = reinterpret_cast<ExitFunction>(library.resolve("LibExit"));
        if (!dbSync || !show || !libExit) {
            err << "The receiving module does not export DBSync, Ex_F_RecebimentoGado and LibExit\n";
            return 1;
        }

        // The module receives the address of this local handle, so `db` must stay alive and open
        // until libExit has returned.
        dbSync(nullptr, &db, nullptr);
        int result = 0;
        if (parser.isSet(smokeOption)) {
            show(nullptr, false);
            // Once the events queued by showing the list (its first paint among them) ran.
            qint64 shownAfter = 0;
            long peakKib = 0;
            // Neither timer can fire before app.exec() runs. The lambdas capture locals by
            // reference, which holds because exec() blocks in this same scope until quit().
            QTimer::singleShot(0, &app, [&] {
                shownAfter = sinceStart.elapsed();
                rusage usage{};
                if (getrusage(RUSAGE_SELF, &usage) == 0)
                    peakKib = usage.ru_maxrss;
            });
            QTimer::singleShot(300, &app, [&] {
                printSummary(out);
                out << "List shown " << shownAfter << " ms after start; peak memory "
                    << (peakKib + 512) / 1024 << " MiB\n";
                out.flush();
                app.quit();
            });
            app.exec();
        } else if (parser.isSet(nonModalOption)) {
            show(nullptr, false);
            result = app.exec();
        } else {
            // No event loop is started here, unlike the non-modal branches: the code goes straight
            // on to libExit once the call returns.
            show(nullptr, true);
        }
        // The module is shut down before the connection it was given is closed; the reverse order
        // would leave it holding a closed database.
        libExit();
        db.close();
        return result;
    } catch (const erp::DatabaseError& e) {
        err << e.text() << '\n';
        return 1;
    }
}
