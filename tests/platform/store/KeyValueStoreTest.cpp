/*
 * Checks a key-value store kept in an SQLite file from the outside: values go in through the
 * store, and what reached the disk is read back through a second connection, a reopened store or
 * the raw bytes. A fixture gives each test its own directory and a captured console, so messages
 * can be counted beside the data. The tests go from pending writes, flushes and groups to damaged
 * or refused files, children that die while writing, and ordered row tables. The store also
 * flushes in its destructor, so the scopes and resets around a store decide when its data is in
 * the file.
 */
#include "platform/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Console.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error, so a test that depends on the
// content has to check for emptiness itself.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the file or replaces its whole content. It does not create directories, which is why the
// tests make the parent directory first.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A second, independent connection: shows what is really in the file, not
// what the store's cache holds.
class RawDatabase {
  public:
    explicit RawDatabase(const fs::path& file) {
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // SQLite can hand out a handle even when opening fails, and that handle has to be
            // closed too; closing null does nothing.
            sqlite3_close(raw);
            throw std::runtime_error("cannot open " + file.string());
        }
        db_.reset(raw);
    }

    // Runs one or more statements separated by semicolons and turns a failure into an exception,
    // so a broken test setup cannot pass unnoticed.
    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // Copied before the text is freed, because the exception needs it afterwards.
            const std::string message = error != nullptr ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

    // Every row of the first two columns, rendered as "type:text".
    std::map<std::string, std::string> Rows(const char* sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_.get()));
        }
        // The statement has to be finalized before the connection closes, also when an exception
        // passes through: sqlite3_close refuses to close a connection that still has statements.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
        std::map<std::string, std::string> rows;
        while (sqlite3_step(statement.get()) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
            // The type is read before the text, since asking for text may convert the value and
            // the reported type is undefined after that.
            const int type = sqlite3_column_type(raw, 1);
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
            // An integer 5 becomes "int:5", the text 5 becomes "text:5", and other kinds get "?:",
            // as in "?:1.5". Rows whose keys read the same share one entry, and the last one read
            // stays.
            rows[key != nullptr ? key : ""] = std::string(type == SQLITE_INTEGER ? "int:"
                                                          : type == SQLITE_TEXT  ? "text:"
                                                                                 : "?:") +
                                              (text != nullptr ? text : "");
        }
        return rows;
    }

    std::map<std::string, std::string> Kv() { return Rows("SELECT key, value FROM kv"); }

    // Gives the first column of the row that sorts first, or an empty string without rows, so it
    // suits queries with one row. A SELECT of a single value adds a dummy second column, as in
    // "SELECT sql, 0", because Rows reads two.
    std::string Text(const char* sql) {
        const auto rows = Rows(sql);
        return rows.empty() ? std::string() : rows.begin()->first;
    }

  private:
    // Starts empty and is filled only after a successful open; a null handle is not passed to the
    // deleter.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_{nullptr, sqlite3_close};
};

fs::path UniqueTempDirectory(const char* prefix) {
    std::random_device random;
    // Parameterised tests have a '/' in their names.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id and a random number keep apart runs of the same test that happen at the same
    // time, and the test's name makes a leftover directory easy to trace.
    fs::path dir =
        fs::temp_directory_path() / (std::string(prefix) + "-" + name + "-" +
                                     std::to_string(getpid()) + "-" + std::to_string(random()));
    fs::create_directories(dir);
    return dir;
}

class KeyValueStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = UniqueTempDirectory("plazora-store");
        // Capture has to be on before the first store opens, because opening can itself report
        // errors and Errors() sees only captured lines.
        console_.SetEcho(false);
        console_.StartCapture();
    }
    void TearDown() override {
        // With an error code a failed removal does not throw, so cleaning up cannot turn a passed
        // test into a failed one.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // One level below the temporary directory, so every open also has to
    // create the parent directory.
    fs::path StoreFile() const { return dir_ / "saves" / "store.db"; }

    // Each call makes a separate store on the same file. In a statement such as
    // Open()->SetInt("a", 1) the store is a temporary: it is destroyed, and so flushed, at the
    // semicolon.
    std::unique_ptr<KeyValueStore> Open() {
        return std::make_unique<KeyValueStore>(StoreFile(), console_);
    }

    // Captured lines add up until ClearCaptured, so a count covers everything since then,
    // including what earlier stores in the same test reported.
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const Console::Line& line : console_.Captured()) {
            if (line.channel == ConsoleChannel::Error) {
                errors.push_back(line.text);
            }
        }
        return errors;
    }

    // The files the store moved aside, without their companions.
    std::vector<fs::path> MovedAside() const {
        std::vector<fs::path> moved;
        const std::string prefix = StoreFile().filename().string() + ".damaged-";
        // Needs the parent directory to exist, since the iterator throws otherwise; a store opened
        // before has created it.
        for (const auto& entry : fs::directory_iterator(StoreFile().parent_path())) {
            const std::string name = entry.path().filename().string();
            // One damaged database can bring its log and shared-memory file along. Counting those
            // would make one casualty look like several.
            const bool companion =
                name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
            if (name.starts_with(prefix) && !companion) {
                moved.push_back(entry.path());
            }
        }
        return moved;
    }

    fs::path dir_;
    Console console_;
};

TEST_F(KeyValueStoreTest, ReadsSeeWritesAtOnceAndKindsDoNotMix) {
    auto store = Open();
    EXPECT_FALSE(store->HasKey("a"));
    // A missing key reads as 0 or as empty text, and so does a key of the other kind; HasKey is
    // what tells a missing key from a stored zero or empty string.
    EXPECT_EQ(store->GetInt("a"), 0);
    EXPECT_EQ(store->GetString("a"), "");

    store->SetInt("a", 7);
    EXPECT_TRUE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a"), 7);
    EXPECT_EQ(store->GetString("a"), "");

    // A key holds one value: the text takes the place of the number, whose kind goes with it.
    store->SetString("a", "seven");
    EXPECT_EQ(store->GetInt("a"), 0);
    EXPECT_EQ(store->GetString("a"), "seven");

    store->SetString("empty", "");
    EXPECT_TRUE(store->HasKey("empty"));
    // All the reads above were answered although nothing had been flushed, so they came from
    // memory.
    EXPECT_EQ(store->CommitCount(), 0);
}

