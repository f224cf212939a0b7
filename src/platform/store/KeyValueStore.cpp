/*
 * Keeps integers, strings and lists of whole-number rows in memory and saves their changes to one
 * SQLite file. Opening judges an existing file and loads its values through a read-only
 * connection, then reopens it for writing and loads the rows. After that the getters read memory
 * alone, while setters change memory and mark the key or table as pending. Commit writes all that
 * is pending in one transaction and drops the marks only once that has succeeded; flushes, write
 * groups and retries differ in when they reach it. SetIfBelow runs a transaction of its own,
 * because it decides by what the file holds.
 */
#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/Console.h"
#include "platform/base/TextCodec.h"
#include "platform/store/SaveFileChecks.h"
#include "platform/store/SqliteStatement.h"

namespace pz {

using store::Database;
using store::Describe;
using store::NotAStore;
using store::Statement;
using store::StepOnce;

namespace {

// How long opening the file and the last flush before exit wait for another
// program's lock. A flush during play never waits: it would freeze the frame.
constexpr int kOpenBusyTimeoutMs = 250;
constexpr int kExitBusyTimeoutMs = 1000;

// Sorts SQLite's codes into the kinds of SaveFailure. OpenFile switches extended codes on, so the
// mask first cuts a code down to its primary part: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff
// gives 5, which is SQLITE_BUSY and so InUse.
KeyValueStore::SaveFailure FailureOf(int code) {
    using SaveFailure = KeyValueStore::SaveFailure;
    switch (code & 0xff) {
        case SQLITE_FULL:
            return SaveFailure::DiskFull;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return SaveFailure::InUse;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_AUTH:
            return SaveFailure::NotWritable;
        default:
            return SaveFailure::Other;
    }
}

}  // namespace

// The state behind both kinds of store. The in-memory one never opens db and leaves console, check
// and owner unset, so code that can run without a db must not touch those three.
struct KeyValueStore::Impl {
    std::filesystem::path file;
    Console* console = nullptr;
    ContentCheck check;
    const KeyValueStore* owner = nullptr;
    // Declared before the statements: members are destroyed in reverse order, so the statements go
    // before the connection they belong to, as in Close.
    Database db;
    Statement begin;
    Statement commit;
    Statement rollback;
    Statement upsert;

    // What the getters read. Every key in pending has an entry here, because Set fills both and no
    // single entry is ever erased; Commit relies on that when it calls cache.at.
    std::map<std::string, Value, std::less<>> cache;
    std::set<std::string, std::less<>> pending;
    std::vector<RowTable> tables;
    std::map<std::string, std::vector<Row>, std::less<>> rows;
    std::set<std::string, std::less<>> pendingTables;
    // Counts the WriteGroups alive, nested ones included. A Flush made meanwhile only sets
    // flushRequested.
    int groupDepth = 0;
    bool flushRequested = false;
    int commits = 0;
    // The latest failed save and what it said, so that a fault lasting many
    // attempts is reported once, not at every attempt.
    SaveFailure failure = SaveFailure::None;
    std::string failureReason;
    // False right after a failure; the next RetryFailedFlush then sets nextRetry from the time it
    // is given, since a failing Commit knows no game time.
    bool retryScheduled = false;
    double nextRetry = 0.0;
    bool lossReported = false;

    Statement Prepare(const char* sql) { return store::Prepare(db.get(), file, sql); }
    std::string RunForText(const char* sql) { return store::RunForText(db.get(), file, sql); }
    [[noreturn]] void Fail(int code) { store::Fail(db.get(), file, code); }

    void OpenFile(bool readOnly) {
        sqlite3* raw = nullptr;
        const int flags =
            readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        const int code = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
        // Owned before the code is looked at, because SQLite usually hands back a connection even
        // when opening fails. It carries the error text and still has to be closed.
        db.reset(raw);
        if (code != SQLITE_OK) {
            const std::string reason = Describe(db.get(), code);
            db.reset();
            throw std::runtime_error("Cannot open the saved data file " + file.string() + ": " +
                                     reason);
        }
        sqlite3_extended_result_codes(db.get(), 1);
        SetLockWait(kOpenBusyTimeoutMs);
        // SQLite may open a file it cannot write as read-only and still report success. Asking
        // here turns that into an error at the start.
        if (!readOnly && sqlite3_db_readonly(db.get(), "main") == 1) {
            Close();
            throw std::runtime_error("The saved data file " + file.string() + " cannot be written");
        }
    }

