/*
 * Tests the layer check as a separate program: each test writes small source files into a scratch
 * folder, runs the tool over it and looks at the exit status and the printed text. The rules come
 * from the real architecture document, so a change to its layer table can change what these tests
 * see. Files written by a test stay for its later runs until the folder is removed.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace pz::test {
namespace {

namespace fs = std::filesystem;

struct CheckRun {
    int status = -1;
    std::string output;
};

// Runs the layer check with the real architecture document over `root`.
CheckRun RunCheck(const fs::path& root) {
    const std::string command = std::string(PLAZORA_LAYER_CHECK) + " " + PLAZORA_ARCHITECTURE_DOC +
                                " " + root.string() + " 2>&1";
    CheckRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.output += buffer;
    // pclose waits for the command and returns a wait status, not the exit code, so it has to be
    // unpacked. A status of -1 stands for a command ended by a signal or a pipe that did not open.
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

class LayerCheckTest : public ::testing::Test {
  protected:
    // The process id keeps test processes running side by side out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("plazora-layers-" + std::to_string(getpid()));

    void SetUp() override { fs::remove_all(root); }
    void TearDown() override { fs::remove_all(root); }

    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
};

TEST_F(LayerCheckTest, DownwardIncludesPassAndAnUpwardOneIsNamedByFileAndLine) {
    Write("platform/scene/Scene.cpp",
          "#include \"platform/scene/Scene.h\"\n#include \"platform/base/Console.h\"\n");
    Write("board/Grid.cpp", "#include \"platform/runtime/Engine.h\"\n#include <vector>\n");
    const CheckRun clean = RunCheck(root);
    EXPECT_EQ(clean.status, 0) << clean.output;

    Write("platform/scene/Component.cpp",
          "#include \"platform/scene/Component.h\"\n\n#include \"platform/runtime/Engine.h\"\n");
    const CheckRun broken = RunCheck(root);
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(
        broken.output.find("Component.cpp:3: platform/scene may not include platform/runtime"),
        std::string::npos)
        << broken.output;
}

TEST_F(LayerCheckTest, TheEngineMayNotReachIntoTheGameNorTheGameIntoABackend) {
    struct Case {
        const char* file;
        const char* include;
        const char* complaint;
    };
    const Case cases[] = {
        {"platform/ui/Canvas.cpp", "core/GameState.h", "platform/ui may not include core"},
        {"ui/UIButton.cpp", "platform/render/gl/GlRenderer.h",
         "ui may not include platform/render/gl"},
        {"board/Tile.cpp", "app/GameApp.h", "board may not include app"},
        {"stray/File.cpp", "platform/base/Console.h", "lies in no folder of the layer table"},
    };
    for (const Case& c : cases) {
        // Without this the previous case's file would still be there to give status 1.
        fs::remove_all(root);
        Write(c.file, std::string("#include \"") + c.include + "\"\n");
        const CheckRun run = RunCheck(root);
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_NE(run.output.find(c.complaint), std::string::npos) << c.file << ": " << run.output;
    }
}

}  // namespace
}  // namespace pz::test
