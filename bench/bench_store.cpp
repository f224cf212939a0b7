// What the board's save after every turn costs on a real disk: 33 writes,
// each followed by a flush as the game calls them, folded into one commit by
// a write group or committed one by one; and the same 33 rows written by a
// bare SQLite transaction, the floor any store could reach.
// BM_TurnSaveAgainstBareCommit puts the two side by side: each iteration
// commits the bare transaction, then saves one turn through GameState as
// Grid::SaveGameState does, and `ratio` is the save's time over the bare
// commit's.
//
// Durability: both files run in write-ahead-log mode with synchronous=FULL,
// the store's own setting. Every commit then waits for the log to reach the
// disk (fsync), so a saved turn survives a power cut; synchronous=NORMAL
// would be faster but could lose the last turns when the power goes.
//
// Run with the store under a real directory, e.g.
//   bench_store --benchmark_min_time=2
// The files go to a fresh directory under PLAZORA_BENCH_DIR, or else the
// system's temporary directory; the label names its file system, which must
// be a disk's (ext4, xfs, btrfs), not tmpfs, for the figures to mean anything.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "platform/base/Console.h"
#include "platform/store/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;
using pz::GameState;
using pz::KeyValueStore;

// The keys of one save: 4 counters, 25 tiles, 3 queue positions, the flag.
const std::vector<std::string>& BoardKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> result = {"populationScore", "jokerCards", "jokerPoints",
                                           "jokerPointLimit"};
        for (int x = 0; x < 5; ++x) {
            for (int z = 0; z < 5; ++z) {
                result.push_back("Tile_" + std::to_string(x) + "_" + std::to_string(z) +
                                 "-blockType");
            }
        }
        for (int i = 0; i < 3; ++i) {
            result.push_back("nextBlocks" + std::to_string(i));
        }
        result.push_back("IsGameSaved");
        return result;
    }();
    return keys;
}

fs::path BenchRoot() {
    const char* chosen = std::getenv("PLAZORA_BENCH_DIR");
    return chosen != nullptr && *chosen != '\0' ? fs::path(chosen) : fs::temp_directory_path();
}

// The kind of file system under `path`, for the label.
std::string FileSystemOf(const fs::path& path) {
    struct statfs info {};
    if (statfs(path.c_str(), &info) != 0) {
        return "unknown file system";
    }
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0xEF53UL:
            return "ext2/3/4";
        case 0x58465342UL:
            return "xfs";
        case 0x9123683EUL:
            return "btrfs";
        case 0x01021994UL:
            return "tmpfs (not a disk: fsync costs nothing)";
        case 0x794C7630UL:
            return "overlayfs";
        default: {
            char name[48];
            std::snprintf(name, sizeof name, "file system 0x%lx",
                          static_cast<unsigned long>(info.f_type));
            return name;
        }
    }
}

