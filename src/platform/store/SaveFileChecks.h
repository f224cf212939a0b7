#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace pz {
class Console;
}

// The checks a saved data file passes before the store trusts it, and what
// happens to one that fails them. Private to platform/store.
namespace pz::store {

// The companions SQLite keeps beside a database file. They belong to the file:
// a write-ahead log or a hot journal left over from a crash would otherwise be
// replayed into whatever file takes the original name.
inline constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix);
bool PathTaken(const std::filesystem::path& path);
// The companions of `file` that exist now.
std::vector<std::filesystem::path> CompanionsPresent(const std::filesystem::path& file);

// Reading a FIFO would block for ever and a device would never end, so
// only a regular file (or a link to one) is read at all: throws
// std::runtime_error for any other kind.
void RequireRegularFile(const std::filesystem::path& file);

// Anything that is not SQLite at all is refused (NotAStore) before SQLite
// sees it, so not even the companions of such a file are touched. So is a
// file whose format versions (bytes 18 and 19) are not the two SQLite
// writes: with a higher write version SQLite opens it read-only, which would
// look like an unwritable disk rather than a file that is not ours.
void CheckHeader(const std::filesystem::path& file);

// A rollback journal that does not begin with a journal header is one
// SQLite discards at the next write. The read-only judge cannot discard
// it and would take it for another program's unfinished transaction, so
// it goes first. A journal with a header is judged as before.
void DiscardStrayJournal(const std::filesystem::path& file, Console& console);

// Whether the file open on `db` holds the game's table (a new file holds
// nothing). Throws NotAStore for a damaged or foreign file and
// KeyValueStore::NewerFormat for one of a newer layout.
bool VerifyLayout(sqlite3* db, const std::filesystem::path& file);

// Moves the (closed) file and its companions to a free name beside it and
// says so in one ERROR line; throws std::runtime_error when it cannot.
void MoveAside(const std::filesystem::path& file, const std::string& reason, Console& console);

// The reader leaves an empty log and a shared-memory index behind; a
// file that is left as it is keeps no such trace of this version.
// `before` lists the companions that were there before the reader.
void RemoveCompanionsOfTheReader(const std::filesystem::path& file,
                                 const std::vector<std::filesystem::path>& before);

}  // namespace pz::store