TEST_F(KeyValueStoreTest, ValuesSurviveReopeningWithTheirKinds) {
    // Each pair is something a careless store could mangle: the limits of int, text that looks
    // like a number, bytes above 127, SQL quoting inside a key, and the empty key. The text with a
    // NUL inside is built with its length, 3, because a string made from the plain literal would
    // end after "a".
    const std::vector<std::pair<std::string, KeyValueStore::Value>> values = {
        {"lowest", INT_MIN},
        {"highest", INT_MAX},
        {"Tile_0_0-blockType", -1},
        {"zero", 0},
        {"empty text", std::string()},
        {"digits stay text", std::string("42")},
        {"non-ASCII", std::string("Z\xC3\xBCrich \xE2\x98\x83")},
        {"embedded NUL", std::string("a\0b", 3)},
        {"it's '; DROP TABLE kv; --", std::string("quotes \" and '")},
        {"", std::string("the empty key")},
    };
    {
        auto store = Open();
        for (const auto& [key, value] : values) {
            if (const int* number = std::get_if<int>(&value)) {
                store->SetInt(key, *number);
            } else {
                store->SetString(key, std::get<std::string>(value));
            }
        }
        store->Flush();
    }
    // The first store is closed by now, so whatever this one finds was read from the file.
    auto store = Open();
    for (const auto& [key, value] : values) {
        SCOPED_TRACE("key \"" + key + "\"");
        ASSERT_TRUE(store->HasKey(key));
        // Compares the kind along with the content: the text "42" does not equal the number 42
        // here.
        EXPECT_EQ(store->Find(key), std::optional<KeyValueStore::Value>(value));
        if (const int* number = std::get_if<int>(&value)) {
            EXPECT_EQ(store->GetInt(key), *number);
            EXPECT_EQ(store->GetString(key), "");
        } else {
            EXPECT_EQ(store->GetString(key), std::get<std::string>(value));
            EXPECT_EQ(store->GetInt(key), 0);
        }
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(KeyValueStoreTest, FileIsAWalKeyValueTableWithNativeTypes) {
    {
        auto store = Open();
        store->SetInt("number", 5);
        store->SetString("text", "5");
    }
    RawDatabase raw(StoreFile());
    // WAL mode is recorded in the database file itself, so an unrelated connection sees it too.
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.Text("PRAGMA user_version"), std::to_string(KeyValueStore::kFormatVersion));
    // The statement is compared character by character, spacing included. The value column has no
    // declared type and therefore no affinity, so SQLite keeps 5 and "5" apart, as the rows below
    // show.
    EXPECT_EQ(raw.Text("SELECT sql, 0 FROM sqlite_schema"),
              "CREATE TABLE kv(key TEXT PRIMARY KEY, value) WITHOUT ROWID");
    const std::map<std::string, std::string> expected = {{"number", "int:5"}, {"text", "text:5"}};
    EXPECT_EQ(raw.Kv(), expected);
}

TEST_F(KeyValueStoreTest, FlushWritesAllPendingKeysInOneCommit) {
    auto store = Open();
    // Opened beside the live store and kept open, so the file can be looked at before and after
    // each flush.
    RawDatabase raw(StoreFile());
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    // Replaces a pending number by a text before either was written; only the later one may reach
    // the file.
    store->SetString("a", "one");
    EXPECT_TRUE(store->HasPendingWrites());
    EXPECT_TRUE(raw.Kv().empty()) << "nothing reaches the file before a flush";

    store->Flush();
    EXPECT_EQ(store->CommitCount(), 1);
    EXPECT_FALSE(store->HasPendingWrites());
    const std::map<std::string, std::string> expected = {{"a", "text:one"}, {"b", "int:2"}};
    EXPECT_EQ(raw.Kv(), expected);

    store->Flush();
    EXPECT_EQ(store->CommitCount(), 1) << "a flush with nothing pending commits nothing";
    store->SetInt("b", 2);
    store->Flush();
    EXPECT_EQ(store->CommitCount(), 2) << "rewriting the same value is still a write";
}

TEST_F(KeyValueStoreTest, DestructorFlushesPendingWrites) {
    Open()->SetInt("unflushed", 3);
    EXPECT_EQ(Open()->GetInt("unflushed"), 3);
}

TEST_F(KeyValueStoreTest, WriteGroupFoldsItsFlushesIntoOneCommit) {
    auto store = Open();
    RawDatabase raw(StoreFile());
    {
        KeyValueStore::WriteGroup group(*store);
        for (int i = 0; i < 33; ++i) {
            store->SetInt("key" + std::to_string(i), i);
            // Called on every turn on purpose: outside a group these would be 33 commits, inside
            // it they are put off until the group ends.
            store->Flush();
        }
        EXPECT_EQ(store->CommitCount(), 0);
        EXPECT_EQ(store->GetInt("key32"), 32) << "reads inside a group see its writes";
        // The other connection still sees an empty table, so the values read above exist only in
        // the store's memory.
        EXPECT_TRUE(raw.Kv().empty());
    }
    EXPECT_EQ(store->CommitCount(), 1);
    EXPECT_EQ(raw.Kv().size(), 33u);
}

TEST_F(KeyValueStoreTest, NestedGroupsCommitOnceAtTheEndOfTheOutermost) {
    auto store = Open();
    {
        KeyValueStore::WriteGroup outer(*store);
        store->SetInt("outer", 1);
        store->Flush();
        {
            KeyValueStore::WriteGroup inner(*store);
            store->SetInt("inner", 2);
            // This request has to outlast the inner group: it is not carried out at that group's
            // end, but is settled together with the outer one's.
            store->Flush();
        }
        EXPECT_EQ(store->CommitCount(), 0) << "the inner group's end is not a commit";
        EXPECT_TRUE(store->HasPendingWrites());
    }
    EXPECT_EQ(store->CommitCount(), 1);
    EXPECT_FALSE(store->HasPendingWrites());
}

TEST_F(KeyValueStoreTest, GroupWithoutAFlushLeavesItsWritesPending) {
    auto store = Open();
    {
        KeyValueStore::WriteGroup group(*store);
        store->SetInt("a", 1);
    }
    // A group's end commits only when a flush was asked for inside it. Here none was, so the write
    // waits for the explicit flush below.
    EXPECT_EQ(store->CommitCount(), 0);
    EXPECT_TRUE(store->HasPendingWrites());
    store->Flush();
    EXPECT_EQ(store->CommitCount(), 1);
}

TEST_F(KeyValueStoreTest, FailedFlushKeepsWritesPendingAndSaysSo) {
    auto store = Open();
    RawDatabase other(StoreFile());
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take it only at the first write
    // and the flush would get through.
    other.Exec("BEGIN IMMEDIATE");  // another instance holding the write lock
    store->SetInt("a", 1);
    store->Flush();
    EXPECT_EQ(store->CommitCount(), 0);
    EXPECT_TRUE(store->HasPendingWrites());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find(StoreFile().string()), std::string::npos) << Errors()[0];
    // The failed flush does not take the value back: reads still give the new one.
    EXPECT_EQ(store->GetInt("a"), 1);

    other.Exec("ROLLBACK");
    store->Flush();
    EXPECT_EQ(store->CommitCount(), 1);
    const std::map<std::string, std::string> expected = {{"a", "int:1"}};
    // The connection that held the lock can read the row now, so the second flush wrote what the
    // first one had to keep.
    EXPECT_EQ(other.Kv(), expected);
}