class BenchDirectory {
  public:
    explicit BenchDirectory(const char* name)
        : path_(BenchRoot() /
                ("plazora-bench-" + std::string(name) + "-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~BenchDirectory() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

void SaveBoard(pz::KeyValueStore& store, int turn) {
    int value = turn;
    for (const std::string& key : BoardKeys()) {
        store.SetInt(key, value++);
        store.Flush();
    }
}

void BM_BoardSaveInOneWriteGroup(benchmark::State& state) {
    BenchDirectory dir("grouped");
    pz::Console console;
    pz::KeyValueStore store(dir.Path() / "store.db", console);
    int turn = 0;
    for (auto _ : state) {
        pz::KeyValueStore::WriteGroup group(store);
        SaveBoard(store, ++turn);
    }
    state.counters["commits_per_save"] =
        static_cast<double>(store.CommitCount()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BoardSaveInOneWriteGroup)->Unit(benchmark::kMillisecond);

void BM_BoardSaveEachWriteCommitted(benchmark::State& state) {
    BenchDirectory dir("each");
    pz::Console console;
    pz::KeyValueStore store(dir.Path() / "store.db", console);
    int turn = 0;
    for (auto _ : state) {
        SaveBoard(store, ++turn);
    }
    state.counters["commits_per_save"] =
        static_cast<double>(store.CommitCount()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BoardSaveEachWriteCommitted)->Unit(benchmark::kMillisecond);

// The save of a game's last turn: the board as above, and in the same commit
// the game's line among the ten best (the whole list rewritten) and the
// totals. Set beside BM_BoardSaveInOneWriteGroup, the save of any other turn.
void BM_GameOverSaveWithBestGames(benchmark::State& state) {
    BenchDirectory dir("game-over");
    pz::Console console;
    pz::KeyValueStore store(dir.Path() / "store.db", console, {}, GameState::Tables());
    GameState::Attach(&store);
    int turn = 0;
    for (auto _ : state) {
        pz::KeyValueStore::WriteGroup group(store);
        SaveBoard(store, ++turn);
        GameState::RecordFinishedGame({turn, 5, 80, 30, 3, 1700000000}, 600);
    }
    state.counters["commits_per_save"] =
        static_cast<double>(store.CommitCount()) / static_cast<double>(state.iterations());
    GameState::Attach(nullptr);
}
BENCHMARK(BM_GameOverSaveWithBestGames)->Unit(benchmark::kMillisecond);

void Check(int code, sqlite3* db) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

// The floor: the board's rows upserted in one transaction by SQLite alone,
// in a table and with settings like the store's.
class BareStore {
  public:
    explicit BareStore(const fs::path& file) {
        sqlite3* raw = nullptr;
        const int opened = sqlite3_open(file.c_str(), &raw);
        db_.reset(raw);
        Check(opened, db_.get());
        Check(sqlite3_exec(db_.get(),
                           "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
                           "CREATE TABLE kv(key TEXT PRIMARY KEY, value) WITHOUT ROWID",
                           nullptr, nullptr, nullptr),
              db_.get());
        sqlite3_stmt* rawUpsert = nullptr;
        Check(sqlite3_prepare_v2(db_.get(),
                                 "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                 -1, &rawUpsert, nullptr),
              db_.get());
        upsert_.reset(rawUpsert);
    }

    void Commit(int turn) {
        Check(sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db_.get());
        int value = turn;
        for (const std::string& key : BoardKeys()) {
            sqlite3_bind_text(upsert_.get(), 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int(upsert_.get(), 2, value++);
            Check(sqlite3_step(upsert_.get()), db_.get());
            sqlite3_reset(upsert_.get());
        }
        Check(sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr), db_.get());
    }

  private:
    struct CloseDb {
        void operator()(sqlite3* db) const { sqlite3_close(db); }
    };
    struct FinalizeStatement {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    // Declared first: the statement is finalised before the connection closes.
    std::unique_ptr<sqlite3, CloseDb> db_;
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> upsert_;
};

void BM_BareSqliteTransaction(benchmark::State& state) {
    BenchDirectory dir("bare");
    BareStore bare(dir.Path() / "bare.db");
    int turn = 0;
    for (auto _ : state) {
        bare.Commit(++turn);
    }
}
BENCHMARK(BM_BareSqliteTransaction)->Unit(benchmark::kMillisecond);

// One turn's save as Grid::SaveGameState writes it, through GameState: the
// four counters, the 25 tiles, the queue and the saved flag in one group.
void SaveTurn(KeyValueStore& store, int turn) {
    KeyValueStore::WriteGroup group(store);
    GameState::SavePopulationScore(turn);
    GameState::SaveJokerCards(turn % 3);
    GameState::SaveJokerPoints(turn % 250);
    GameState::SaveJokerPointLimit(250 + turn);
    for (int x = 0; x < 5; ++x) {
        for (int z = 0; z < 5; ++z) {
            GameState::SaveBlockType("Tile_" + std::to_string(x) + "_" + std::to_string(z),
                                     (turn + x + z) % 8 - 1);
        }
    }
    GameState::SaveNextBlocks({turn % 4, (turn + 1) % 4, (turn + 2) % 4});
    GameState::SetIsGameSaved(1);
}

double SecondsOf(const std::function<void()>& work) {
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void BM_TurnSaveAgainstBareCommit(benchmark::State& state) {
    BenchDirectory dir("side-by-side");
    BareStore bare(dir.Path() / "bare.db");
    pz::Console console;
    KeyValueStore store(dir.Path() / "store.db", console);
    GameState::Attach(&store);
    int turn = 0;
    double bareSeconds = 0.0;
    double saveSeconds = 0.0;
    const int commitsBefore = store.CommitCount();
    for (auto _ : state) {
        ++turn;
        bareSeconds += SecondsOf([&] { bare.Commit(turn); });
        const double save = SecondsOf([&] { SaveTurn(store, turn); });
        saveSeconds += save;
        state.SetIterationTime(save);
    }
    GameState::Attach(nullptr);
    const double turns = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = turns > 0 ? bareSeconds / turns * 1e3 : 0.0;
    state.counters["ratio"] = bareSeconds > 0 ? saveSeconds / bareSeconds : 0.0;
    state.counters["commits_per_save"] =
        turns > 0 ? static_cast<double>(store.CommitCount() - commitsBefore) / turns : 0.0;
    state.SetLabel(FileSystemOf(dir.Path()));
}
BENCHMARK(BM_TurnSaveAgainstBareCommit)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
