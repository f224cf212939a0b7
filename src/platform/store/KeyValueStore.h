#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace pz {

class Console;

// The persistent key-value store of integers and strings, kept in one SQLite
// file. Reads see every write at once; Flush() makes the pending writes
// durable in one transaction. A WriteGroup holds back every flush requested
// inside it, so a group of writes becomes durable together in one commit.
class KeyValueStore {
  public:
    using Value = std::variant<int, std::string>;
    // Judges the values of a file that SQLite reads fine: the reason the
    // file cannot be what it claims to be, or nullopt when it can.
    using ContentCheck = std::function<std::optional<std::string>(const KeyValueStore&)>;

    // A table of rows of whole numbers kept beside the values, for a list
    // the application keeps (its best games). Each row is written whole; the
    // table's rows are replaced together in one commit.
    struct RowTable {
        std::string name;                  // letters, digits and '_'
        std::vector<std::string> columns;  // likewise; "position" is taken
    };
    using Row = std::vector<std::int64_t>;

    // The version of the file's layout this store writes and reads
    // (PRAGMA user_version). Files from before it was kept hold 0; version 2
    // added the row tables, which a file of version 1 gains when opened.
    static constexpr int kFormatVersion = 2;

    // A file written by a newer version of the game: it is left as it is.
    class NewerFormat : public std::runtime_error {
      public:
        using std::runtime_error::runtime_error;
    };

    // Why the latest save attempt failed; None once one succeeds.
    enum class SaveFailure { None, DiskFull, InUse, NotWritable, Other };

    // Opens (or creates) the database file. A file that is not a readable
    // store, or one that `check` refuses, is moved aside next to itself, one
    // ERROR line names it, and the store starts empty. Throws NewerFormat
    // for a file of a newer layout and std::runtime_error when the file
    // cannot be created or written at all (or is not a regular file).
    //
    // The row `tables` are created when missing. A table whose columns are
    // not the declared ones is renamed "<name>_damaged" with one ERROR line
    // and starts empty; a row holding anything but whole numbers is skipped,
    // with one ERROR line for the table, and dropped at its next write.
    KeyValueStore(const std::filesystem::path& file, Console& console, ContentCheck check = {},
                  std::vector<RowTable> tables = {});
    // An in-memory store that never touches a disk (tests, tools).
    KeyValueStore();
    ~KeyValueStore();  // flushes; what still fails then is reported as lost
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool HasKey(const std::string& key) const;
    int GetInt(const std::string& key) const;             // missing or a string: 0
    std::string GetString(const std::string& key) const;  // missing or an int: ""
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    // The value with its kind, or nullopt when the key is missing.
    std::optional<Value> Find(const std::string& key) const;
    std::vector<std::string> Keys() const;  // sorted

    // The rows of a table, in their order; empty for a table not declared.
    const std::vector<Row>& Rows(const std::string& table) const;
    // Replaces a table's rows, durable with the next flush like SetInt (a
    // WriteGroup folds it into its one commit). A row of the wrong length or
    // a table not declared is refused with a warning. An in-memory store
    // takes any table.
    void SetRows(const std::string& table, std::vector<Row> rows);

    // Writes `values` together in one commit of their own, but only while
    // the integer stored under `key` is below `threshold` (missing or a text
    // counts as 0). The stored value is read from the file inside that same
    // commit, not from the copy in memory, so a value that another
    // connection wrote meanwhile is seen; when it stands, the copy in memory
    // takes it. Returns whether `values` were written. A commit that fails
    // is reported and keeps them pending, as Flush() does; that counts as
    // written. Not deferred by a WriteGroup.
    bool SetIfBelow(const std::string& key, int threshold,
                    const std::vector<std::pair<std::string, Value>>& values);

    // Makes every pending write durable in one transaction. Inside a
    // WriteGroup the flush is deferred to the end of the outermost group.
    // A flush never waits for another program's lock: the frame it runs in
    // must not stall. A failed flush keeps the writes pending.
    void Flush();
    bool HasPendingWrites() const;
    SaveFailure LastSaveFailure() const;
    // Called every frame with the game time: after a failed flush, tries
    // again every kRetryInterval seconds, so the writes land once the fault
    // is gone even when the game writes nothing new.
    void RetryFailedFlush(double now);
    static constexpr double kRetryInterval = 2.0;
    // The last flush before the game ends, allowed to wait a while for a
    // lock. When the writes still cannot be made durable it says plainly
    // that they are lost (once) and returns false.
    bool FlushBeforeExit();

    // RAII: flushes requested while alive are folded into one commit at
    // the end of the outermost group.
    class WriteGroup {
      public:
        explicit WriteGroup(KeyValueStore& store);
        ~WriteGroup();
        WriteGroup(const WriteGroup&) = delete;
        WriteGroup& operator=(const WriteGroup&) = delete;

      private:
        KeyValueStore& store_;
    };

    // Number of commits made so far (for tests and benchmarks). An in-memory
    // store counts the flushes that had something to write.
    int CommitCount() const;
    const std::filesystem::path& File() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pz
