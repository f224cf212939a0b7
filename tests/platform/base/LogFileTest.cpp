#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Console.h"
#include "platform/base/LogFile.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FileLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class LogFileTest : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("plazora-log-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // One run: opens the log and writes `text` as its only line.
    void Run(const std::string& text, int keep = 3) {
        LogFile::Opened log = LogFile::Open(dir / "state", "game", keep);
        ASSERT_NE(log.file, nullptr) << log.error;
        log.file->Write("INFO", text);
    }
    std::string Only(int index) const {
        const std::vector<std::string> lines =
            FileLines(LogFile::RunFile(dir / "state", "game", index));
        return lines.size() == 1 ? lines[0].substr(lines[0].rfind(' ') + 1) : "";
    }
};

// Each run moves the earlier ones down one place; the oldest beyond the kept
// number go.
TEST_F(LogFileTest, EachRunMovesTheEarlierOnesDown) {
    struct Case {
        int runs;
        std::vector<std::string> expected;  // newest first; "" for no file
    };
    const Case cases[] = {
        {1, {"run1", "", ""}},
        {2, {"run2", "run1", ""}},
        {3, {"run3", "run2", "run1"}},
        {5, {"run5", "run4", "run3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runs);
        fs::remove_all(dir);
        for (int run = 1; run <= c.runs; ++run) {
            Run("run" + std::to_string(run));
        }
        for (int index = 0; index < 3; ++index) {
            EXPECT_EQ(Only(index), c.expected[index]) << index;
        }
        EXPECT_FALSE(fs::exists(LogFile::RunFile(dir / "state", "game", 3)));
    }
    EXPECT_EQ(LogFile::RunFile("/s", "game", 0), fs::path("/s/game.log"));
    EXPECT_EQ(LogFile::RunFile("/s", "game", 2), fs::path("/s/game.2.log"));
}

// A folder that cannot be made says why; a place that cannot be freed (a
// folder where the oldest file should be) does not stop the run logging.
TEST_F(LogFileTest, AnUnwritablePlaceSaysWhy) {
    fs::create_directories(dir);
    std::ofstream(dir / "file") << "not a folder";
    const LogFile::Opened blocked = LogFile::Open(dir / "file" / "state", "game", 3);
    EXPECT_EQ(blocked.file, nullptr);
    EXPECT_NE(blocked.error.find((dir / "file").string()), std::string::npos) << blocked.error;

    fs::create_directories(dir / "state" / "game.2.log" / "full");
    std::ofstream(dir / "state" / "game.1.log") << "x INFO old1\n";
    std::ofstream(dir / "state" / "game.log") << "x INFO old0\n";
    Run("after", 3);
    EXPECT_EQ(Only(0), "after");
    EXPECT_EQ(Only(1), "old0");
    EXPECT_TRUE(fs::is_directory(dir / "state" / "game.2.log"));
}

// A copy started while a run's log is open moves nothing: the running
// copy's log stays NAME.log however often a second copy starts (enough
// moves would have removed it while it was written), and the copies that
// start beside it share the concurrent file. Once the run ends, the next
// one moves it down as usual.
TEST_F(LogFileTest, ACopyStartedBesideARunningOneLeavesItsLogInPlace) {
    const fs::path state = dir / "state";
    Run("before");
    {
        LogFile::Opened running = LogFile::Open(state, "game", 3);
        ASSERT_NE(running.file, nullptr) << running.error;
        running.file->Write("INFO", "running");
        for (int copy = 1; copy <= 4; ++copy) {
            LogFile::Opened second = LogFile::Open(state, "game", 3);
            ASSERT_NE(second.file, nullptr) << second.error;
            EXPECT_EQ(second.file->Path(), LogFile::ConcurrentFile(state, "game"));
            second.file->Write("INFO", "copy" + std::to_string(copy));
        }
        running.file->Write("INFO", "still");
        EXPECT_EQ(running.file->Path(), LogFile::RunFile(state, "game", 0));
        const std::vector<std::string> lines = FileLines(LogFile::RunFile(state, "game", 0));
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[1].find("still"), std::string::npos);
        EXPECT_EQ(Only(1), "before");
        EXPECT_FALSE(fs::exists(LogFile::RunFile(state, "game", 2)));
        EXPECT_EQ(FileLines(LogFile::ConcurrentFile(state, "game")).size(), 4u);
    }
    Run("after");
    EXPECT_EQ(Only(0), "after");
    EXPECT_EQ(FileLines(LogFile::RunFile(state, "game", 1)).size(), 2u) << "the running copy's";
    EXPECT_EQ(Only(2), "before");
}

// "2026-12-25 17:30:05": digits where the date and time have them.
bool StampShape(const std::string& stamp) {
    const std::string shape = "dddd-dd-dd dd:dd:dd";
    if (stamp.size() != shape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
        if (shape[i] == 'd' ? !digit : stamp[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

// Every line carries its time and level, a text of several lines each of
// its lines; debug lines only from a verbose console; a secret never
// reaches the log, the streams or the capture.
TEST_F(LogFileTest, ConsoleLinesCarryTheirLevelAndHideSecrets) {
    std::ostringstream out;
    std::ostringstream err;
    {
        Console console(out, err);
        console.StartCapture();
        LogFile::Opened log = LogFile::Open(dir, "game", 2);
        ASSERT_NE(log.file, nullptr) << log.error;
        console.AttachLog(std::move(log.file));
        console.AddSecret("mayor:hunter22");
        console.AddSecret("hunter22");
        console.AddSecret("");
        console.Debug("dropped: not verbose");
        console.Info("plain information");
        console.Warning("a warning\n  with a second line");
        console.Error("sent mayor:hunter22 and hunter22hunter22");
        console.SetVerbose(true);
        console.Debug("a debug line");
        for (const Console::Line& line : console.Captured()) {
            EXPECT_EQ(line.text.find("hunter22"), std::string::npos) << line.text;
        }
    }
    const std::vector<std::string> lines = FileLines(dir / "game.log");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"INFO", "plain information"},       {"WARNING", "a warning"},
        {"WARNING", "  with a second line"}, {"ERROR", "sent [hidden] and [hidden][hidden]"},
        {"DEBUG", "a debug line"},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // "YYYY-MM-DD HH:MM:SS LEVEL text"
        ASSERT_GT(line.size(), 20u) << line;
        EXPECT_TRUE(StampShape(line.substr(0, 19))) << line;
        ASSERT_EQ(line[19], ' ') << line;
        const std::size_t levelEnd = line.find(' ', 20);
        ASSERT_NE(levelEnd, std::string::npos) << line;
        EXPECT_EQ(line.substr(20, levelEnd - 20), expected[i].first) << line;
        EXPECT_EQ(line.substr(levelEnd + 1), expected[i].second) << line;
    }
    EXPECT_EQ(out.str(), "plain information\na debug line\n");
    EXPECT_EQ(err.str().find("hunter22"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("sent [hidden]"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace pz
