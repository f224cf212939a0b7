/*
 * Writes small files to a per-process temporary folder and checks that reading returns their exact
 * bytes, or no value for a missing path or a folder.
 */
#include "platform/base/FileBytes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace pz {
namespace {

namespace fs = std::filesystem;

TEST(FileBytes, ReadsEveryByteAndTellsAMissingFileFromAnEmptyOne) {
    const fs::path dir =
        fs::temp_directory_path() / ("plazora-filebytes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The length is given because the text holds a zero byte: 8 bytes up to \xff plus 13 after it
    // make 21. Without it the string would end after "PNG".
    const std::string content("PNG\0\r\n\x1a\xff and the rest", 21);
    std::ofstream(dir / "some.bin", std::ios::binary) << content;
    std::ofstream(dir / "empty.bin", std::ios::binary).flush();

    const auto some = ReadFileBytes(dir / "some.bin");
    ASSERT_TRUE(some.has_value());
    EXPECT_EQ(std::string(some->begin(), some->end()), content);
    const auto empty = ReadFileBytes(dir / "empty.bin");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(ReadFileBytes(dir / "missing.bin").has_value());
    EXPECT_FALSE(ReadFileBytes(dir).has_value());  // a directory is no file
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pz