    void SetLockWait(int milliseconds) {
        if (db) {
            sqlite3_busy_timeout(db.get(), milliseconds);
        }
    }

    // The check reads through the public getters of the owner, so it has to run after Load. The
    // row tables are not loaded yet at that point, and Rows gives it empty lists.
    void CheckContent() const {
        if (!check) {
            return;
        }
        if (const std::optional<std::string> problem = check(*owner)) {
            throw NotAStore{*problem};
        }
    }

    void Configure() {
        if (RunForText("PRAGMA journal_mode=WAL") != "wal") {
            throw std::runtime_error("The saved data file " + file.string() +
                                     " cannot be switched to write-ahead logging");
        }
        // With a write-ahead log, FULL syncs the log at each commit. A lower level could lose the
        // latest commits in a power cut although they were reported as done.
        RunForText("PRAGMA synchronous=FULL");
        // The value column has no declared type, so SQLite keeps the kind that was bound: the
        // number 5 and the text "5" stay different, and Load can tell them apart.
        RunForText("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value) WITHOUT ROWID");
        if (std::atoi(RunForText("PRAGMA user_version").c_str()) < kFormatVersion) {
            RunForText(("PRAGMA user_version = " + std::to_string(kFormatVersion)).c_str());
        }
        // Done at every opening whatever the version says, so a table declared later is also
        // created in a file that already has the current version.
        for (const RowTable& table : tables) {
            EnsureTable(table);
        }
        // IMMEDIATE takes the write lock at once. Another writer then shows up as busy here,
        // before any row is touched, and nobody can change what SetIfBelow reads before it
        // commits.
        begin = Prepare("BEGIN IMMEDIATE");
        commit = Prepare("COMMIT");
        rollback = Prepare("ROLLBACK");
        // SQLite resolves table names when it prepares a statement, so kv must have been created
        // by now.
        upsert = Prepare(
            "INSERT INTO kv(key, value) VALUES(?1, ?2) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        // Taking the write lock once proves now, not at the first save, that
        // the file and its directory can be written.
        store::Step(db.get(), file, begin.get());
        store::Step(db.get(), file, commit.get());
    }

    // Lets a name be an SQL keyword. A quote inside the name is not doubled, so this depends on
    // RowTable names holding only letters, digits and '_'.
    static std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

    // The names in the table's own order. A missing table gives no rows and so an empty list,
    // which EnsureTable takes as "not there yet".
    std::vector<std::string> ColumnsOf(const std::string& table) {
        Statement columns = Prepare(
            ("SELECT name FROM pragma_table_info(" + std::string("'") + table + "')").c_str());
        std::vector<std::string> names;
        for (int code = sqlite3_step(columns.get()); code != SQLITE_DONE;
             code = sqlite3_step(columns.get())) {
            if (code != SQLITE_ROW) {
                Fail(code);
            }
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
            names.emplace_back(name != nullptr ? name : "");
        }
        return names;
    }

    // Creates the table when missing; one with other columns is kept aside
    // under another name, so that its rows are not lost and the game goes on.
    void EnsureTable(const RowTable& table) {
        // The comparison below goes by order as well as by name: declared columns a, b want
        // position, a, b, and a table holding position, b, a is set aside.
        std::vector<std::string> wanted{"position"};
        wanted.insert(wanted.end(), table.columns.begin(), table.columns.end());
        const std::vector<std::string> found = ColumnsOf(table.name);
        if (!found.empty() && found != wanted) {
            const std::string aside = table.name + "_damaged";
            // Only the latest set-aside copy of a table is kept. An older one has to go first, or
            // the rename would fail on a name already in use.
            RunForText(("DROP TABLE IF EXISTS " + Quoted(aside)).c_str());
            RunForText(
                ("ALTER TABLE " + Quoted(table.name) + " RENAME TO " + Quoted(aside)).c_str());
            console->Error("The saved data file " + file.string() + " holds a damaged table \"" +
                           table.name + "\"; it is kept as \"" + aside +
                           "\" and the list starts empty");
        }
        std::string create =
            "CREATE TABLE IF NOT EXISTS " + Quoted(table.name) + "(position INTEGER PRIMARY KEY";
        for (const std::string& column : table.columns) {
            create += ", " + Quoted(column) + " INTEGER";
        }
        RunForText((create + ")").c_str());
    }

    const RowTable* TableNamed(std::string_view name) const {
        for (const RowTable& table : tables) {
            if (table.name == name) {
                return &table;
            }
        }
        return nullptr;
    }

    void LoadRows(const RowTable& table) {
        std::string select = "SELECT position";
        for (const std::string& column : table.columns) {
            select += ", " + Quoted(column);
        }
        // The stored position serves only for the order. The list is numbered anew from 0 when it
        // is next written, so positions 0, 2, 5 become 0, 1, 2.
        Statement statement =
            Prepare((select + " FROM " + Quoted(table.name) + " ORDER BY position").c_str());
        std::vector<Row>& loaded = rows[table.name];
        loaded.clear();
        int damaged = 0;
        const int width = static_cast<int>(table.columns.size());
        for (int code = sqlite3_step(statement.get()); code != SQLITE_DONE;
             code = sqlite3_step(statement.get())) {
            if (code != SQLITE_ROW) {
                Fail(code);
            }
            Row row;
            // Result column 0 is the position, so the values start at 1. SQLite lets an INTEGER
            // column hold other kinds; the first such value ends the loop and leaves the row
            // short. With a width of 3 and a text in the second value, the row has 1 entry and
            // counts as damaged.
            for (int column = 1; column <= width; ++column) {
                if (sqlite3_column_type(statement.get(), column) != SQLITE_INTEGER) {
                    break;
                }
                row.push_back(sqlite3_column_int64(statement.get(), column));
            }
            if (static_cast<int>(row.size()) == width) {
                loaded.push_back(std::move(row));
            } else {
                ++damaged;
            }
        }
        if (damaged > 0) {
            console->Error("The saved data file " + file.string() + " holds " +
                           std::to_string(damaged) + " damaged " + (damaged == 1 ? "row" : "rows") +
                           " in \"" + table.name +
                           "\"; skipped (the next change of the list drops them)");
        }
    }

    // The table's rows replace what the file holds, inside the open transaction.
    int WriteTable(const std::string& name) {
        const RowTable* table = TableNamed(name);
        // SQLITE_DONE stands for success throughout this method, so a name that was not declared
        // is passed over and does not fail the whole commit.
        if (table == nullptr) {
            return SQLITE_DONE;
        }
        const std::string deletion = "DELETE FROM " + Quoted(name);
        // Failures are returned, not thrown, so that Commit can roll back and keep the table
        // pending. Note that sqlite3_exec reports success as SQLITE_OK, unlike a step.
        int code = sqlite3_exec(db.get(), deletion.c_str(), nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            return code;
        }
        std::string insert = "INSERT INTO " + Quoted(name) + "(position";
        // For columns a and b the statement ends up with (position, "a", "b") VALUES(?1, ?2, ?3).
        std::string places = "?1";
        int index = 1;
        for (const std::string& column : table->columns) {
            insert += ", " + Quoted(column);
            places += ", ?" + std::to_string(++index);
        }
        sqlite3_stmt* raw = nullptr;
        code = sqlite3_prepare_v2(db.get(), (insert + ") VALUES(" + places + ")").c_str(), -1, &raw,
                                  nullptr);
        // Takes ownership before the code is checked, so that each return below releases the
        // statement.
        const Statement statement(raw);
        if (code != SQLITE_OK) {
            return code;
        }
        const auto found = rows.find(name);
        const std::vector<Row> none;
        const std::vector<Row>& list = found != rows.end() ? found->second : none;
        for (std::size_t position = 0; position < list.size(); ++position) {
            sqlite3_bind_int64(raw, 1, static_cast<sqlite3_int64>(position));
            for (std::size_t column = 0; column < list[position].size(); ++column) {
                // Parameters count from 1 and ?1 is the position, so column 0 goes to ?2. LoadRows
                // and SetRows let only rows of the declared width in, so every parameter is bound
                // anew for each row.
                sqlite3_bind_int64(raw, static_cast<int>(column) + 2, list[position][column]);
            }
            if ((code = StepOnce(raw)) != SQLITE_DONE) {
                return code;
            }
        }
        return SQLITE_DONE;
    }

    int Upsert(const std::string& key, const Value& value) {
        Bind(key, value);
        const int code = StepOnce(upsert.get());
        // Bind hands SQLite pointers without a copy. This statement lives as long as the
        // connection, so the pointers are dropped before the strings can change or go.
        sqlite3_clear_bindings(upsert.get());
        return code;
    }

    // A failed step may leave the transaction open, or SQLite may have ended it.
    void RollbackIfOpen() {
        // Autocommit is off (0) exactly while a transaction is open. A ROLLBACK outside one would
        // itself be an error.
        if (sqlite3_get_autocommit(db.get()) == 0) {
            StepOnce(rollback.get());
        }
    }

    void Load() {
        // This local name hides the member rows; the row tables are read later, by LoadRows.
        Statement rows = Prepare("SELECT key, value FROM kv");
        for (int code = sqlite3_step(rows.get()); code != SQLITE_DONE;
             code = sqlite3_step(rows.get())) {
            if (code != SQLITE_ROW) {
                Fail(code);
            }
            if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT) {
                // Ours are always text. Another kind could spell the same
                // name as a text key and, read later, hide its value.
                console->Warning("The saved data file " + file.string() +
                                 " holds a key that is not text; it is ignored");
                continue;
            }
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
            // Built from the byte count, so a key with a zero byte inside stays whole. The text is
            // fetched before its length, because fetching may convert the value and change the
            // length.
            std::string key(keyText != nullptr ? keyText : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 0)));
            // The kind is read before any value, since reading a value as another type may convert
            // it. The number below means something only when the kind is SQLITE_INTEGER.
            const int type = sqlite3_column_type(rows.get(), 1);
            const sqlite3_int64 number = sqlite3_column_int64(rows.get(), 1);
            // A number outside the range of int, such as 3000000000, is not cut to fit but ends in
            // the warning below.
            if (type == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
                cache[std::move(key)] = static_cast<int>(number);
            } else if (type == SQLITE_TEXT) {
                const auto* text =
                    reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 1));
                cache[std::move(key)] = std::string(
                    text, static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 1)));
            } else {
                // Left in the file untouched; the game sees the key as missing
                // until it writes it again.
                console->Warning("The saved data file " + file.string() + " holds a value of " +
                                 "an unknown kind under \"" + TextCodec::EscapeControls(key) +
                                 "\"; it is ignored");
            }
        }
    }

    // Statements go before their connection. Resetting an empty handle does nothing, so the error
    // paths can call this whatever stage Open had reached.
    void Close() {
        upsert.reset();
        rollback.reset();
        commit.reset();
        begin.reset();
        db.reset();
    }

    void MoveAside(const std::string& reason) {
        // The connection must be gone before the file is moved, or it would go on working on the
        // file under its new name.
        Close();
        store::MoveAside(file, reason, *console);
    }

    void Open() {
        const std::filesystem::path parent = file.parent_path();
        if (!parent.empty()) {
            std::error_code error;
            std::filesystem::create_directories(parent, error);
            if (error) {
                throw std::runtime_error("Cannot create the directory " + parent.string() +
                                         " for the saved data: " + error.message());
            }
        }
        // Noted before any connection exists, because even a reader may create files beside a
        // database with a write-ahead log. The list tells those apart from files that were there
        // already, for the newer-format case below.
        const std::vector<std::filesystem::path> companionsBefore = store::CompanionsPresent(file);
        try {
            // A writing connection would replay or delete a write-ahead log
            // on closing, changing the very file that has to be kept as it
            // is; so an existing file is first judged, and read, through a
            // reader.
            if (store::PathTaken(file)) {
                store::RequireRegularFile(file);
                store::CheckHeader(file);
                store::DiscardStrayJournal(file, *console);
                OpenFile(true);
                // When this returns false nothing is loaded, and Configure then sets the file up
                // like a new one.
                if (store::VerifyLayout(db.get(), file)) {
                    Load();
                    CheckContent();
                }
                Close();
            }
            OpenFile(false);
            Configure();
            // Only after Configure: EnsureTable has by then created missing tables and replaced
            // those whose columns this could not select.
            for (const RowTable& table : tables) {
                LoadRows(table);
            }
        } catch (const NotAStore& bad) {
            MoveAside(bad.reason);
            // Load may have filled the cache before the file was refused, and the store has to
            // start empty.
            cache.clear();
            try {
                // Tried only once more. A refusal of the new file becomes a runtime_error instead
                // of another move aside. The handlers further down do not see what is thrown from
                // here; the constructor fails and destroying Impl closes the connection.
                OpenFile(false);
                store::VerifyLayout(db.get(), file);
                Configure();
            } catch (const NotAStore& again) {
                throw std::runtime_error("Cannot create a new saved data file " + file.string() +
                                         ": " + again.reason);
            }
        } catch (const NewerFormat&) {
            // The reader has to be closed before the files it created can be removed.
            Close();
            store::RemoveCompanionsOfTheReader(file, companionsBefore);
            throw;
        } catch (...) {
            Close();
            throw;
        }
        SetLockWait(0);
    }

    // SQLITE_STATIC means SQLite makes no copy: key and value must stay unchanged until the step
    // is done.
    void Bind(const std::string& key, const Value& value) {
        sqlite3_stmt* statement = upsert.get();
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* number = std::get_if<int>(&value)) {
            sqlite3_bind_int(statement, 2, *number);
        } else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()),
                              SQLITE_STATIC);
        }
    }

    // Writes every pending key in one transaction; true when none is left
    // pending. A failure (a full disk, a lock) keeps the keys pending for the
    // next flush and is reported, so nothing is lost silently and the game
    // goes on. The `last` attempt has no next one: its failure is a loss.
    bool Commit(bool last) {
        // Having nothing to write is a success that neither counts as a commit nor clears an
        // earlier failure.
        if (pending.empty() && pendingTables.empty()) {
            return true;
        }
        if (!db) {
            pending.clear();
            pendingTables.clear();
            ++commits;
            return true;
        }
        int code = StepOnce(begin.get());
        if (code == SQLITE_DONE) {
            for (const std::string& key : pending) {
                if ((code = Upsert(key, cache.at(key))) != SQLITE_DONE) {
                    break;
                }
            }
            // The condition looks at code first, so a key that failed above keeps every table from
            // being written.
            for (auto table = pendingTables.begin();
                 code == SQLITE_DONE && table != pendingTables.end(); ++table) {
                code = WriteTable(*table);
            }
            if (code == SQLITE_DONE) {
                // COMMIT can fail too and leave the transaction open, so its code takes the same
                // path as a failed write.
                code = StepOnce(commit.get());
            }
        }
        if (code != SQLITE_DONE) {
            // Taken before the rollback, which would replace the message.
            const std::string reason = Describe(db.get(), code);
            RollbackIfOpen();
            ReportFailure(FailureOf(code), reason, last);
            return false;
        }
        pending.clear();
        pendingTables.clear();
        ++commits;
        if (failure != SaveFailure::None) {
            failure = SaveFailure::None;
            failureReason.clear();
            // On stderr with the failure it ends, not among a script's dumps.
            console->Warning("Saved to " + file.string() +
                             " again, with every change kept meanwhile");
        }
        return true;
    }

    void ReportFailure(SaveFailure kind, const std::string& reason, bool last) {
        const std::string start = "Cannot save to " + file.string() + ": " + reason + "; ";
        // A table counts as one change however many rows it has: 3 keys and 1 table make 4
        // changes.
        const std::string changes =
            std::to_string(pending.size() + pendingTables.size()) + " changes";
        if (last) {
            if (!lossReported) {
                console->Error(start + "the " + changes + " not yet saved are lost");
                lossReported = true;
            }
        } else if (kind != failure || reason != failureReason) {
            // Reached only when the kind or the text differs from the last failure, so a lock that
            // outlasts five retries prints one line, not five.
            console->Error(start + changes + " are kept, and saving is tried again");
        }
        failure = kind;
        failureReason = reason;
        // Also drops a retry planned earlier, so that a full interval passes after the newest
        // failure, even one that came from an ordinary Flush.
        retryScheduled = false;
    }

    // The value under `key` in the file; nullopt when it is missing, of a
    // kind the store does not keep, or cannot be read (then a write goes
    // ahead and its own failure is reported).
    std::optional<Value> StoredValue(const std::string& key) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db.get(), "SELECT value FROM kv WHERE key = ?1", -1, &raw,
                               nullptr) != SQLITE_OK) {
            return std::nullopt;
        }
        const Statement select(raw);
        sqlite3_bind_text(raw, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(raw) != SQLITE_ROW) {
            return std::nullopt;
        }
        const int type = sqlite3_column_type(raw, 0);
        const sqlite3_int64 number = sqlite3_column_int64(raw, 0);
        if (type == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
            return static_cast<int>(number);
        }
        if (type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
            return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
        }
        return std::nullopt;
    }

    // Follows the rule of GetInt: a missing key or a string counts as 0.
    int CachedInt(const std::string& key) const {
        const auto found = cache.find(key);
        const int* number = found == cache.end() ? nullptr : std::get_if<int>(&found->second);
        return number != nullptr ? *number : 0;
    }

    // Decides by the file's value unless a change of this store is still pending. With a threshold
    // of 5, a file holding 7 and a cached 3, the answer is false and the cache takes the 7; with 3
    // in the file, the values are written and the answer is true.
    bool SetIfBelow(const std::string& key, int threshold,
                    const std::vector<std::pair<std::string, Value>>& values) {
        if (!db) {
            if (CachedInt(key) >= threshold) {
                return false;
            }
            for (const auto& [name, value] : values) {
                Set(name, value);
                // Set has just marked the key. Taking the mark off again leaves nothing pending,
                // so a later Flush does not count a second commit for the same values.
                pending.erase(name);
            }
            ++commits;
            return true;
        }
        int code = StepOnce(begin.get());
        if (code == SQLITE_DONE) {
            const std::optional<Value> stored = StoredValue(key);
            const int* storedNumber = stored ? std::get_if<int>(&*stored) : nullptr;
            // A change of our own not yet flushed is newer than the file.
            const int current =
                pending.contains(key) ? CachedInt(key) : (storedNumber ? *storedNumber : 0);
            if (current >= threshold) {
                // What the file holds stands, and the copy in memory takes it.
                for (const auto& [name, value] : values) {
                    // A pending change will overwrite the file at the next flush, so the cache
                    // must go on holding it.
                    if (pending.contains(name)) {
                        continue;
                    }
                    if (std::optional<Value> kept = StoredValue(name)) {
                        cache[name] = std::move(*kept);
                    }
                }
                // Nothing was written; this only ends the transaction and gives up the write lock.
                StepOnce(rollback.get());
                return false;
            }
            for (const auto& [name, value] : values) {
                // Memory and the pending mark come first, so a write that fails still leaves the
                // value queued.
                Set(name, value);
                if ((code = Upsert(name, value)) != SQLITE_DONE) {
                    break;
                }
            }
            if (code == SQLITE_DONE) {
                code = StepOnce(commit.get());
            }
        }
        if (code != SQLITE_DONE) {
            // Kept pending for the next flush, which reports the failure.
            RollbackIfOpen();
            // The loop above may have stopped early, or never run when BEGIN failed, so all the
            // values are set here. Setting one twice changes nothing.
            for (const auto& [name, value] : values) {
                Set(name, value);
            }
            Commit(false);
            return true;
        }
        for (const auto& [name, value] : values) {
            // Only these keys were in the transaction. Others that are pending keep their marks
            // for the next flush.
            pending.erase(name);
        }
        ++commits;
        return true;
    }

    // Marks the key even when the value is the same as before, so an equal write still causes a
    // commit.
    void Set(const std::string& key, Value value) {
        auto found = cache.find(key);
        if (found == cache.end()) {
            cache.emplace(key, std::move(value));
        } else {
            found->second = std::move(value);
        }
        pending.insert(key);
    }
};

