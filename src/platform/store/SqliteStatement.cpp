#include "platform/store/SqliteStatement.h"

#include <sqlite3.h>

#include <stdexcept>

namespace pz::store {

namespace {

// Failures that come from where the file lives (permissions, a full or
// failing disk, memory, another connection's lock) rather than from what it
// holds: the file may be fine, so it is left where it is and the caller is
// told. Every other failure on our fixed statements is the file's content
// (corruption, an unsupported format or schema version, values out of range)
// and the file is not a store of ours. A hot rollback journal means another
// program's unfinished transaction; ours are always in write-ahead log mode,
// so such a file is not ours either.
bool IsDamageCode(int code) {
    if (code == SQLITE_READONLY_ROLLBACK) {
        return true;
    }
    switch (code & 0xff) {
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_NOMEM:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_INTERRUPT:
        case SQLITE_NOLFS:
        case SQLITE_AUTH:
        case SQLITE_PROTOCOL:
            return false;
        default:
            return true;
    }
}

}  // namespace

void DatabaseCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::string Describe(sqlite3* db, int code) {
    std::string text = sqlite3_errstr(code);
    if (db != nullptr) {
        const char* message = sqlite3_errmsg(db);
        if (message != nullptr && text != message) {
            text += " (";
            text += message;
            text += ")";
        }
    }
    return text;
}

void Fail(sqlite3* db, const std::filesystem::path& file, int code) {
    if (IsDamageCode(code)) {
        throw NotAStore{Describe(db, code)};
    }
    throw std::runtime_error("Cannot use the saved data file " + file.string() + ": " +
                             Describe(db, code));
}

Statement Prepare(sqlite3* db, const std::filesystem::path& file, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (code != SQLITE_OK) {
        Fail(db, file, code);
    }
    return statement;
}

std::string RunForText(sqlite3* db, const std::filesystem::path& file, const char* sql) {
    Statement statement = Prepare(db, file, sql);
    std::string first;
    bool seen = false;
    for (;;) {
        const int code = sqlite3_step(statement.get());
        if (code == SQLITE_DONE) {
            return first;
        }
        if (code != SQLITE_ROW) {
            Fail(db, file, code);
        }
        if (!seen && sqlite3_column_type(statement.get(), 0) != SQLITE_NULL) {
            first = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        }
        seen = true;
    }
}

int StepOnce(sqlite3_stmt* statement) {
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    return code;
}

void Step(sqlite3* db, const std::filesystem::path& file, sqlite3_stmt* statement) {
    const int code = StepOnce(statement);
    if (code != SQLITE_DONE && code != SQLITE_ROW) {
        Fail(db, file, code);
    }
}

}  // namespace pz::store
