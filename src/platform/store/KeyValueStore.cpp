#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/Console.h"
#include "platform/base/TextCodec.h"

namespace pz {

namespace {

// The companions SQLite keeps beside a database file. They belong to the file:
// a write-ahead log or a hot journal left over from a crash would otherwise be
// replayed into whatever file takes the original name.
constexpr const char* COMPANION_SUFFIXES[] = {"-wal", "-shm", "-journal"};
constexpr const char* JOURNAL_SUFFIX = "-journal";
// How long opening the file and the last flush before exit wait for another
// program's lock. A flush during play never waits: it would freeze the frame.
constexpr int OPEN_BUSY_TIMEOUT_MS = 250;
constexpr int EXIT_BUSY_TIMEOUT_MS = 1000;
// What every rollback journal SQLite writes begins with.
constexpr unsigned char JOURNAL_MAGIC[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The file is not a store of ours (damaged, foreign or not SQLite at all). It
// is moved aside rather than reported to the caller, so the game still starts.
struct NotAStore {
    std::string reason;
};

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

std::string KindOf(std::filesystem::file_type type) {
    switch (type) {
        case std::filesystem::file_type::directory:
            return "a directory";
        case std::filesystem::file_type::fifo:
            return "a FIFO";
        case std::filesystem::file_type::character:
        case std::filesystem::file_type::block:
            return "a device";
        case std::filesystem::file_type::socket:
            return "a socket";
        default:
            return "not a regular file";
    }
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

std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

bool PathTaken(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A free name beside the file; the companions must be free under it too so
// that none of them overwrites an earlier casualty.
std::filesystem::path DamagedName(const std::filesystem::path& file) {
    const std::string base = file.string() + ".damaged-" + TimeStamp();
    for (int counter = 0;; ++counter) {
        std::filesystem::path candidate =
            counter == 0 ? base : base + "." + std::to_string(counter);
        bool taken = PathTaken(candidate);
        for (const char* suffix : COMPANION_SUFFIXES) {
            taken = taken || PathTaken(WithSuffix(candidate, suffix));
        }
        if (!taken) {
            return candidate;
        }
    }
}

}  // namespace

struct KeyValueStore::Impl {
    std::filesystem::path file;
    Console* console = nullptr;
    ContentCheck check;
    const KeyValueStore* owner = nullptr;
    Database db;
    Statement begin;
    Statement commit;
    Statement rollback;
    Statement upsert;

    std::map<std::string, Value, std::less<>> cache;
    std::set<std::string, std::less<>> pending;
    int groupDepth = 0;
    bool flushRequested = false;
    int commits = 0;
    // The latest failed save and what it said, so that a fault lasting many
    // attempts is reported once, not at every attempt.
    SaveFailure failure = SaveFailure::None;
    std::string failureReason;
    bool retryScheduled = false;
    double nextRetry = 0.0;
    bool lossReported = false;

    Statement Prepare(const char* sql) {
        sqlite3_stmt* raw = nullptr;
        const int code = sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr);
        Statement statement(raw);
        if (code != SQLITE_OK) {
            Fail(code);
        }
        return statement;
    }

    // Steps a statement to its end; returns the first column of the first row.
    std::string RunForText(const char* sql) {
        Statement statement = Prepare(sql);
        std::string first;
        bool seen = false;
        for (;;) {
            const int code = sqlite3_step(statement.get());
            if (code == SQLITE_DONE) {
                return first;
            }
            if (code != SQLITE_ROW) {
                Fail(code);
            }
            if (!seen && sqlite3_column_type(statement.get(), 0) != SQLITE_NULL) {
                first = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            }
            seen = true;
        }
    }

    [[noreturn]] void Fail(int code) {
        if (IsDamageCode(code)) {
            throw NotAStore{Describe(db.get(), code)};
        }
        throw std::runtime_error("Cannot use the saved data file " + file.string() + ": " +
                                 Describe(db.get(), code));
    }

    void OpenFile(bool readOnly) {
        sqlite3* raw = nullptr;
        const int flags =
            readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        const int code = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
        db.reset(raw);
        if (code != SQLITE_OK) {
            const std::string reason = Describe(db.get(), code);
            db.reset();
            throw std::runtime_error("Cannot open the saved data file " + file.string() + ": " +
                                     reason);
        }
        sqlite3_extended_result_codes(db.get(), 1);
        SetLockWait(OPEN_BUSY_TIMEOUT_MS);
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

    // Reading a FIFO would block for ever and a device would never end, so
    // only a regular file (or a link to one) is read at all.
    void RequireRegularFile() const {
        std::error_code error;
        const std::filesystem::file_type type = std::filesystem::status(file, error).type();
        if (error || type == std::filesystem::file_type::regular) {
            return;  // not even its kind can be seen: the open reports why
        }
        throw std::runtime_error("The saved data file " + file.string() + " is " + KindOf(type) +
                                 ", not a regular file");
    }

    // A rollback journal that does not begin with a journal header is one
    // SQLite discards at the next write. The read-only judge cannot discard
    // it and would take it for another program's unfinished transaction, so
    // it goes first. A journal with a header is judged as before.
    void DiscardStrayJournal() const {
        const std::filesystem::path journal = WithSuffix(file, JOURNAL_SUFFIX);
        std::error_code error;
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(journal, error))) {
            return;
        }
        unsigned char head[sizeof JOURNAL_MAGIC] = {};
        {
            std::ifstream in(journal, std::ios::binary);
            in.read(reinterpret_cast<char*>(head), sizeof head);
            if (in.gcount() == sizeof head && std::memcmp(head, JOURNAL_MAGIC, sizeof head) == 0) {
                return;
            }
        }
        std::filesystem::remove(journal, error);
        if (!error) {
            console->Warning("Removed " + journal.string() +
                             ", a leftover rollback journal that holds no transaction");
        }
    }

    // Anything that is not SQLite at all is refused before SQLite sees it, so
    // not even the companions of such a file are touched. So is a file whose
    // format versions (bytes 18 and 19) are not the two SQLite writes: with a
    // higher write version SQLite opens it read-only, which would look like
    // an unwritable disk rather than a file that is not ours.
    void CheckHeader() const {
        static constexpr char MAGIC[] = "SQLite format 3";  // with its NUL: 16 bytes
        constexpr std::size_t WRITE_VERSION = 18;
        constexpr std::size_t READ_VERSION = 19;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            return;  // not readable as a file: the open reports why
        }
        char header[READ_VERSION + 1] = {};
        in.read(header, sizeof header);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) {
            return;  // empty: a new store
        }
        if (got < sizeof MAGIC || std::memcmp(header, MAGIC, sizeof MAGIC) != 0) {
            throw NotAStore{"it is not a SQLite database"};
        }
        auto known = [](char version) { return version == 1 || version == 2; };
        if (got == sizeof header &&
            (!known(header[WRITE_VERSION]) || !known(header[READ_VERSION]))) {
            throw NotAStore{"it has an unknown SQLite format version"};
        }
    }