KeyValueStore::KeyValueStore(const std::filesystem::path& file, Console& console,
                             ContentCheck check, std::vector<RowTable> tables)
    : impl_(std::make_unique<Impl>()) {
    impl_->tables = std::move(tables);
    impl_->file = file;
    impl_->console = &console;
    impl_->check = std::move(check);
    // Needed before Open, which hands the owner to the content check. If Open throws, the
    // destructor does not run and nothing is flushed.
    impl_->owner = this;
    impl_->Open();
}

// Without a db, Commit only clears the marks and counts, and no table is declared.
KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}

KeyValueStore::~KeyValueStore() {
    // When an earlier call already saved everything, this finds nothing pending. When that call
    // failed, this is one more try, and lossReported keeps the message from appearing twice.
    FlushBeforeExit();
    impl_->Close();
}

bool KeyValueStore::HasKey(const std::string& key) const {
    return impl_->cache.contains(key);
}

int KeyValueStore::GetInt(const std::string& key) const {
    const auto found = impl_->cache.find(key);
    if (found == impl_->cache.end()) {
        return 0;
    }
    const int* number = std::get_if<int>(&found->second);
    return number != nullptr ? *number : 0;
}

std::string KeyValueStore::GetString(const std::string& key) const {
    const auto found = impl_->cache.find(key);
    if (found == impl_->cache.end()) {
        return {};
    }
    const std::string* text = std::get_if<std::string>(&found->second);
    return text != nullptr ? *text : std::string();
}