// During play a flush must never wait for another program's lock: the frame
// it runs in would freeze. The changes wait in memory for a later attempt.
TEST_F(KeyValueStoreTest, FlushUnderALockDoesNotWaitAndIsRetriedOnTheGameClock) {
    auto store = Open();
    RawDatabase other(StoreFile());
    other.Exec("BEGIN IMMEDIATE");
    store->SetInt("a", 1);
    const auto start = std::chrono::steady_clock::now();
    store->Flush();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lock is released further down by this same thread, so a flush that waited would sit out
    // its whole timeout. The limit is about three frames, which leaves a busy machine some slack.
    EXPECT_LT(seconds, 0.05) << "a 60 Hz frame has 0.017 s";
    EXPECT_EQ(store->LastSaveFailure(), KeyValueStore::SaveFailure::InUse);

    // Retries come every kRetryInterval seconds of game time; a fault that
    // lasts is reported once, not at every attempt.
    const double interval = KeyValueStore::kRetryInterval;
    // Plays game time in quarter seconds from 0 up to, but not including, three intervals, with
    // the lock held throughout.
    for (double now = 0.0; now < 3 * interval; now += 0.25) {
        store->RetryFailedFlush(now);
    }
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_EQ(store->CommitCount(), 0);

    // The lock is free from here on, but a retry still waits for its turn: the call at three
    // intervals comes too early, the one at four is late enough.
    other.Exec("ROLLBACK");
    store->RetryFailedFlush(3 * interval);
    EXPECT_EQ(store->CommitCount(), 0) << "not yet due";
    store->RetryFailedFlush(4 * interval);
    EXPECT_EQ(store->CommitCount(), 1);
    EXPECT_FALSE(store->HasPendingWrites());
    EXPECT_EQ(store->LastSaveFailure(), KeyValueStore::SaveFailure::None);
    EXPECT_EQ(other.Kv().at("a"), "int:1");
    EXPECT_EQ(Errors().size(), 1u);
}

// The last attempt has no next one: it says once that the changes are lost
// and never promises another attempt, however often the store is flushed.
TEST_F(KeyValueStoreTest, LastFlushBeforeExitThatFailsSaysOnceThatTheChangesAreLost) {
    {
        auto store = Open();
        RawDatabase other(StoreFile());
        other.Exec("BEGIN IMMEDIATE");
        store->SetInt("a", 1);
        store->Flush();
        EXPECT_FALSE(store->FlushBeforeExit());
        EXPECT_TRUE(store->HasPendingWrites());
        // Reset by hand while the other connection still holds the lock. At the end of the scope
        // that connection would go first, being declared later, and release the lock, so the
        // destructor's flush would succeed.
        store.reset();  // the destructor's own flush fails too
    }
    const std::vector<std::string> errors = Errors();
    // One line comes from Flush and one from FlushBeforeExit; the destructor's failure must not
    // add a third.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("tried again"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("lost"), std::string::npos) << errors[1];
    for (const std::string& error : errors) {
        EXPECT_EQ(error.find("next attempt"), std::string::npos) << error;
    }
    console_.ClearCaptured();
    auto store = Open();
    // The store that lost the change left nothing of it in the file, so the loss that was reported
    // is real.
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_TRUE(store->FlushBeforeExit()) << "nothing pending is nothing lost";
}

// A full disk: a small memory file system, mounted in a mount namespace of a
// child process so that it vanishes with the child. Told apart from a lock,
// so that the player can be told what to do, and over once there is room.
TEST_F(KeyValueStoreTest, FullDiskIsToldApartFromALockAndEndsWithRoomAgain) {
    const fs::path small = dir_ / "small";
    fs::create_directories(small);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child answers through its exit code: 0 for success, 1 for a failed check and 77 when the
    // file system could not be set up. It leaves with _exit so that it does not return into the
    // test framework, whose TearDown would delete the parent's directory.
    if (child == 0) {
        // The order matters: a new mount namespace first, then all mounts made private, and only
        // then the mount. With shared mounts the new file system would also appear outside the
        // child.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0) {
            _exit(77);
        }
        Console quiet;
        quiet.SetEcho(false);
        // Results are gathered in a flag because a failed expectation in the child would not reach
        // the parent's test result.
        bool ok = true;
        {
            KeyValueStore store(small / "store.db", quiet);
            store.SetInt("small", 1);
            store.Flush();
            // One mebibyte of text is four times the 256 KiB of the whole file system, so this
            // flush cannot fit whatever SQLite itself takes up.
            store.SetString("big", std::string(1024 * 1024, 'x'));
            store.Flush();
            ok = store.LastSaveFailure() == KeyValueStore::SaveFailure::DiskFull &&
                 store.HasPendingWrites();
            // Room again: the kept change is written and the fault is over.
            store.SetString("big", "fits");
            store.Flush();
            ok = ok && store.LastSaveFailure() == KeyValueStore::SaveFailure::None;
        }
        // Opened after the first store has closed, so both the early value and the one written
        // after the fault are read from the file.
        KeyValueStore again(small / "store.db", quiet);
        ok = ok && again.GetInt("small") == 1 && again.GetString("big") == "fits";
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Asked before the exit code is read, which means something only when the child ended by
    // itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "a memory file system cannot be mounted here (needs root)";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(KeyValueStoreTest, InMemoryStoreKeepsValuesAndCountsItsFlushes) {
    KeyValueStore store;
    EXPECT_TRUE(store.File().empty());
    store.SetString("a", "x");
    EXPECT_EQ(store.GetString("a"), "x");
    store.Flush();
    store.Flush();
    // The second flush had nothing pending and so does not count, the same rule as for a store
    // with a file.
    EXPECT_EQ(store.CommitCount(), 1);
}

TEST_F(KeyValueStoreTest, EmptyFileIsANewStore) {
    fs::create_directories(StoreFile().parent_path());
    WriteBytes(StoreFile(), "");
    {
        auto store = Open();
        EXPECT_FALSE(store->HasKey("a"));
        store->SetInt("a", 1);
    }
    EXPECT_TRUE(Errors().empty());
    // To SQLite a file of zero bytes is an empty database, so there is nothing to report or to
    // move aside.
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_EQ(Open()->GetInt("a"), 1);
}

