// What the board's save after every turn costs on a real disk: 33 writes,
// each followed by a flush as the game calls them, folded into one commit by
// a write group or committed one by one; and the same 33 rows written by a
// bare SQLite transaction, the floor any store could reach.
//
// Run with the store under a real directory, e.g.
//   bench_store --benchmark_min_time=2
// The files go to a fresh directory under the system's temporary directory.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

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

class BenchDirectory {
public:
    explicit BenchDirectory(const char* name)
        : path_(fs::temp_directory_path() /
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

void Check(int code, sqlite3* db) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

void BM_BareSqliteTransaction(benchmark::State& state) {
    BenchDirectory dir("bare");
    const fs::path file = dir.Path() / "bare.db";
    sqlite3* raw = nullptr;
    Check(sqlite3_open(file.c_str(), &raw), raw);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    Check(sqlite3_exec(db.get(),
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
                       "CREATE TABLE kv(key TEXT PRIMARY KEY, value) WITHOUT ROWID",
                       nullptr, nullptr, nullptr),
          db.get());
    sqlite3_stmt* rawUpsert = nullptr;
    Check(sqlite3_prepare_v2(db.get(),
                             "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                             -1, &rawUpsert, nullptr),
          db.get());
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> upsert(rawUpsert, sqlite3_finalize);
    int turn = 0;
    for (auto _ : state) {
        Check(sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db.get());
        int value = ++turn;
        for (const std::string& key : BoardKeys()) {
            sqlite3_bind_text(upsert.get(), 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int(upsert.get(), 2, value++);
            Check(sqlite3_step(upsert.get()), db.get());
            sqlite3_reset(upsert.get());
        }
        Check(sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr), db.get());
    }
}
BENCHMARK(BM_BareSqliteTransaction)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