std::vector<std::string> KeyValueStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(impl_->cache.size());
    for (const auto& entry : impl_->cache) {
        keys.push_back(entry.first);
    }
    return keys;
}

std::optional<KeyValueStore::Value> KeyValueStore::Find(const std::string& key) const {
    const auto found = impl_->cache.find(key);
    if (found == impl_->cache.end()) {
        return std::nullopt;
    }
    return found->second;
}

void KeyValueStore::SetInt(const std::string& key, int value) {
    impl_->Set(key, value);
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
    impl_->Set(key, value);
}

bool KeyValueStore::SetIfBelow(const std::string& key, int threshold,
                               const std::vector<std::pair<std::string, Value>>& values) {
    return impl_->SetIfBelow(key, threshold, values);
}

void KeyValueStore::Flush() {
    if (impl_->groupDepth > 0) {
        impl_->flushRequested = true;
        return;
    }
    impl_->Commit(false);
}

bool KeyValueStore::HasPendingWrites() const {
    return !impl_->pending.empty() || !impl_->pendingTables.empty();
}

// The reference points at the stored list itself, so a later SetRows for the same table shows
// through it and invalidates references to single rows.
const std::vector<KeyValueStore::Row>& KeyValueStore::Rows(const std::string& table) const {
    static const std::vector<Row> kNone;
    const auto found = impl_->rows.find(table);
    return found != impl_->rows.end() ? found->second : kNone;
}

