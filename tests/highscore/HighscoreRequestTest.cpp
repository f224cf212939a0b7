/*
 * Pins down how the parts of an upload request are formed from the credential, the player's name
 * and the numbers. These are pure functions on strings, so the tests run tables of inputs without
 * the fixture or a server. They matter together because the body is split at commas, and a name
 * must not be able to shift the fields after it.
 */
#include "highscore/HighscoreRequest.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/TextCodec.h"

namespace pz {
namespace {

TEST(HighscoreRequestTest, SplitCredentialAtTheFirstColonKeepingTheBytes) {
    struct Case {
        std::string credential;
        HttpClient::BasicCredential split;
    };
    // Further colons belong to the password: "mayor:pa:ss:" gives "mayor" and "pa:ss:". Without a
    // colon the whole text is the user and the password is empty.
    const Case cases[] = {
        {"Aladdin:open sesame", {"Aladdin", "open sesame"}},
        {"mayor:pa:ss:", {"mayor", "pa:ss:"}},
        {"mayor:", {"mayor", ""}},
        {":secret", {"", "secret"}},
        {"no-colon", {"no-colon", ""}},
        {"", {"", ""}},
        // UTF-8 stays UTF-8: no conversion to a narrower character set.
        {"j\xc3\xbcrgen:pass\xe2\x82\xacword", {"j\xc3\xbcrgen", "pass\xe2\x82\xacword"}},
    };
    for (const auto& c : cases) {
        const HttpClient::BasicCredential split = HighscoreRequest::SplitCredential(c.credential);
        EXPECT_EQ(split.user, c.split.user) << c.credential;
        EXPECT_EQ(split.password, c.split.password) << c.credential;
    }
}

TEST(HighscoreRequestTest, SanitizeUserNameRemovesFieldAndLineSeparators) {
    struct Case {
        std::string name;
        std::string sanitized;
    };
    // Separators are removed, not replaced, so "Mayor,999999,7" closes up to "Mayor9999997". A
    // name made up of separators ends as an empty string.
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
    // An empty name still leaves its comma in place, so the score stays the second field.
    EXPECT_EQ(HighscoreRequest::UploadBody("", -1, 0), ",-1,0");
    // A forged name cannot add fields or lines of its own.
    const std::string body = HighscoreRequest::UploadBody("Evil,2147483647,9\r\nNext", 5, 3);
    // The two commas and the line break of the name are gone, and the two commas left are those of
    // the body itself.
    EXPECT_EQ(body, "Evil21474836479Next,5,3");
    EXPECT_EQ(TextCodec::Split(body, ',').size(), 3u);
}

}  // namespace
}  // namespace pz
