#include "SqliteExtension.h"

#include "ErpDatabase.h"
#include "SqliteFunctions.h"

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace erp::sqlite {
namespace {

std::mutex sessionsMutex;
std::map<sqlite3*, Session*>& sessions() {
    static std::map<sqlite3*, Session*> map;
    return map;
}

// Freed by SQLite when the connection closes: the destroy callback of the function
// that owns the session.
void destroySession(void* p) {
    auto* session = static_cast<Session*>(p);
    std::lock_guard lock(sessionsMutex);
    for (auto it = sessions().begin(); it != sessions().end(); ++it) {
        if (it->second == session) {
            sessions().erase(it);
            break;
        }
    }
    delete session;
}

void sessionAnchor(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_null(ctx);
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int attachSchemas(sqlite3* db, const std::string& folder, char** errorMessage) {
    for (const QString& schema : erp::schemaNames()) {
        const std::string name = schema.toStdString();
        const std::string file = folder + name + ".db";
        char* sql = sqlite3_mprintf("ATTACH DATABASE %Q AS \"%w\"", file.c_str(), name.c_str());
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, errorMessage);
        sqlite3_free(sql);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

int entryPoint(sqlite3* db, const char** errorMessage, const struct sqlite3_api_routines*) {
    const char* mainFile = sqlite3_db_filename(db, "main");
    if (!mainFile || !*mainFile)
        return SQLITE_OK; // in-memory or temporary databases are not ERP databases
    const std::string path(mainFile);
    if (!endsWith(path, "/erp.db") && path != "erp.db")
        return SQLITE_OK;
    const std::string folder = path.substr(0, path.size() - std::strlen("erp.db"));

    char* message = nullptr;
    int rc = attachSchemas(db, folder, &message);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // SQLite frees the message it hands back through errorMessage with sqlite3_free.
        *errorMessage = message;
        return rc;
    }

    auto* session = new Session;
    rc = sqlite3_create_function_v2(db, "zelta_session_anchor", 0, SQLITE_UTF8, session, sessionAnchor,
                                    nullptr, nullptr, destroySession);
    if (rc != SQLITE_OK) {
        delete session;
        return rc;
    }
    {
        std::lock_guard lock(sessionsMutex);
        sessions()[db] = session;
    }
    return registerFunctions(db);
}

} // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&entryPoint)); });
}

Session* sessionOf(sqlite3* db) {
    std::lock_guard lock(sessionsMutex);
    const auto it = sessions().find(db);
    return it == sessions().end() ? nullptr : it->second;
}

} // namespace erp::sqlite
