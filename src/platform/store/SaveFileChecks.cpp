/*
 * Decides whether the file at the saved data path is the game's own SQLite database, and clears up
 * around it when it is not or when it must be left as it is. The kind, header and journal checks
 * look at plain files without a connection, while VerifyLayout questions one that SQLite has
 * already opened. Verdicts travel as exceptions. No state is shared; WithSuffix and PathTaken tie
 * the functions together by treating a file and its companions as one set.
 * RemoveCompanionsOfTheReader depends on a list taken before the reader opened the file, which
 * CompanionsPresent can supply.
 */
#include "platform/store/SaveFileChecks.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include "platform/base/Console.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SqliteStatement.h"

namespace pz::store {

namespace {

constexpr const char* kJournalSuffix = "-journal";
// What every rollback journal SQLite writes begins with.
constexpr unsigned char kJournalMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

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

// Local time in 15 characters: eight for the date, a dash and six for the time, so the buffer has
// room to spare.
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
    // The first try carries no number and later ones end in ".1", ".2" and so on, so two files
    // moved aside within the same second still get different names.
    for (int counter = 0;; ++counter) {
        std::filesystem::path candidate =
            counter == 0 ? base : base + "." + std::to_string(counter);
        bool taken = PathTaken(candidate);
        for (const char* suffix : kCompanionSuffixes) {
            taken = taken || PathTaken(WithSuffix(candidate, suffix));
        }
        if (!taken) {
            return candidate;
        }
    }
}

}  // namespace

std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

// symlink_status looks at a link itself, so a dangling link counts as taken. So does a path whose
// status cannot be read, because only a clear not_found gives false; a caller looking for a free
// name thus avoids what it cannot see.
bool PathTaken(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

std::vector<std::filesystem::path> CompanionsPresent(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> present;
    for (const char* suffix : kCompanionSuffixes) {
        if (PathTaken(WithSuffix(file, suffix))) {
            present.push_back(WithSuffix(file, suffix));
        }
    }
    return present;
}

void RequireRegularFile(const std::filesystem::path& file) {
    std::error_code error;
    // status follows links, so the kind tested is that of the file a link leads to. A missing file
    // sets the error and passes as well.
    const std::filesystem::file_type type = std::filesystem::status(file, error).type();
    if (error || type == std::filesystem::file_type::regular) {
        return;  // not even its kind can be seen: the open reports why
    }
    throw std::runtime_error("The saved data file " + file.string() + " is " + KindOf(type) +
                             ", not a regular file");
}

void DiscardStrayJournal(const std::filesystem::path& file, Console& console) {
    const std::filesystem::path journal = WithSuffix(file, kJournalSuffix);
    std::error_code error;
    // Here the link itself is examined, so a journal path that is a symbolic link is left alone,
    // as is a missing one.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(journal, error))) {
        return;
    }
    unsigned char head[sizeof kJournalMagic] = {};
    {
        std::ifstream in(journal, std::ios::binary);
        in.read(reinterpret_cast<char*>(head), sizeof head);
        // The count is tested first because a journal shorter than eight bytes cannot hold the
        // whole magic. An empty journal, or one whose first bytes were zeroed, therefore goes on
        // to be removed. The enclosing braces close the stream before that happens.
        if (in.gcount() == sizeof head && std::memcmp(head, kJournalMagic, sizeof head) == 0) {
            return;
        }
    }
    std::filesystem::remove(journal, error);
    if (!error) {
        console.Warning("Removed " + journal.string() +
                        ", a leftover rollback journal that holds no transaction");
    }
}

void CheckHeader(const std::filesystem::path& file) {
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
    constexpr std::size_t kWriteVersion = 18;
    constexpr std::size_t kReadVersion = 19;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return;  // not readable as a file: the open reports why
    }
    // Twenty bytes, just enough to reach the read version at offset 19.
    char header[kReadVersion + 1] = {};
    in.read(header, sizeof header);
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) {
        return;  // empty: a new store
    }
    // A file of 1 to 15 bytes fails on its length alone; a longer one must match all 16 bytes, the
    // closing NUL included.
    if (got < sizeof kMagic || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        throw NotAStore{"it is not a SQLite database"};
    }
    auto known = [](char version) { return version == 1 || version == 2; };
    // Both versions are tested only when all 20 bytes arrived; a file cut off after 16 to 19 bytes
    // passes this function.
    if (got == sizeof header && (!known(header[kWriteVersion]) || !known(header[kReadVersion]))) {
        throw NotAStore{"it has an unknown SQLite format version"};
    }
}

