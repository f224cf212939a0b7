#include "highscore/HighscoreRequest.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/TextCodec.h"

namespace pz {
namespace {

TEST(HighscoreRequestTest, AuthorizationHeaderIsBasicOfLatin1Bytes) {
    struct Case {
        std::string credential;
        std::string header;
    };
    const Case cases[] = {
        // RFC 7617's example.
        {"Aladdin:open sesame", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        // u-umlaut is the single byte 0xFC, not UTF-8's two bytes.
        {"j\xc3\xbcrgen:pass", "Basic avxyZ2VuOnBhc3M="},
        // The euro sign has no Latin-1 byte.
        {"user\xe2\x82\xac:pw", "Basic dXNlcj86cHc="},
        {"", "Basic "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HighscoreRequest::AuthorizationHeader(c.credential), c.header) << c.credential;
    }
}

TEST(HighscoreRequestTest, SanitizeUserNameRemovesFieldAndLineSeparators) {
    struct Case {
        std::string name;
        std::string sanitized;
    };
    const Case cases[] = {
        {"Mayor", "Mayor"},
        {"Zo\xc3\xab Smith", "Zo\xc3\xab Smith"},
        {"Mayor,999999,7", "Mayor9999997"},
        {"two\r\nlines\n", "twolines"},
        {",\r\n,", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HighscoreRequest::SanitizeUserName(c.name), c.sanitized) << c.name;
    }
}

TEST(HighscoreRequestTest, UploadBodyHasExactlyThreeFields) {
    EXPECT_EQ(HighscoreRequest::UploadBody("Mayor", 300, 2), "Mayor,300,2");
    EXPECT_EQ(HighscoreRequest::UploadBody("", -1, 0), ",-1,0");
    // A forged name cannot add fields or lines of its own.
    const std::string body = HighscoreRequest::UploadBody("Evil,2147483647,9\r\nNext", 5, 3);
    EXPECT_EQ(body, "Evil21474836479Next,5,3");
    EXPECT_EQ(TextCodec::Split(body, ',').size(), 3u);
}

}  // namespace
}  // namespace pz