// Values of a kind the game never writes (put there by hand or by another
// tool) are reported, not guessed at, and stay in the file untouched.
TEST_F(KeyValueStoreTest, ValuesOfAnUnknownKindAreReportedAndKept) {
    fs::create_directories(StoreFile().parent_path());
    // The connection is a temporary and closes at the end of the statement, before the store opens
    // the file. 4294967296 is 2 to the power 32: a valid SQLite integer, but too wide for an int.
    // The text key 'shadowed' and the blob key of the same letters are two different keys to
    // SQLite, so both rows fit under the primary key.
    RawDatabase(StoreFile())
        .Exec(
            "CREATE TABLE kv(key TEXT PRIMARY KEY, value) WITHOUT ROWID; "
            "INSERT INTO kv VALUES('real', 1.5), ('blob', x'00ff'), ('wide', 4294967296), "
            "('fine', 3), ('shadowed', 5), (CAST('shadowed' AS BLOB), 9)");
    {
        auto store = Open();
        EXPECT_EQ(store->GetInt("fine"), 3);
        // Found by fuzzing: a key that is not text, read after the text key
        // it spells, hid that key's value.
        EXPECT_EQ(store->GetInt("shadowed"), 5);
        for (const char* key : {"real", "blob", "wide"}) {
            EXPECT_FALSE(store->HasKey(key)) << key;
        }
        // Makes the store write to the file, so the checks below also show that a commit leaves
        // the unknown rows alone.
        store->SetInt("fine", 4);
    }
    int warnings = 0;
    for (const Console::Line& line : console_.Captured()) {
        warnings += line.channel == ConsoleChannel::Warning ? 1 : 0;
    }
    // The real, the blob, the too wide number and the key that is not text make four.
    EXPECT_EQ(warnings, 4);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(MovedAside().empty());
    const auto rows = RawDatabase(StoreFile()).Kv();
    EXPECT_EQ(rows.at("fine"), "int:4");
    EXPECT_EQ(rows.at("real"), "?:1.5");
    EXPECT_EQ(rows.at("wide"), "int:4294967296");
    // Only its presence is checked: the blob starts with a zero byte, so its text ends before the
    // first character.
    EXPECT_EQ(rows.count("blob"), 1u);
}

// How each kind of bad file is made; all of them leave a file at StoreFile().
struct BadFileCase {
    const char* name;
    // Gets the path of the store. The directory exists already, as the test creates it before the
    // call.
    std::function<void(const fs::path&)> make;
};

// Test names and failure messages show the case, not its bytes.
void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

// 300 values of 100 bytes are about 30 kB, enough for several database pages, so a cut or a patch
// meets real content. The store is closed on return, which lets callers edit the file's bytes. The
// test later asks for "key0" to make sure that none of these values came through.
void MakeRealStore(const fs::path& file) {
    Console quiet;
    quiet.SetEcho(false);
    KeyValueStore store(file, quiet);
    for (int i = 0; i < 300; ++i) {
        store.SetString("key" + std::to_string(i), std::string(100, 'v'));
    }
}

// A store whose table is out of key order: the first key renamed in place
// so that it sorts last. Only a full integrity check sees it.
void MakeStoreWithKeysOutOfOrder(const fs::path& file) {
    {
        Console quiet;
        quiet.SetEcho(false);
        KeyValueStore store(file, quiet);
        store.SetInt("alpha", 1);
        store.SetInt("omega", 2);
    }
    // Read only after the store has closed: the last connection to close moves the log into the
    // main file, and only then is the key found there.
    std::string bytes = ReadBytes(file);
    const std::size_t at = bytes.find("alpha");
    // The patch is sound only when the key stands in one place; with several copies it could hit
    // another one and make a different kind of damage.
    if (at == std::string::npos || bytes.find("alpha", at + 1) != std::string::npos) {
        throw std::runtime_error("expected the key once in the file");
    }
    // The new key is just as long, so no offset or length in the page changes. "zzzzz" now stands
    // before "omega", although it sorts after it.
    bytes.replace(at, 5, "zzzzz");
    WriteBytes(file, bytes);
}

// A real store with bytes of its header changed, as found by fuzzing.
void MakeRealStoreWithHeader(const fs::path& file,
                             std::initializer_list<std::pair<std::size_t, char>> changes) {
    MakeRealStore(file);
    std::string bytes = ReadBytes(file);
    for (const auto& [offset, value] : changes) {
        bytes[offset] = value;
    }
    WriteBytes(file, bytes);
}

const BadFileCase BAD_FILES[] = {
    {"GarbageBytes",
     [](const fs::path& file) {
         // The fixed seed gives the same 5000 bytes in every run, so a failure can be repeated.
         std::mt19937 random(7);
         std::string bytes(5000, '\0');
         for (char& c : bytes) {
             c = static_cast<char>(random());
         }
         WriteBytes(file, bytes);
     }},
    {"TextFile", [](const fs::path& file) { WriteBytes(file, "Sound=1\nIsGameSaved=0\n"); }},
    {"TruncatedDatabase",
     [](const fs::path& file) {
         MakeRealStore(file);
         fs::resize_file(file, fs::file_size(file) / 2);
     }},
    {"TruncatedInsideTheFirstPage",
     [](const fs::path& file) {
         MakeRealStore(file);
         // Keeps SQLite's 100-byte file header intact but cuts the first page short, unlike the
         // case above, which loses the later half of the file.
         fs::resize_file(file, 1500);
     }},
    {"OtherSchema",
     [](const fs::path& file) {
         RawDatabase(file).Exec(
             "CREATE TABLE scores(name TEXT, points INTEGER); "
             "INSERT INTO scores VALUES('someone', 12)");
     }},
    {"KvTableWithOtherColumns",
     [](const fs::path& file) {
         // The table has the right name and even columns called key and value, so looking for the
         // name alone would accept it.
         RawDatabase(file).Exec("CREATE TABLE kv(id INTEGER PRIMARY KEY, key TEXT, value)");
     }},
    {"OtherTablesWithoutTheGameTable",
     [](const fs::path& file) {
         // A healthy database, but without the kv table; it is treated as a foreign file, not as a
         // new store to be filled in.
         RawDatabase(file).Exec("CREATE TABLE extra(x); CREATE INDEX extra_x ON extra(x)");
     }},
    // SQLite refuses a schema format above 4 with a plain error code, not a
    // corruption code.
    {"UnsupportedSchemaFormat",
     [](const fs::path& file) {
         // SQLite keeps the schema format as a four-byte big-endian number at offset 44, so byte
         // 47 is its lowest byte and 5 is the first value above the limit.
         MakeRealStoreWithHeader(file, {{47, 5}});
     }},
    // SQLite opens a file with a write version above 2 read-only, which
    // must not pass for an unwritable disk.
    {"UnknownWriteVersion",
     [](const fs::path& file) {
         // Bytes 18 and 19 of the header are the write and the read version. 32 is beyond the
         // known write versions, while 1 keeps the file readable.
         MakeRealStoreWithHeader(file, {{18, 32}, {19, 1}});
     }},
    // Found by fuzzing: the quick check passed such a file, and a saved
    // value came back stale.
    {"KeysOutOfOrder", MakeStoreWithKeysOutOfOrder},
};

