#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The store's thin layer over SQLite's C handles, private to platform/store.
namespace pz::store {

struct DatabaseCloser {
    void operator()(sqlite3* db) const;
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The file is not a store of ours (damaged, foreign or not SQLite at all). It
// is moved aside rather than reported to the caller, so the game still starts.
struct NotAStore {
    std::string reason;
};

// SQLite's text for `code`, with the connection's own message when it says more.
std::string Describe(sqlite3* db, int code);

// Throws NotAStore when `code` says the content of `file` is at fault, and
// std::runtime_error when it is where the file lives (see IsDamageCode).
[[noreturn]] void Fail(sqlite3* db, const std::filesystem::path& file, int code);

// A statement on `db`; a failure to prepare it goes through Fail.
Statement Prepare(sqlite3* db, const std::filesystem::path& file, const char* sql);

// Steps a statement to its end; returns the first column of the first row.
std::string RunForText(sqlite3* db, const std::filesystem::path& file, const char* sql);

// One run of a kept statement, reset for the next; SQLite's result code.
int StepOnce(sqlite3_stmt* statement);

// One run of a kept statement whose failure goes through Fail.
void Step(sqlite3* db, const std::filesystem::path& file, sqlite3_stmt* statement);

}  // namespace pz::store