void KeyValueStore::SetRows(const std::string& table, std::vector<Row> rows) {
    const RowTable* declared = impl_->TableNamed(table);
    if (impl_->db && declared == nullptr) {
        impl_->console->Warning("The saved data has no table \"" + table + "\"; rows not kept");
        return;
    }
    if (declared != nullptr) {
        // All rows are checked before anything changes, so one row of the wrong length leaves the
        // old list complete.
        for (const Row& row : rows) {
            if (row.size() != declared->columns.size()) {
                impl_->console->Warning("A row of " + std::to_string(row.size()) +
                                        " values does not fit the table \"" + table +
                                        "\"; rows not kept");
                return;
            }
        }
    }
    impl_->rows[table] = std::move(rows);
    impl_->pendingTables.insert(table);
}

KeyValueStore::SaveFailure KeyValueStore::LastSaveFailure() const {
    return impl_->failure;
}

// The first call after a failure only sets the time, and a later one tries. Called with 10.0 it
// plans 12.0, returns early until then and commits at 12.0; if that fails, the next call plans
// again from its own time.
void KeyValueStore::RetryFailedFlush(double now) {
    Impl& impl = *impl_;
    if (impl.failure == SaveFailure::None || (impl.pending.empty() && impl.pendingTables.empty()) ||
        impl.groupDepth > 0) {
        return;
    }
    if (!impl.retryScheduled) {
        impl.retryScheduled = true;
        impl.nextRetry = now + kRetryInterval;
        return;
    }
    if (now >= impl.nextRetry) {
        impl.retryScheduled = false;
        impl.Commit(false);
    }
}

bool KeyValueStore::FlushBeforeExit() {
    // Set before Commit, whose BEGIN is where a lock held elsewhere is met. It goes back to 0
    // afterwards, as the store can still be used and later flushes must not wait.
    impl_->SetLockWait(kExitBusyTimeoutMs);
    const bool saved = impl_->Commit(true);
    impl_->SetLockWait(0);
    return saved;
}

KeyValueStore::WriteGroup::WriteGroup(KeyValueStore& store) : store_(store) {
    ++store_.impl_->groupDepth;
}

KeyValueStore::WriteGroup::~WriteGroup() {
    Impl& impl = *store_.impl_;
    // With two nested groups the inner end brings the depth from 2 to 1 and does nothing; the
    // outer one reaches 0 and commits once. If no Flush was asked for inside, the changes simply
    // stay pending.
    if (--impl.groupDepth == 0 && impl.flushRequested) {
        impl.flushRequested = false;
        impl.Commit(false);
    }
}

int KeyValueStore::CommitCount() const {
    return impl_->commits;
}

const std::filesystem::path& KeyValueStore::File() const {
    return impl_->file;
}

}  // namespace pz