class KeyValueStoreBadFileTest : public KeyValueStoreTest,
                                 public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(KeyValueStoreBadFileTest, IsMovedAsideReportedOnceAndReplacedByAnEmptyStore) {
    fs::create_directories(StoreFile().parent_path());
    GetParam().make(StoreFile());
    // Taken before the store touches the file, so that the copy moved aside can be compared byte
    // by byte.
    const std::string badBytes = ReadBytes(StoreFile());

    {
        auto store = Open();
        EXPECT_FALSE(store->HasKey("key0"));
        store->SetInt("fresh", 1);
    }

    const std::vector<fs::path> moved = MovedAside();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].parent_path(), StoreFile().parent_path());
    EXPECT_EQ(ReadBytes(moved[0]), badBytes) << "the bad file is kept as it was";

    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(StoreFile().string()), std::string::npos) << errors[0];
    // The message has to name both the old place and the new one, so that the player can find the
    // file that was set aside.
    EXPECT_NE(errors[0].find(moved[0].string()), std::string::npos) << errors[0];

    console_.ClearCaptured();
    EXPECT_EQ(Open()->GetInt("fresh"), 1) << "the new file at the old place is a working store";
    EXPECT_TRUE(Errors().empty());
    // Still one: opening the replacement did not set it aside in its turn.
    EXPECT_EQ(MovedAside().size(), 1u);
}

// The case's name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(BadFiles, KeyValueStoreBadFileTest, ::testing::ValuesIn(BAD_FILES),
                         [](const auto& info) { return std::string(info.param.name); });

// What a newer version may add beside the game's table, and a journal that
// SQLite itself would throw away: none of them makes a save unreadable.
struct KeptFileCase {
    const char* name;
    // Gets the path of a store that already holds a value and is closed, and alters that file or
    // puts something beside it.
    std::function<void(const fs::path&)> change;
    const char* objects;  // what the file holds afterwards, by name
};

void PrintTo(const KeptFileCase& c, std::ostream* os) {
    *os << c.name;
}

const KeptFileCase KEPT_FILES[] = {
    {"ExtraTable",
     [](const fs::path& file) {
         RawDatabase(file).Exec("CREATE TABLE extra(x); INSERT INTO extra VALUES(1)");
     },
     "kv,extra"},
    {"ExtraIndexOnTheGameTable",
     [](const fs::path& file) { RawDatabase(file).Exec("CREATE INDEX kv_value ON kv(value)"); },
     "kv,kv_value"},
    {"ExtraView",
     [](const fs::path& file) {
         RawDatabase(file).Exec("CREATE VIEW numbers AS SELECT * FROM kv");
     },
     "kv,numbers"},
    {"GarbageJournal",
     [](const fs::path& file) { WriteBytes(file.string() + "-journal", "not a journal at all"); },
     "kv"},
    {"JournalOfZeros",
     [](const fs::path& file) { WriteBytes(file.string() + "-journal", std::string(512, '\0')); },
     "kv"},
};

class KeyValueStoreKeptFileTest : public KeyValueStoreTest,
                                  public ::testing::WithParamInterface<KeptFileCase> {};

TEST_P(KeyValueStoreKeptFileTest, OpensWithItsValuesAndNothingMovedAside) {
    Open()->SetInt("kept", 7);
    GetParam().change(StoreFile());
    {
        auto store = Open();
        EXPECT_EQ(store->GetInt("kept"), 7);
        store->SetInt("written", 8);
        // The destructor would flush as well, but says nothing about the outcome; this call shows
        // that the altered file can still be written.
        EXPECT_TRUE(store->FlushBeforeExit());
    }
    // The text after << is evaluated only when the check fails, so the first element is not
    // touched when the list is empty.
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_EQ(Open()->GetInt("written"), 8);
    // (Only now: a writing connection of the test's own would discard the
    // journal before the store sees it.)
    EXPECT_EQ(RawDatabase(StoreFile()).Text("SELECT group_concat(name), 0 FROM sqlite_schema"),
              GetParam().objects)
        << "what was added beside the game's table is still there";
}

INSTANTIATE_TEST_SUITE_P(KeptFiles, KeyValueStoreKeptFileTest, ::testing::ValuesIn(KEPT_FILES),
                         [](const auto& info) { return std::string(info.param.name); });

// A file of a newer layout is left exactly as it is, for that version.
TEST_F(KeyValueStoreTest, NewerFormatIsRefusedAndLeftUntouched) {
    Open()->SetInt("kept", 7);
    RawDatabase(StoreFile())
        .Exec(
            ("PRAGMA user_version = " + std::to_string(KeyValueStore::kFormatVersion + 1)).c_str());
    const std::string bytes = ReadBytes(StoreFile());
    // Written out instead of using EXPECT_THROW, because the message of the exception is examined
    // too.
    try {
        Open();
        FAIL() << "a newer file was opened";
    } catch (const KeyValueStore::NewerFormat& error) {
        EXPECT_NE(std::string(error.what()).find(StoreFile().string()), std::string::npos)
            << error.what();
    }
    // Compared with the bytes taken after the version change, so even a harmless rewrite of the
    // header would show.
    EXPECT_EQ(ReadBytes(StoreFile()), bytes);
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_TRUE(Errors().empty());
}

