/*
 * Checks what HighscoreManager decides without a server: whether to upload a score, which record
 * to keep and which URL and credential to use. The table tests prepare a store and the static
 * answer fields, call the method and compare its result, or the stored record and the log lines. A
 * test that attaches a store of its own attaches store_ again before it ends, because GameState
 * works on the store attached last. The final test runs a whole upload against a port that refuses
 * the connection.
 */
#include "highscore/HighscoreManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "highscore/HighscoreFixture.h"
#include "support/ClosedPort.h"
#include "support/ScopedEnv.h"

namespace pz {
namespace {

using test::ScopedEnv;
using test::StoredRecord;

class HighscoreManagerTest : public test::HighscoreFixture {};

// The two questions have different answers. A record that was never accepted is due for upload
// whatever the new score is, while a new personal record needs a higher score. With 500 stored, a
// score of 499 gives true and false for the unsent record, but false and false for the accepted
// one.
TEST_F(HighscoreManagerTest, UploadAndRecordDecisions) {
    struct Case {
        const char* name;
        StoredRecord record;
        bool uuidKeyMissing;  // a record older than any accepted upload
        int score;
        bool shouldUpload;
        bool isNewRecord;
    };
    const StoredRecord none;
    // An empty UUID together with rank -1 is how a score looks that no server has accepted.
    const StoredRecord unsent{true, "", 500, -1};
    // A UUID marks the record as accepted, and then nothing but a higher score is worth another
    // upload.
    const StoredRecord accepted{true, "4f1c-88aa", 500, 12};
    const Case cases[] = {
        {"no record, zero", none, false, 0, true, true},
        {"no record, negative", none, false, -3, true, true},
        {"no record, positive", none, false, 700, true, true},
        {"unsent record, below", unsent, false, 499, true, false},
        {"unsent record, equal", unsent, false, 500, true, false},
        {"unsent record, above", unsent, false, 501, true, true},
        {"unsent record, negative", unsent, false, -1, true, false},
        {"record without UUID key, below", unsent, true, 100, true, false},
        {"accepted record, below", accepted, false, 499, false, false},
        {"accepted record, equal", accepted, false, 500, false, false},
        {"accepted record, above", accepted, false, 501, true, true},
        {"accepted record, zero", accepted, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore store;
        GameState::Attach(&store);
        // Writes the value alone, so the UUID key does not exist at all. The result must be the
        // same as for an empty UUID.
        if (c.uuidKeyMissing) {
            GameState::SaveHighscoreValue(c.record.value);
        } else {
            StoreRecord(c.record);
        }
        EXPECT_EQ(HighscoreManager::ShouldUploadScore(c.score), c.shouldUpload);
        EXPECT_EQ(HighscoreManager::IsNewPersonalRecord(c.score), c.isNewRecord);
    }
    // The stores of the loop end with their iterations, so GameState goes back to the one the
    // fixture owns.
    GameState::Attach(&store_);
}

// The record after a game ends offline, or after an answer.
TEST_F(HighscoreManagerTest, CacheUpdateStoresOnlyABetterScore) {
    struct Case {
        const char* name;
        StoredRecord before;
        bool hasError;
        std::optional<std::string> answer;  // highscoreUser, when present
        int score;
        StoredRecord after;
    };
    const StoredRecord none;
    const StoredRecord record{true, "old-uuid", 500, 9};
    const Case cases[] = {
        {"game over, no record", none, true, std::nullopt, 300, {true, "", 300, -1}},
        {"game over, no record, score 0: missing counts as 0", none, true, std::nullopt, 0, none},
        {"game over, no record, negative score", none, true, std::nullopt, -5, none},
        {"game over above the record", record, true, std::nullopt, 501, {true, "", 501, -1}},
        {"game over equal to the record", record, true, std::nullopt, 500, record},
        {"game over below the record", record, true, std::nullopt, 20, record},
        // A failure wins over whatever answer is still around.
        {"error with a stale answer", record, true, "Town,900,2,3,new", 800, {true, "", 800, -1}},
        {"valid answer above the record",
         record,
         false,
         "Town,900,2,3,new",
         800,
         {true, "new", 900, 3}},
        {"valid answer below the record", record, false, "Town,900,2,3,new", 400, record},
        // No answer but no error either: stored as a failure, no crash.
        {"no error and no answer", record, false, std::nullopt, 800, {true, "", 800, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore store;
        GameState::Attach(&store);
        StoreRecord(c.before);
        // Cleared after the record is set up, so the lines checked below come from the cache
        // update alone.
        test_.console.ClearCaptured();
        HighscoreManager::hasError = c.hasError;
        HighscoreManager::highscoreUser.reset();
        if (c.answer) {
            HighscoreManager::highscoreUser = HighscoreEntryData(*c.answer);
        }

        HighscoreManager::UpdateHighscoreCache(c.score);

        EXPECT_EQ(ReadRecord(), c.after);
        // The log is tied to the store: an unchanged record must produce no lines, a changed one
        // exactly these four in this order.
        const std::vector<std::string> expected =
            c.after == c.before
                ? std::vector<std::string>{}
                : std::vector<std::string>{"Update Highscore Cache", "UUID: " + c.after.uuid,
                                           "Population: " + std::to_string(c.after.value),
                                           "Rank: " + std::to_string(c.after.rank)};
        EXPECT_EQ(Lines(ConsoleChannel::Info), expected);
        // The update itself reports no error, even in the cases where hasError is set.
        EXPECT_TRUE(Lines(ConsoleChannel::Error).empty());
    }
    GameState::Attach(&store_);
}

TEST_F(HighscoreManagerTest, CacheUpdateIsOneCommit) {
    HighscoreManager::hasError = true;
    // UUID, value and rank belong together. One commit for the three means that no reader of the
    // store can find a new value beside an old UUID.
    const int commits = store_.CommitCount();
    HighscoreManager::UpdateHighscoreCache(300);
    EXPECT_EQ(store_.CommitCount(), commits + 1);
    EXPECT_EQ(ReadRecord(), (StoredRecord{true, "", 300, -1}));
}

// Two runs on one save file: the one that ends lower must not lower the
// record the other one stored meanwhile, whatever its own copy still says.
TEST_F(HighscoreManagerTest, CacheUpdateComparesWithTheRecordInTheFile) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("plazora-record-" + std::to_string(::getpid()));
    // A directory left by an earlier run with the same process id would bring its record along and
    // spoil the comparison.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "plazora.db";
    HighscoreManager::hasError = true;  // offline: the score itself is stored
    {
        // Both stores are opened before anything is written, so each begins with a copy that knows
        // no record.
        KeyValueStore first(file, test_.console);
        KeyValueStore second(file, test_.console);
        GameState::Attach(&first);
        HighscoreManager::UpdateHighscoreCache(3250);
        GameState::Attach(&second);  // read its copy before the first one wrote
        // Judged by the second store's own empty copy, 3090 would be a new record. It must lose
        // against the 3250 that is already in the file.
        HighscoreManager::UpdateHighscoreCache(3090);
        EXPECT_EQ(ReadRecord(), (StoredRecord{true, "", 3250, -1}))
            << "the second run sees the record in the file";
        HighscoreManager::UpdateHighscoreCache(3300);
        EXPECT_EQ(ReadRecord(), (StoredRecord{true, "", 3300, -1})) << "a better one still counts";
        // Done before the block ends, because first and second are destroyed there.
        GameState::Attach(&store_);
    }
    {
        // A store opened afresh has nothing but the file to read, so this shows that 3300 was
        // really written to disk.
        KeyValueStore next(file, test_.console);
        GameState::Attach(&next);
        EXPECT_EQ(ReadRecord(), (StoredRecord{true, "", 3300, -1})) << "the next start";
        GameState::Attach(&store_);
    }
    EXPECT_TRUE(Lines(ConsoleChannel::Error).empty());
    std::filesystem::remove_all(dir);
}

TEST_F(HighscoreManagerTest, CredentialIsTheConfiguredOneUnchanged) {
    Configure("https://scores.example/plazora/highscore/", "Aladdin:open sesame", nullptr);
    EXPECT_EQ(HighscoreManager::GetCredential(),
              (HttpClient::BasicCredential{"Aladdin", "open sesame"}));
    // The two bytes of the umlaut must come back as they were set, without being converted to
    // another character set.
    Configure("https://scores.example/plazora/highscore/", "j\xc3\xbcrgen:pass", nullptr);
    EXPECT_EQ(HighscoreManager::GetCredential(),
              (HttpClient::BasicCredential{"j\xc3\xbcrgen", "pass"}));
}

TEST_F(HighscoreManagerTest, EnvironmentOverridesTheSettingsFile) {
    // Both variables are set before the settings are built and stay in scope until the checks are
    // done, so it does not matter when the overrides are read.
    const ScopedEnv url(HighscoreManager::URL_VARIABLE,
                        "https://env.example:8443/plazora/highscore/");
    const ScopedEnv credential(HighscoreManager::CREDENTIAL_VARIABLE, "env:Hunter2-secret");
    // The password is the same as in CREDENTIAL and already on the list. The Base64 form differs
    // because of the other user name.
    secrets_.push_back(TextCodec::Base64Encode("env:Hunter2-secret"));
    Settings settings = MakeSettings(HighscoreManager::EnvOverrides());
    // Values set here stand for those of the file, and both must lose against the environment.
    settings.Set(HighscoreManager::URL_SETTING, "https://file.example/plazora/highscore/");
    settings.Set(HighscoreManager::CREDENTIAL_SETTING, "file:pw");

    HighscoreManager::Configure(settings, nullptr);

    EXPECT_EQ(HighscoreManager::webUrl, "https://env.example:8443/plazora/highscore/");
    EXPECT_EQ(HighscoreManager::GetCredential(),
              (HttpClient::BasicCredential{"env", "Hunter2-secret"}));
}

TEST_F(HighscoreManagerTest, RefusedConnectionFailsTheUpload) {
    const test::ClosedPort closed;
    ASSERT_NE(closed.Port(), 0);
    client_ = std::make_unique<HttpClient>();
    Configure("https://127.0.0.1:" + std::to_string(closed.Port()) + "/plazora/highscore/",
              CREDENTIAL, client_.get());
    StoreRecord({true, "old-uuid", 500, 9});
    // An answer from an earlier upload. It must be gone after the failure, or the cache update
    // could take it for the answer to this one.
    HighscoreManager::highscoreUser = HighscoreEntryData("Old,1,1,1,old");  // from before

    const ProcessRef upload = StartUpload("Mayor", 700, 2);
    EXPECT_TRUE(upload.IsRunning());  // nothing is decided before a frame
    ASSERT_TRUE(RunUntilFinished(upload));

    EXPECT_TRUE(HighscoreManager::hasError);
    EXPECT_FALSE(HighscoreManager::highscoreUser.has_value());
    ASSERT_TRUE(HighscoreManager::errorMessage.has_value());
    // The port in the message tells the player which address was refused.
    EXPECT_NE(HighscoreManager::errorMessage->find(std::to_string(closed.Port())),
              std::string::npos)
        << *HighscoreManager::errorMessage;
    EXPECT_EQ(
        Lines(ConsoleChannel::Error),
        std::vector<std::string>{"Highscore upload failed: " + *HighscoreManager::errorMessage});
    // 700 beats the stored 500, so the score replaces the record although the upload failed. The
    // old UUID and rank go with it, which leaves the new record marked as unsent.
    EXPECT_EQ(ReadRecord(), (StoredRecord{true, "", 700, -1}));
    EXPECT_EQ(Lines(ConsoleChannel::Info),
              (std::vector<std::string>{"Update Score: 700", "Update Highscore Cache",
                                        "UUID: ", "Population: 700", "Rank: -1"}));
    // A failed request must not stay behind in the client.
    EXPECT_EQ(client_->ActiveCount(), 0u);
}

}  // namespace
}  // namespace pz