// The order of the checks matters. Integrity comes first, since answers drawn from a damaged file
// mean little. The version comes before the look at the tables, so that a newer layout is reported
// as NewerFormat and not as somebody else's data.
bool VerifyLayout(sqlite3* db, const std::filesystem::path& file) {
    constexpr int kFormatVersion = KeyValueStore::kFormatVersion;  // this build reads up to it
    // The full check, not the quick one: only it sees a table whose keys
    // are out of order, and there an update misses the row it replaces,
    // so a saved value would come back stale. The table is small.
    const std::string check = RunForText(db, file, "PRAGMA integrity_check");
    if (check != "ok") {
        throw NotAStore{"integrity check failed: " + check};
    }
    // SQLite reports 0 for a database in which user_version was never set, so 0 passes like any
    // other number up to kFormatVersion.
    const int version = std::atoi(RunForText(db, file, "PRAGMA user_version").c_str());
    if (version > kFormatVersion) {
        throw KeyValueStore::NewerFormat("The saved data file " + file.string() +
                                         " was written by a newer version of the game (format " +
                                         std::to_string(version) + "; this version reads up to " +
                                         std::to_string(kFormatVersion) +
                                         "); it is left as it is. Use that version to play it");
    }
    if (version < 0) {
        throw NotAStore{"it has an unknown format version " + std::to_string(version)};
    }
    // Tables and indexes beside the game's own (as a newer version may
    // add) are left alone; only the game's table has to be intact.
    const std::string objects = RunForText(db, file, "SELECT count(*) FROM sqlite_schema");
    if (objects == "0") {
        return false;  // a new file
    }
    // The type is part of the condition, so a view or an index called kv does not count as the
    // game's table.
    if (RunForText(db, file,
                   "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'kv'") !=
        "1") {
        throw NotAStore{"it holds other data than the saved game"};
    }
    Statement columns = Prepare(db, file, "SELECT name, type, pk FROM pragma_table_info('kv')");
    // The comparison below covers names, declared types, key membership, order and number of
    // columns in one go. The last field is the column's place in the primary key: 1 for key, 0 for
    // value, which is outside it. The empty type of value stands for a column declared without
    // one.
    std::vector<std::tuple<std::string, std::string, int>> found;
    for (int code = sqlite3_step(columns.get()); code != SQLITE_DONE;
         code = sqlite3_step(columns.get())) {
        if (code != SQLITE_ROW) {
            Fail(db, file, code);
        }
        // SQL NULL comes back as a null pointer, from which no std::string may be built. The text
        // is copied into the tuple because the next step invalidates the pointers.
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

void MoveAside(const std::filesystem::path& file, const std::string& reason, Console& console) {
    const std::filesystem::path target = DamagedName(file);
    std::error_code error;
    // The main file moves first: if that fails, the companions are still beside it and the set is
    // unbroken. They then take the target's name plus their own suffix, so SQLite would still find
    // them beside the moved database.
    std::filesystem::rename(file, target, error);
    if (error) {
        throw std::runtime_error("The saved data file " + file.string() +
                                 " is unreadable and cannot be moved aside: " + error.message());
    }
    for (const char* suffix : kCompanionSuffixes) {
        const std::filesystem::path companion = WithSuffix(file, suffix);
        if (PathTaken(companion)) {
            std::filesystem::rename(companion, WithSuffix(target, suffix), error);
            if (error) {
                throw std::runtime_error("Cannot move " + companion.string() +
                                         " aside: " + error.message());
            }
        }
    }
    console.Error("The saved data file " + file.string() + " cannot be read (" + reason +
                  "); it was moved to " + target.string() +
                  " and the game starts with no saved data");
}

void RemoveCompanionsOfTheReader(const std::filesystem::path& file,
                                 const std::vector<std::filesystem::path>& before) {
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path companion = WithSuffix(file, suffix);
        std::error_code error;
        // On failure file_size returns the largest possible value, so a log that is missing or
        // cannot be examined is not taken for empty.
        const bool empty = std::filesystem::file_size(companion, error) == 0;
        // Paths are compared as written, so `before` has to come from the same spelling of `file`.
        // A new log with bytes in it stays, as it may carry changes the database lacks; a new
        // index goes whatever its size, because SQLite can rebuild it from the log.
        if (std::find(before.begin(), before.end(), companion) == before.end() &&
            (std::string(suffix) == "-shm" || empty)) {
            std::filesystem::remove(companion, error);
        }
    }
}

}  // namespace pz::store