// Values SQLite reads fine can still be no saved game: the caller's check
// refuses them and the file goes aside like any damaged one.
TEST_F(KeyValueStoreTest, FileTheContentCheckRefusesIsMovedAside) {
    Open()->SetInt("bad", 1);
    // Returns a reason to refuse the store, which then appears in the error message, or nullopt to
    // accept it.
    const auto check = [](const KeyValueStore& store) -> std::optional<std::string> {
        if (store.GetInt("bad") == 1) {
            return "it is bad";
        }
        return std::nullopt;
    };
    {
        KeyValueStore store(StoreFile(), console_, check);
        EXPECT_FALSE(store.HasKey("bad"));
    }
    ASSERT_EQ(MovedAside().size(), 1u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("it is bad"), std::string::npos) << Errors()[0];
    // In the replacement store "bad" is missing and reads as 0, so the same check accepts it and
    // no second file is set aside.
    EXPECT_EQ(KeyValueStore(StoreFile(), console_, check).Keys(), std::vector<std::string>());
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(KeyValueStoreTest, CompanionFilesMoveWithTheDamagedFileUntouched) {
    fs::create_directories(StoreFile().parent_path());
    WriteBytes(StoreFile(), "not a database at all, but long enough to be read as one");
    const fs::path wal = StoreFile().string() + "-wal";
    const fs::path shm = StoreFile().string() + "-shm";
    WriteBytes(wal, "log");
    WriteBytes(shm, "shared");

    // Opened only for what it does to the files; the store is closed again at the end of the
    // statement.
    Open();

    const std::vector<fs::path> moved = MovedAside();
    ASSERT_EQ(moved.size(), 1u);
    // The companions carry the full new name plus their ending, as SQLite expects of files that
    // belong together.
    EXPECT_EQ(ReadBytes(moved[0].string() + "-wal"), "log");
    EXPECT_EQ(ReadBytes(moved[0].string() + "-shm"), "shared");
    EXPECT_FALSE(fs::exists(wal)) << "the new store must not inherit the old log";
}

// Another program's database, left with its latest data still in the
// write-ahead log: judging it must neither replay nor drop that log.
TEST_F(KeyValueStoreTest, ForeignDatabaseKeepsItsUnfinishedLog) {
    fs::create_directories(StoreFile().parent_path());
    const fs::path original = dir_ / "foreign.db";
    {
        // The scope has to last until both files are copied: when the last connection closes,
        // SQLite moves the log into the main file and removes it.
        RawDatabase foreign(original);
        foreign.Exec(
            "PRAGMA journal_mode=WAL; CREATE TABLE scores(name, points); "
            "INSERT INTO scores VALUES('a', 1), ('b', 2)");
        // Copied while still open, as a crash would leave it.
        fs::copy_file(original, StoreFile());
        fs::copy_file(original.string() + "-wal", StoreFile().string() + "-wal");
    }
    const std::string mainBytes = ReadBytes(StoreFile());
    const std::string walBytes = ReadBytes(StoreFile().string() + "-wal");
    // Guards the setup: with an empty log the comparison below would prove nothing.
    ASSERT_FALSE(walBytes.empty());

    Open();

    const std::vector<fs::path> moved = MovedAside();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadBytes(moved[0]), mainBytes);
    EXPECT_EQ(ReadBytes(moved[0].string() + "-wal"), walBytes);
    const std::map<std::string, std::string> rows = {{"a", "int:1"}, {"b", "int:2"}};
    // Comes after the byte comparisons because opening the moved pair makes SQLite work on the log
    // and may change the files. Finding both rows shows that log and database still fit together.
    EXPECT_EQ(RawDatabase(moved[0]).Rows("SELECT name, points FROM scores"), rows);
}

TEST_F(KeyValueStoreTest, EarlierDamagedFilesAreNeverOverwritten) {
    fs::create_directories(StoreFile().parent_path());
    // Take the names of this second and the next few, as an earlier
    // casualty of the same moment would.
    std::vector<fs::path> earlier;
    const std::time_t now = std::time(nullptr);
    // Five seconds in a row are taken, because the clock may move on before the store picks its
    // name.
    for (int second = 0; second < 5; ++second) {
        const std::time_t at = now + second;
        std::tm local{};
        localtime_r(&at, &local);
        // The pattern gives 8 digits, a dash and 6 digits, 15 characters in all, so the terminator
        // fits easily.
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        earlier.push_back(StoreFile().string() + ".damaged-" + stamp);
        WriteBytes(earlier.back(), "earlier " + std::to_string(second));
    }
    // The second round also has to avoid the name that the first one settled on moments before.
    for (int round = 0; round < 2; ++round) {
        WriteBytes(StoreFile(), "damaged " + std::to_string(round));
        Open();
    }

    const std::vector<fs::path> moved = MovedAside();
    // The prepared files carry the same prefix and are counted as well: five of them plus one from
    // each round make seven.
    ASSERT_EQ(moved.size(), earlier.size() + 2);
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        EXPECT_EQ(ReadBytes(earlier[i]), "earlier " + std::to_string(i));
    }
    std::vector<std::string> contents;
    for (const fs::path& file : moved) {
        contents.push_back(ReadBytes(file));
    }
    // The names chosen are left open; what counts is that each damaged file exists exactly once.
    EXPECT_EQ(std::count(contents.begin(), contents.end(), "damaged 0"), 1);
    EXPECT_EQ(std::count(contents.begin(), contents.end(), "damaged 1"), 1);
    EXPECT_EQ(Errors().size(), 2u);
}

struct UnusablePathCase {
    const char* name;
    // Prepares the obstacle inside the given directory and returns the path that the store is to
    // open.
    std::function<fs::path(const fs::path& dir)> make;
};

void PrintTo(const UnusablePathCase& c, std::ostream* os) {
    *os << c.name;
}

const UnusablePathCase UNUSABLE_PATHS[] = {
    {"DirectoryCannotBeCreated",
     [](const fs::path& dir) {
         // A plain file stands where a directory is needed, so nothing can be created below it.
         // Unlike missing permissions, this stops root as well.
         WriteBytes(dir / "plain-file", "x");
         return dir / "plain-file" / "saves" / "store.db";
     }},
    {"PathIsADirectory",
     [](const fs::path& dir) {
         fs::create_directories(dir / "store.db");
         return dir / "store.db";
     }},
    // Reading would block for ever.
    {"PathIsAFifo",
     [](const fs::path& dir) {
         if (mkfifo((dir / "store.db").c_str(), 0600) != 0) {
             throw std::runtime_error("cannot make a FIFO");
         }
         return dir / "store.db";
     }},
    // Reading would never end.
    {"PathLinksToADevice",
     [](const fs::path& dir) {
         fs::create_symlink("/dev/zero", dir / "store.db");
         return dir / "store.db";
     }},
};

class KeyValueStorePathTest : public KeyValueStoreTest,
                              public ::testing::WithParamInterface<UnusablePathCase> {};

