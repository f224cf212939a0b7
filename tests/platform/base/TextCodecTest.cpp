/*
 * Checks four text helpers against tables of inputs and expected outputs: Base64 encoding,
 * escaping of control bytes, 32-bit integer parsing and splitting on a separator. A test declares
 * its own row type, fills a table and loops over it. The checks are EXPECT ones, so a failing row
 * is reported with its input or name and the remaining rows still run.
 */
#include "platform/base/TextCodec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pz {
namespace {

TEST(TextCodecTest, Base64MatchesTheStandardVectors) {
    struct Case {
        std::string bytes;
        std::string encoded;
    };
    // The row that begins with a zero byte passes its length, because a plain C string would end
    // there and arrive empty. Its 24 bits split into 0, 15, 60 and 16, which gives "AP8Q".
    const Case cases[] = {
        // RFC 4648, section 10
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // The last two letters of the alphabet and bytes above 0x7F.
        {"\xfb\xff", "+/8="},
        {std::string("\x00\xff\x10", 3), "AP8Q"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextCodec::Base64Encode(c.bytes), c.encoded) << "bytes: " << c.bytes;
    }
}

TEST(TextCodecTest, EscapeControlsLeavesNoTerminalControlRaw) {
    struct Case {
        const char* name;
        std::string text;
        std::string escaped;
    };
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // "\x9f" followed directly by "e" would be read as one escape.
    const Case cases[] = {
        {"plain text", "click-tile 2 2", "click-tile 2 2"},
        {"UTF-8 letters kept",
         "Stra\xc3\x9f"
         "e \xe2\x82\xac",
         "Stra\xc3\x9f"
         "e \xe2\x82\xac"},
        {"escape sequence", "\x1b[2Jboom", "\\x1b[2Jboom"},
        {"window title sequence", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
        {"line breaks and tab", "a\r\nb\tc", "a\\x0d\\x0ab\\x09c"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"C1 CSI as UTF-8",
         "\xc2\x9b"
         "31m",
         "\\xc2\\x9b"
         "31m"},
        {"raw C1 byte, not UTF-8",
         "\x9b"
         "31m",
         "\\x9b"
         "31m"},
        {"truncated sequence", "a\xe2\x82", "a\\xe2\\x82"},
        {"invalid lead byte", "\xff", "\\xff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextCodec::EscapeControls(c.text), c.escaped) << c.name;
    }
}

TEST(TextCodecTest, ParseInt32) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> value;
    };
    // The smallest value is written as a subtraction because 2147483648 alone does not fit a
    // 32-bit int. Whitespace is accepted around the number but not between sign and digits.
    const Case cases[] = {
        {"0", 0},
        {"17", 17},
        {"007", 7},
        {"+5", 5},
        {"-5", -5},
        {" 42 ", 42},
        {"\t-7\n", -7},
        {"12\r\n", 12},
        {"\v\f3", 3},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"- 5", std::nullopt},
        {"1 2", std::nullopt},
        {"5a", std::nullopt},
        {"first", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"\xd9\xa3", std::nullopt},  // ARABIC-INDIC DIGIT THREE is not a decimal digit here
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextCodec::ParseInt32(c.text), c.value) << "text: \"" << c.text << "\"";
    }
}

TEST(TextCodecTest, SplitKeepsEmptyFields) {
    struct Case {
        std::string text;
        std::vector<std::string> fields;
    };
    // The field count is the number of separators plus one, so "," gives two empty fields and an
    // empty text gives one.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"abc", {"abc"}},
        {"", {""}},
        {",", {"", ""}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {" a , b ", {" a ", " b "}},
        {"x\n,y\r\n", {"x\n", "y\r\n"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextCodec::Split(c.text, ','), c.fields) << "text: \"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace pz
