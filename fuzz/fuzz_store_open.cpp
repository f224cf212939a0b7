// The saved data file as a damaged disk, a crash or another program may have
// left it: any bytes at all. Opening it must give a working store, either
// the file's own or, after one ERROR line that names where the old file was
// moved, an empty one; or refuse a file of a newer format and leave it as it
// is. It must never fail otherwise, nor crash.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzRequire.h"
#include "platform/base/Console.h"
#include "platform/store/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

// A private directory for one input, on a memory file system when there is
// one (the store syncs every commit, and a disk would make each run a
// thousand times slower). Made afresh for each input and removed after it,
// so only a crash leaves one behind.
class WorkDirectory {
  public:
    WorkDirectory() {
        const fs::path shm = "/dev/shm";
        const fs::path base = access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path();
        path_ = base / ("plazora-fuzz-store-" + std::to_string(getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~WorkDirectory() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int CountErrors(const pz::Console& console) {
    int errors = 0;
    for (const auto& line : console.Captured()) {
        errors += line.channel == pz::ConsoleChannel::Error ? 1 : 0;
    }
    return errors;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const WorkDirectory work;  // first, so that it goes after the stores
    const fs::path& dir = work.Path();
    const fs::path file = dir / "plazora.db";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    pz::Console console;
    console.SetEcho(false);
    console.StartCapture();
    int errors = 0;
    try {
        // Any other throw here escapes and is reported as a finding.
        pz::KeyValueStore store(file, console);
        errors = CountErrors(console);
        REQUIRE(errors <= 1);
        store.SetInt("fuzz-check", 42);
        store.SetString("fuzz-text", "kept");
        store.Flush();
        REQUIRE(!store.HasPendingWrites());
    } catch (const pz::KeyValueStore::NewerFormat&) {
        // A newer version's file: refused, and left exactly as it was.
        REQUIRE(CountErrors(console) == 0);
        REQUIRE(ReadBytes(file) == bytes);
        return 0;
    }
    REQUIRE(CountErrors(console) == errors);  // the writes themselves worked

    // A file that was refused lies beside the new one, byte for byte.
    int movedAside = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos && name.find("-journal") == std::string::npos) {
            ++movedAside;
            REQUIRE(ReadBytes(entry.path()) == bytes);
        }
    }
    REQUIRE(movedAside == errors);

    // And what was written is there when the game comes back.
    console.ClearCaptured();
    pz::KeyValueStore again(file, console);
    REQUIRE(CountErrors(console) == 0);
    REQUIRE(again.GetInt("fuzz-check") == 42);
    REQUIRE(again.GetString("fuzz-text") == "kept");
    return 0;
}