TEST_P(KeyValueStorePathTest, ThrowsWithTheFileInTheMessage) {
    const fs::path file = GetParam().make(dir_);
    try {
        KeyValueStore store(file, console_);
        FAIL() << "opened " << file;
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // Looks only for the temporary directory, the part shared by all the paths here, so a
        // message that names the parent directory which could not be made is accepted too.
        EXPECT_NE(message.find(dir_.string()), std::string::npos) << message;
    }
    EXPECT_TRUE(Errors().empty()) << "nothing was moved aside";
}

INSTANTIATE_TEST_SUITE_P(Paths, KeyValueStorePathTest, ::testing::ValuesIn(UNUSABLE_PATHS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyValueStoreTest, ReadOnlyFileThrows) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind root";
    }
    Open()->SetInt("a", 1);
    fs::permissions(StoreFile(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_THROW(Open(), std::runtime_error);
    // Shows that the refused open did not empty the file.
    EXPECT_FALSE(ReadBytes(StoreFile()).empty());
    fs::permissions(StoreFile(), fs::perms::owner_all);
}

// A child process writes whole groups of GROUP_SIZE keys, every key of a group
// holding the group's number, and dies without any clean-up. Whatever the
// moment of death, every key in the file must come from the same group.
constexpr int GROUP_SIZE = 30;

// Writes one generation into every key and dies before the given write, so 12 leaves keys 0 to 11
// changed in memory only. Indexes end at 29, so GROUP_SIZE means that it does not die. _exit runs
// no destructors, so neither the group nor the store gets to flush.
void WriteGroupOf(KeyValueStore& store, int generation, int dieBeforeWrite) {
    KeyValueStore::WriteGroup group(store);
    for (int i = 0; i < GROUP_SIZE; ++i) {
        if (i == dieBeforeWrite) {
            _exit(0);
        }
        store.SetInt("key" + std::to_string(i), generation);
        // Asks for a commit after each key; without the group a death halfway would leave a
        // mixture in the file.
        store.Flush();
    }
}

// The generation every key holds, or nullopt when they differ.
std::optional<int> CommonGeneration(KeyValueStore& store) {
    // A missing key reads as 0, so an empty store gives generation 0 and not nullopt. Real
    // generations start at 1, which keeps the two apart.
    const int generation = store.GetInt("key0");
    for (int i = 0; i < GROUP_SIZE; ++i) {
        if (store.GetInt("key" + std::to_string(i)) != generation) {
            return std::nullopt;
        }
    }
    return generation;
}

class KeyValueStoreCrashTest : public KeyValueStoreTest {
  protected:
    void SetUp() override {
        // Has to come first or at least be called: it makes the directory and starts the capture
        // that the inherited helpers rely on.
        KeyValueStoreTest::SetUp();
        // Kept in a member so that the tests can print it in their trace; the same seed gives the
        // same random choices again.
        seed_ = std::random_device()();
        random_.seed(seed_);
    }
    unsigned seed_ = 0;
    std::mt19937 random_;
};

TEST_F(KeyValueStoreCrashTest, DeathInsideAGroupLeavesNoneOfIt) {
    SCOPED_TRACE("seed " + std::to_string(seed_));
    for (int round = 0; round < 5; ++round) {
        // From 0, before anything of the second group is written, up to 29, with a single write
        // left to do.
        const int dieBeforeWrite = std::uniform_int_distribution<int>(0, GROUP_SIZE - 1)(random_);
        SCOPED_TRACE("dies before write " + std::to_string(dieBeforeWrite));
        fs::remove_all(StoreFile().parent_path());

        // No store is open in the parent at this point, since the one of the round before has gone
        // out of scope. An SQLite connection must not be carried across a fork.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            Console quiet;
            quiet.SetEcho(false);
            KeyValueStore store(StoreFile(), quiet);
            // Runs to its end and is committed, which gives the file a known state for the second
            // group to spoil.
            WriteGroupOf(store, 1, GROUP_SIZE);
            WriteGroupOf(store, 2, dieBeforeWrite);
            _exit(1);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Code 0 shows that the child died at the planned write; 1 would mean that it got past the
        // second group.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

        auto store = Open();
        // A 1 in every key: the first group is complete and nothing of the second can be seen,
        // however many keys it had changed.
        EXPECT_EQ(CommonGeneration(*store), std::optional<int>(1));
    }
}

TEST_F(KeyValueStoreCrashTest, KillAtARandomMomentLeavesOnlyWholeGroups) {
    SCOPED_TRACE("seed " + std::to_string(seed_));
    for (int round = 0; round < 10; ++round) {
        fs::remove_all(StoreFile().parent_path());
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);

        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // With its own copy of the read end closed, the child's writes fail once the parent is
            // gone, where they would otherwise block on a full pipe for ever.
            close(pipeEnds[0]);
            Console quiet;
            quiet.SetEcho(false);
            KeyValueStore store(StoreFile(), quiet);
            // Has no end of its own: the child goes on until the parent kills it.
            for (int generation = 1;; ++generation) {
                WriteGroupOf(store, generation, GROUP_SIZE);
                // Tells the parent which group is durable now. Once the
                // parent stops reading, a full pipe just holds us here.
                if (write(pipeEnds[1], &generation, sizeof generation) < 0) {
                    _exit(1);
                }
            }
        }
        // The child must hold the only write end. Otherwise an early death of the child would
        // leave the parent blocked in read, where it should see the end of the data.
        close(pipeEnds[1]);
        const int acknowledged = std::uniform_int_distribution<int>(1, 40)(random_);
        int generation = 0;
        for (int read = 0; read < acknowledged; ++read) {
            // The numbers arrive in order, so generation ends up as the last group known to be
            // durable. The leading :: is needed because the loop counter hides the function of the
            // same name.
            ASSERT_EQ(::read(pipeEnds[0], &generation, sizeof generation),
                      static_cast<ssize_t>(sizeof generation));
        }
        // The child is somewhere in its next group or commit by now.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(pipeEnds[0]);
        // Makes sure that the child was still at work when it was killed and had not ended early
        // by itself.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        auto store = Open();
        const std::optional<int> found = CommonGeneration(*store);
        ASSERT_TRUE(found.has_value()) << "round " << round << ": a group was torn";
        // The child does not wait for the parent, so it may be ahead: after 12 acknowledgements
        // the file may hold generation 12, 13 or a later one, but not 11.
        EXPECT_GE(*found, generation) << "a group reported durable was lost";
        EXPECT_TRUE(Errors().empty());
    }
}

// ---- Row tables ------------------------------------------------------------

const KeyValueStore::RowTable kBest{"best", {"points", "day"}};