    // Whether the file holds the game's table (a new file holds nothing).
    bool Verify() {
        // The full check, not the quick one: only it sees a table whose keys
        // are out of order, and there an update misses the row it replaces,
        // so a saved value would come back stale. The table is small.
        const std::string check = RunForText("PRAGMA integrity_check");
        if (check != "ok") {
            throw NotAStore{"integrity check failed: " + check};
        }
        const int version = std::atoi(RunForText("PRAGMA user_version").c_str());
        if (version > FORMAT_VERSION) {
            throw NewerFormat("The saved data file " + file.string() +
                              " was written by a newer version of the game (format " +
                              std::to_string(version) + "; this version reads up to " +
                              std::to_string(FORMAT_VERSION) +
                              "); it is left as it is. Use that version to play it");
        }
        if (version < 0) {
            throw NotAStore{"it has an unknown format version " + std::to_string(version)};
        }
        // Tables and indexes beside the game's own (as a newer version may
        // add) are left alone; only the game's table has to be intact.
        const std::string objects = RunForText("SELECT count(*) FROM sqlite_schema");
        if (objects == "0") {
            return false;  // a new file
        }
        if (RunForText("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'kv'") !=
            "1") {
            throw NotAStore{"it holds other data than the saved game"};
        }
        Statement columns = Prepare("SELECT name, type, pk FROM pragma_table_info('kv')");
        std::vector<std::tuple<std::string, std::string, int>> found;
        for (int code = sqlite3_step(columns.get()); code != SQLITE_DONE;
             code = sqlite3_step(columns.get())) {
            if (code != SQLITE_ROW) {
                Fail(code);
            }
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 1));
            found.emplace_back(name != nullptr ? name : "", type != nullptr ? type : "",
                               sqlite3_column_int(columns.get(), 2));
        }
        const std::vector<std::tuple<std::string, std::string, int>> expected = {{"key", "TEXT", 1},
                                                                                 {"value", "", 0}};
        if (found != expected) {
            throw NotAStore{"its table has the wrong columns"};
        }
        return true;
    }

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
        RunForText("PRAGMA synchronous=FULL");
        RunForText("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value) WITHOUT ROWID");
        if (std::atoi(RunForText("PRAGMA user_version").c_str()) < FORMAT_VERSION) {
            RunForText(("PRAGMA user_version = " + std::to_string(FORMAT_VERSION)).c_str());
        }
        begin = Prepare("BEGIN IMMEDIATE");
        commit = Prepare("COMMIT");
        rollback = Prepare("ROLLBACK");
        upsert = Prepare(
            "INSERT INTO kv(key, value) VALUES(?1, ?2) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        // Taking the write lock once proves now, not at the first save, that
        // the file and its directory can be written.
        Step(begin.get());
        Step(commit.get());
    }

    void Step(sqlite3_stmt* statement) {
        const int code = StepOnce(statement);
        if (code != SQLITE_DONE && code != SQLITE_ROW) {
            Fail(code);
        }
    }

    // One run of a kept statement, reset for the next; SQLite's result code.
    static int StepOnce(sqlite3_stmt* statement) {
        const int code = sqlite3_step(statement);
        sqlite3_reset(statement);
        return code;
    }

    int Upsert(const std::string& key, const Value& value) {
        Bind(key, value);
        const int code = StepOnce(upsert.get());
        sqlite3_clear_bindings(upsert.get());
        return code;
    }

    // A failed step may leave the transaction open, or SQLite may have ended it.
    void RollbackIfOpen() {
        if (sqlite3_get_autocommit(db.get()) == 0) {
            StepOnce(rollback.get());
        }
    }

    void Load() {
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
            std::string key(keyText != nullptr ? keyText : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 0)));
            const int type = sqlite3_column_type(rows.get(), 1);
            const sqlite3_int64 number = sqlite3_column_int64(rows.get(), 1);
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

    void Close() {
        upsert.reset();
        rollback.reset();
        commit.reset();
        begin.reset();
        db.reset();
    }

    void MoveAside(const std::string& reason) {
        Close();
        const std::filesystem::path target = DamagedName(file);
        std::error_code error;
        std::filesystem::rename(file, target, error);
        if (error) {
            throw std::runtime_error(
                "The saved data file " + file.string() +
                " is unreadable and cannot be moved aside: " + error.message());
        }
        for (const char* suffix : COMPANION_SUFFIXES) {
            const std::filesystem::path companion = WithSuffix(file, suffix);
            if (PathTaken(companion)) {
                std::filesystem::rename(companion, WithSuffix(target, suffix), error);
                if (error) {
                    throw std::runtime_error("Cannot move " + companion.string() +
                                             " aside: " + error.message());
                }
            }
        }
        console->Error("The saved data file " + file.string() + " cannot be read (" + reason +
                       "); it was moved to " + target.string() +
                       " and the game starts with no saved data");
    }

    // The reader leaves an empty log and a shared-memory index behind; a
    // file that is left as it is keeps no such trace of this version.
    void RemoveCompanionsOfTheReader(const std::vector<std::filesystem::path>& before) const {
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::filesystem::path companion = WithSuffix(file, suffix);
            std::error_code error;
            const bool empty = std::filesystem::file_size(companion, error) == 0;
            if (std::find(before.begin(), before.end(), companion) == before.end() &&
                (std::string(suffix) == "-shm" || empty)) {
                std::filesystem::remove(companion, error);
            }
        }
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
        std::vector<std::filesystem::path> companionsBefore;
        for (const char* suffix : COMPANION_SUFFIXES) {
            if (PathTaken(WithSuffix(file, suffix))) {
                companionsBefore.push_back(WithSuffix(file, suffix));
            }
        }
        try {
            // A writing connection would replay or delete a write-ahead log
            // on closing, changing the very file that has to be kept as it
            // is; so an existing file is first judged, and read, through a
            // reader.
            if (PathTaken(file)) {
                RequireRegularFile();
                CheckHeader();
                DiscardStrayJournal();
                OpenFile(true);
                if (Verify()) {
                    Load();
                    CheckContent();
                }
                Close();
            }
            OpenFile(false);
            Configure();
        } catch (const NotAStore& bad) {
            MoveAside(bad.reason);
            cache.clear();
            try {
                OpenFile(false);
                Verify();
                Configure();
            } catch (const NotAStore& again) {
                throw std::runtime_error("Cannot create a new saved data file " + file.string() +
                                         ": " + again.reason);
            }
        } catch (const NewerFormat&) {
            Close();
            RemoveCompanionsOfTheReader(companionsBefore);
            throw;
        } catch (...) {
            Close();
            throw;
        }
        SetLockWait(0);
    }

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
        if (pending.empty()) {
            return true;
        }
        if (!db) {
            pending.clear();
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
            if (code == SQLITE_DONE) {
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
        const std::string changes = std::to_string(pending.size()) + " changes";
        if (last) {
            if (!lossReported) {
                console->Error(start + "the " + changes + " not yet saved are lost");
                lossReported = true;
            }
        } else if (kind != failure || reason != failureReason) {
            console->Error(start + changes + " are kept, and saving is tried again");
        }
        failure = kind;
        failureReason = reason;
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

    int CachedInt(const std::string& key) const {
        const auto found = cache.find(key);
        const int* number = found == cache.end() ? nullptr : std::get_if<int>(&found->second);
        return number != nullptr ? *number : 0;
    }

    bool SetIfBelow(const std::string& key, int threshold,
                    const std::vector<std::pair<std::string, Value>>& values) {
        if (!db) {
            if (CachedInt(key) >= threshold) {
                return false;
            }
            for (const auto& [name, value] : values) {
                Set(name, value);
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
                    if (pending.contains(name)) {
                        continue;
                    }
                    if (std::optional<Value> kept = StoredValue(name)) {
                        cache[name] = std::move(*kept);
                    }
                }
                StepOnce(rollback.get());
                return false;
            }
            for (const auto& [name, value] : values) {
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
            for (const auto& [name, value] : values) {
                Set(name, value);
            }
            Commit(false);
            return true;
        }
        for (const auto& [name, value] : values) {
            pending.erase(name);
        }
        ++commits;
        return true;
    }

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
                             ContentCheck check)
    : impl_(std::make_unique<Impl>()) {
    impl_->file = file;
    impl_->console = &console;
    impl_->check = std::move(check);
    impl_->owner = this;
    impl_->Open();
}

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}

KeyValueStore::~KeyValueStore() {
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
    return !impl_->pending.empty();
}

KeyValueStore::SaveFailure KeyValueStore::LastSaveFailure() const {
    return impl_->failure;
}

void KeyValueStore::RetryFailedFlush(double now) {
    Impl& impl = *impl_;
    if (impl.failure == SaveFailure::None || impl.pending.empty() || impl.groupDepth > 0) {
        return;
    }
    if (!impl.retryScheduled) {
        impl.retryScheduled = true;
        impl.nextRetry = now + RETRY_INTERVAL;
        return;
    }
    if (now >= impl.nextRetry) {
        impl.retryScheduled = false;
        impl.Commit(false);
    }
}

bool KeyValueStore::FlushBeforeExit() {
    impl_->SetLockWait(EXIT_BUSY_TIMEOUT_MS);
    const bool saved = impl_->Commit(true);
    impl_->SetLockWait(0);
    return saved;
}

KeyValueStore::WriteGroup::WriteGroup(KeyValueStore& store) : store_(store) {
    ++store_.impl_->groupDepth;
}

KeyValueStore::WriteGroup::~WriteGroup() {
    Impl& impl = *store_.impl_;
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