class KeyValueStoreRowsTest : public KeyValueStoreTest {
  protected:
    // The empty content check accepts everything. The table has to be declared when the store is
    // opened; plain Open() gives a store without row tables.
    std::unique_ptr<KeyValueStore> OpenWithRows() {
        return std::make_unique<KeyValueStore>(StoreFile(), console_, KeyValueStore::ContentCheck{},
                                               std::vector<KeyValueStore::RowTable>{kBest});
    }
};

// Rows come back in their order after a restart, and they are written in
// the same one commit as the values of their group.
TEST_F(KeyValueStoreRowsTest, RowsSurviveARestartAndShareTheGroupsCommit) {
    const std::vector<KeyValueStore::Row> rows{{300, 2}, {120, 1}, {120, 5}};
    {
        auto store = OpenWithRows();
        // Counted from here because setting up the table while opening may already have counted as
        // a commit.
        const int commits = store->CommitCount();
        {
            KeyValueStore::WriteGroup group(*store);
            store->SetInt("ended", 1);
            // This flush stands between the value and the rows on purpose: without the group it
            // would split them into two commits, and a crash in between could keep one without the
            // other.
            store->Flush();
            store->SetRows(kBest.name, rows);
            store->Flush();
        }
        EXPECT_EQ(store->CommitCount(), commits + 1);
        EXPECT_FALSE(store->HasPendingWrites());
    }
    auto again = OpenWithRows();
    EXPECT_EQ(again->Rows(kBest.name), rows);
    EXPECT_EQ(again->GetInt("ended"), 1);
    // One row takes the place of three, so leftovers of a longer list would show up after the
    // reopening.
    again->SetRows(kBest.name, {{5, 5}});
    again.reset();
    EXPECT_EQ(OpenWithRows()->Rows(kBest.name), (std::vector<KeyValueStore::Row>{{5, 5}}));
    EXPECT_TRUE(Errors().empty());
}

// Rows that a hand or a fault spoilt are skipped with one ERROR line; the
// good ones stay, and the next write of the list drops the spoilt ones.
TEST_F(KeyValueStoreRowsTest, DamagedRowsAreSkippedWithOneError) {
    OpenWithRows()->SetRows(kBest.name, {{10, 1}, {20, 2}});
    {
        RawDatabase raw(StoreFile());
        // Three sorts of damage follow: a text, a missing number and a fraction. Positions 7 to 9
        // lie beyond the two good rows, so the inserts do not collide with them.
        raw.Exec("INSERT INTO best(position, points, day) VALUES(7, 'many', 3)");
        raw.Exec("INSERT INTO best(position, points, day) VALUES(8, 4, NULL)");
        raw.Exec("INSERT INTO best(position, points, day) VALUES(9, 2.5, 1)");
    }
    auto store = OpenWithRows();
    EXPECT_EQ(store->Rows(kBest.name), (std::vector<KeyValueStore::Row>{{10, 1}, {20, 2}}));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("3 damaged rows"), std::string::npos) << Errors()[0];
    EXPECT_TRUE(MovedAside().empty()) << "the saved game itself is fine";
    // Writing back just what was read is enough to clean the table, as the silent reopening below
    // shows.
    store->SetRows(kBest.name, store->Rows(kBest.name));
    store.reset();
    console_.ClearCaptured();
    EXPECT_EQ(OpenWithRows()->Rows(kBest.name).size(), 2u);
    EXPECT_TRUE(Errors().empty());
}

// A table of the same name but other columns is kept aside under another
// name and the list starts empty; the values are untouched.
TEST_F(KeyValueStoreRowsTest, ATableOfOtherColumnsIsKeptAside) {
    // Opened without row tables, so there is no table called best yet and the raw connection can
    // create one with the wrong columns.
    Open()->SetInt("kept", 4);
    RawDatabase(StoreFile()).Exec("CREATE TABLE best(name TEXT, points INTEGER)");
    RawDatabase(StoreFile()).Exec("INSERT INTO best VALUES('old', 9)");
    auto store = OpenWithRows();
    EXPECT_TRUE(store->Rows(kBest.name).empty());
    EXPECT_EQ(store->GetInt("kept"), 4);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("best_damaged"), std::string::npos) << Errors()[0];
    store->SetRows(kBest.name, {{1, 2}});
    store.reset();
    // The name is in use again, now by a table with the right columns, while the old row is found
    // under the other name below.
    EXPECT_EQ(OpenWithRows()->Rows(kBest.name), (std::vector<KeyValueStore::Row>{{1, 2}}));
    EXPECT_EQ(RawDatabase(StoreFile()).Text("SELECT name, points FROM best_damaged"), "old");
}

// A file of the layout before row tables gains them and the new version
// number; its values stay.
TEST_F(KeyValueStoreRowsTest, AFileOfTheFirstLayoutIsMigrated) {
    Open()->SetInt("kept", 3);
    // Only the number is set back; together with the absence of row tables this makes the file
    // look like one of the first layout.
    RawDatabase(StoreFile()).Exec("PRAGMA user_version = 1");
    auto store = OpenWithRows();
    EXPECT_EQ(store->GetInt("kept"), 3);
    EXPECT_TRUE(store->Rows(kBest.name).empty());
    store->SetRows(kBest.name, {{8, 8}});
    store.reset();
    RawDatabase raw(StoreFile());
    EXPECT_EQ(raw.Text("PRAGMA user_version"), std::to_string(KeyValueStore::kFormatVersion));
    // Text gives the first column alone, so this is the points value of the one row.
    EXPECT_EQ(raw.Text("SELECT points, day FROM best"), "8");
    EXPECT_TRUE(Errors().empty());
}

// Rows that do not fit the table, or a table never declared, are refused
// with a warning and change nothing.
TEST_F(KeyValueStoreRowsTest, RowsThatDoNotFitAreRefused) {
    auto store = OpenWithRows();
    store->SetRows(kBest.name, {{1, 1}});
    store->Flush();
    // The second row has one number for two columns. That refuses the whole list, the good row {2,
    // 2} included, so the earlier list stays.
    store->SetRows(kBest.name, {{2, 2}, {3}});
    store->SetRows("other", {{1, 2}});
    EXPECT_EQ(store->Rows(kBest.name), (std::vector<KeyValueStore::Row>{{1, 1}}));
    EXPECT_TRUE(store->Rows("other").empty());
    // A refused list must not leave anything behind for the next flush to write.
    EXPECT_FALSE(store->HasPendingWrites());
    int warnings = 0;
    for (const Console::Line& line : console_.Captured()) {
        warnings += line.channel == ConsoleChannel::Warning ? 1 : 0;
    }
    // One for the list with the short row and one for the undeclared table.
    EXPECT_EQ(warnings, 2);
}

}  // namespace
}  // namespace pz
