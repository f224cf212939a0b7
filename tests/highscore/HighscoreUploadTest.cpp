/*
 * Follows whole uploads over HTTPS, from StartUpload through the frame loop to the stored record,
 * the static result fields and the log. A test first tells the server what to answer, then runs
 * the upload to its end and reads in the server's request log what was really sent. Where a suite
 * shares its server, new requests are counted from a mark taken in SetUp; the tests of non-ASCII
 * credentials start a server of their own. Whenever client_ is replaced, Configure has to follow,
 * because HighscoreManager was given the address of the old client.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "highscore/HighscoreFixture.h"
#include "highscore/HighscoreManager.h"
#include "support/NginxServer.h"

// Uploads against a real HTTPS server: nginx on loopback, started once per
// suite, answering with the canned answer each test sets.

namespace pz {
namespace {

using test::NginxServer;
using test::StoredRecord;

class HighscoreServerTest : public test::HighscoreFixture {
  protected:
    static void SetUpTestSuite() {
        // With a tool missing server_ stays null, and SetUp then skips each test instead of
        // failing it.
        if (NginxServer::MissingTools().empty()) {
            // A free port: suites may run in parallel, and the URL is a setting.
            server_ = std::make_unique<NginxServer>(
                NginxServer::Options{0, AuthorizationFor(CREDENTIAL)});
        }
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        // The base comes first because googletest runs TearDown even after a skip or a failed
        // assertion, and TearDown undoes what the base set up.
        HighscoreFixture::SetUp();
        if (!server_) {
            GTEST_SKIP() << "the upload tests need a local nginx: " << NginxServer::MissingTools();
        }
        ASSERT_TRUE(server_->Running()) << server_->Error();
        // Requests of earlier tests of the suite are already in the log.
        logged_ = server_->LoggedRequests().size();
        // The client is told to trust the test server's own CA; without it the certificate would
        // be refused.
        client_ = std::make_unique<HttpClient>(HttpClient::Options{server_->CaFile()});
        Configure(server_->Url(), CREDENTIAL, client_.get());
    }

    // What the server saw since the test began, once `count` requests are
    // there. nginx logs a request just after answering it, so a test whose
    // requests reach the server waits for them here: a late line would land
    // in the next test.
    std::vector<NginxServer::LoggedRequest> NewRequests(std::size_t count) const {
        // The count handed to the server covers the whole log, so the requests of earlier tests
        // are added to it. With logged_ at 3 and a count of 2, this asks for 5 entries and returns
        // the last two.
        auto all = server_->LoggedRequests(logged_ + count);
        // If the log holds fewer entries than the mark, the clamp yields an empty result instead
        // of an iterator past the end.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(logged_, all.size())),
                all.end()};
    }

    // Starts an upload against the stalled server and runs frames until the
    // server holds the request and is trickling out its answer.
    ProcessRef StartStalledUpload() {
        server_->SetStalled(true);
        // Taken before the upload starts, so that a rise in the counter can come only from this
        // request.
        const std::size_t forwarded = server_->ForwardedCount();
        const ProcessRef upload = StartUpload("Mayor", 1000, 1);
        // The frame budget ends the loop if the request never gets through, and the check after it
        // then reports that.
        for (int frame = 0; frame < FRAME_BUDGET && server_->ForwardedCount() == forwarded;
             ++frame) {
            test_.Frames(1);
            client_->WaitForActivity(std::chrono::milliseconds(20));
        }
        // An EXPECT and not an ASSERT, since the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_GT(server_->ForwardedCount(), forwarded);
        server_->SetStalled(false);  // for the requests after this one
        return upload;
    }

    // Static, so the tests of a suite share one server. Suites derived from this class use the
    // same variable, which works because googletest finishes one suite before it sets up the next.
    static inline std::unique_ptr<NginxServer> server_;
    std::size_t logged_ = 0;
};

// One server answer with everything it should lead to. The table fills the members by position, so
// their order here must match the rows, and a new member needs a default or a value in each row.
struct AnswerCase {
    const char* name;
    int status;
    std::string answer;
    StoredRecord before;
    int score;
    // What the server saw and what the game concluded.
    int sentScore = 0;
    bool hasError = false;
    // Without a value the test demands that highscoreUser is empty as well. An answer that was
    // parsed but rejected is still kept, and its text ends in "invalid".
    std::optional<std::string> user;  // "city,population,icon,rank,uuid,valid"
    std::optional<std::string> errorMessage;
    StoredRecord after;
    std::vector<std::string> infoLines;
    std::vector<std::string> errorLines;
    // Last and with a default, so a row names a credential only when it is meant to be refused.
    std::string credential = test::HighscoreFixture::CREDENTIAL;
};

// googletest finds this by argument-dependent lookup and uses it to print the parameter, which
// would otherwise appear as a dump of bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

// Puts an entry into one line, in the field order of the server's answer with the validity added,
// so a mismatch shows all the fields at once.
std::string Describe(const HighscoreEntryData& entry) {
    return entry.cityName + "," + std::to_string(entry.population) + "," +
           std::to_string(entry.cityIcon) + "," + std::to_string(entry.nr) + "," + entry.uuid +
           "," + (entry.isValid ? "valid" : "invalid");
}

// The lines a changed record leaves in the log. Rows that leave the record as it was must not
// expect them.
std::vector<std::string> CacheLines(const StoredRecord& record) {
    return {"Update Highscore Cache", "UUID: " + record.uuid,
            "Population: " + std::to_string(record.value), "Rank: " + std::to_string(record.rank)};
}

// The first list is taken by value, so callers can extend the same beginning several times without
// changing it.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const StoredRecord NONE;
const StoredRecord RECORD{true, "old-uuid", 500, 9};
// What remains when an upload of 1000 fails and no higher record exists: the score itself, no UUID
// and rank -1.
const StoredRecord FAILED_1000{true, "", 1000, -1};
// Its population of 1200 differs on purpose from the scores sent, so a stored 1200 can only have
// come from the answer.
const std::string FIVE = "Springfield,1200,3,17,abc-123";
const std::string INVALID_ENTRY = "Highscore answer is not a valid entry";

// The rows vary three things: the answer, the record stored before and the credential. Where the
// score beats the record, a valid answer stores its own population, rank and UUID, and a failure
// stores the score as unsent. Where it does not, the record is sent in its place and stays as it
// was whatever the server says, so no cache lines are expected.
std::vector<AnswerCase> AnswerCases() {
    const std::vector<std::string> sent1000 = {"Update Score: 1000"};
    // "Upload successful" speaks of the transfer, not of the content. It is logged for any status
    // 200 with a body, so the rows with an unusable entry expect this line as well as an error.
    const std::vector<std::string> answered1000 = Concat(sent1000, {"Upload successful"});
    // A field that cannot be read as a number becomes 0 and makes the entry invalid: "lots" gives
    // population 0, "first" gives rank 0. Too few fields cost two error lines, one for the count
    // and one for the entry, while a bad number costs one. A missing UUID is no error and is
    // stored as an empty string, so such a record still looks unsent. An empty body never reaches
    // the parser, which is why that row expects no user.
    return {
        {"FiveFields",
         200,
         FIVE,
         NONE,
         1000,
         1000,
         false,
         "Springfield,1200,3,17,abc-123,valid",
         std::nullopt,
         {true, "abc-123", 1200, 17},
         Concat(answered1000, CacheLines({true, "abc-123", 1200, 17})),
         {}},
        {"FourFieldsHaveNoUuid",
         200,
         "Springfield,1200,3,17",
         NONE,
         1000,
         1000,
         false,
         "Springfield,1200,3,17,,valid",
         std::nullopt,
         {true, "", 1200, 17},
         Concat(answered1000, CacheLines({true, "", 1200, 17})),
         {}},
        {"ThreeFields",
         200,
         "Springfield,1200,3",
         NONE,
         1000,
         1000,
         true,
         "Springfield,1200,3,0,,invalid",
         std::nullopt,
         FAILED_1000,
         Concat(answered1000, CacheLines(FAILED_1000)),
         {"Highscore answer has 3 comma-separated fields, expected at least 4 (city name, "
          "population, city icon, rank)",
          INVALID_ENTRY}},
        {"RankNotANumber",
         200,
         "Springfield,1200,3,first,abc-123",
         NONE,
         1000,
         1000,
         true,
         "Springfield,1200,3,0,abc-123,invalid",
         std::nullopt,
         FAILED_1000,
         Concat(answered1000, CacheLines(FAILED_1000)),
         {INVALID_ENTRY}},
        {"EmptyAnswer",
         200,
         "",
         NONE,
         1000,
         1000,
         true,
         std::nullopt,
         "Empty text",
         FAILED_1000,
         Concat(sent1000, CacheLines(FAILED_1000)),
         {"Upload not successful"}},
        {"NotFound",
         404,
         "no such list",
         NONE,
         1000,
         1000,
         true,
         std::nullopt,
         "HTTP/1.1 404 Not Found",
         FAILED_1000,
         Concat(sent1000, CacheLines(FAILED_1000)),
         {"Highscore upload failed: HTTP/1.1 404 Not Found"}},
        {"ServerError",
         500,
         FIVE,
         NONE,
         1000,
         1000,
         true,
         std::nullopt,
         "HTTP/1.1 500 Internal Server Error",
         FAILED_1000,
         Concat(sent1000, CacheLines(FAILED_1000)),
         {"Highscore upload failed: HTTP/1.1 500 Internal Server Error"}},
        {"WrongCredential",
         200,
         FIVE,
         NONE,
         1000,
         1000,
         true,
         std::nullopt,
         "HTTP/1.1 401 Unauthorized",
         FAILED_1000,
         Concat(sent1000, CacheLines(FAILED_1000)),
         {"Highscore upload failed: HTTP/1.1 401 Unauthorized"},
         "mayor:wrong-secret"},
        // Above the stored record.
        {"AboveRecordValidAnswer",
         200,
         FIVE,
         RECORD,
         1000,
         1000,
         false,
         "Springfield,1200,3,17,abc-123,valid",
         std::nullopt,
         {true, "abc-123", 1200, 17},
         Concat(answered1000, CacheLines({true, "abc-123", 1200, 17})),
         {}},
        {"AboveRecordServerError",
         500,
         "",
         RECORD,
         1000,
         1000,
         true,
         std::nullopt,
         "HTTP/1.1 500 Internal Server Error",
         FAILED_1000,
         Concat(sent1000, CacheLines(FAILED_1000)),
         {"Highscore upload failed: HTTP/1.1 500 Internal Server Error"}},
        {"AboveRecordInvalidAnswer",
         200,
         "Springfield,lots,3,17",
         RECORD,
         1000,
         1000,
         true,
         "Springfield,0,3,17,,invalid",
         std::nullopt,
         FAILED_1000,
         Concat(answered1000, CacheLines(FAILED_1000)),
         {INVALID_ENTRY}},
        // At most the record: the record is sent instead and the store keeps it.
        {"BelowRecordValidAnswer",
         200,
         FIVE,
         RECORD,
         400,
         500,
         false,
         "Springfield,1200,3,17,abc-123,valid",
         std::nullopt,
         RECORD,
         {"Update Score: 400", "Upload successful"},
         {}},
        {"EqualToRecordValidAnswer",
         200,
         FIVE,
         RECORD,
         500,
         500,
         false,
         "Springfield,1200,3,17,abc-123,valid",
         std::nullopt,
         RECORD,
         {"Update Score: 500", "Upload successful"},
         {}},
        {"BelowRecordEmptyAnswer",
         200,
         "",
         RECORD,
         400,
         500,
         true,
         std::nullopt,
         "Empty text",
         RECORD,
         {"Update Score: 400"},
         {"Upload not successful"}},
        {"BelowRecordNotFound",
         404,
         "",
         RECORD,
         400,
         500,
         true,
         std::nullopt,
         "HTTP/1.1 404 Not Found",
         RECORD,
         {"Update Score: 400"},
         {"Highscore upload failed: HTTP/1.1 404 Not Found"}},
    };
}

// Adds the table parameter to the server fixture, so each row runs as a test of its own with a
// fresh store and client.
class HighscoreAnswerTest : public HighscoreServerTest,
                            public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HighscoreAnswerTest, AnswerSetsStateStoreAndLog) {
    const AnswerCase& c = GetParam();
    server_->SetAnswer(c.status, c.answer);
    StoreRecord(c.before);
    // The server was started with CREDENTIAL as the one it accepts, so any other is refused
    // whatever answer is set. It also has to join the secrets, or TearDown would not look for it
    // in the log.
    if (c.credential != CREDENTIAL) {
        Configure(server_->Url(), c.credential, client_.get());
        secrets_.push_back(c.credential);
        secrets_.push_back(TextCodec::Base64Encode(c.credential));
    }
    // Nothing logged while the test was being prepared may count among the expected lines.
    test_.console.ClearCaptured();

    const ProcessRef upload = StartUpload("Mayor", c.score, 4);
    ASSERT_TRUE(RunUntilFinished(upload));

    // The request as the server saw it.
    const auto requests = NewRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].authorization, AuthorizationFor(c.credential));
    // A wrong credential is answered with 401 before the canned status comes into play.
    EXPECT_EQ(requests[0].status, c.credential == CREDENTIAL ? c.status : 401);
    if (c.credential == CREDENTIAL) {  // a refused body is never read
        EXPECT_EQ(requests[0].body, "Mayor," + std::to_string(c.sentScore) + ",4");
    }

    EXPECT_EQ(HighscoreManager::hasError, c.hasError);
    // Must stop the test on a mismatch, because the comparison below dereferences both values.
    ASSERT_EQ(HighscoreManager::highscoreUser.has_value(), c.user.has_value());
    if (c.user) {
        EXPECT_EQ(Describe(*HighscoreManager::highscoreUser), *c.user);
    }
    // Both sides are optional, so a row without a message also demands that none was set.
    EXPECT_EQ(HighscoreManager::errorMessage, c.errorMessage);
    EXPECT_EQ(ReadRecord(), c.after);
    EXPECT_EQ(Lines(ConsoleChannel::Info), c.infoLines);
    EXPECT_EQ(Lines(ConsoleChannel::Error), c.errorLines);
    EXPECT_EQ(client_->ActiveCount(), 0u);
}

// googletest allows only letters, digits and underscores in these names and wants them unique, so
// the name of a new row has to keep to that.
INSTANTIATE_TEST_SUITE_P(Answers, HighscoreAnswerTest, ::testing::ValuesIn(AnswerCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HighscoreServerTest, BodyIsTheSanitizedNameInUtf8) {
    server_->SetAnswer(200, FIVE);
    // The comma and the line break are dropped, but the space after the comma stays. The two bytes
    // of the accented letter pass unchanged.
    const ProcessRef upload = StartUpload("Zo\xc3\xab, the\r\nMayor", 1000, 2);
    ASSERT_TRUE(RunUntilFinished(upload));
    const auto requests = NewRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "Zo\xc3\xab theMayor,1000,2");
    EXPECT_FALSE(HighscoreManager::hasError);
}

TEST_F(HighscoreServerTest, ASecondUploadClearsTheFirstOnesFailure) {
    server_->SetAnswer(404, "");
    // The failure leaves 1000 stored as an unsent record. The next score of 1100 is higher, so it
    // is sent as it is.
    ASSERT_TRUE(RunUntilFinished(StartUpload("Mayor", 1000, 1)));
    ASSERT_TRUE(HighscoreManager::hasError);

    server_->SetAnswer(200, FIVE);
    ASSERT_TRUE(RunUntilFinished(StartUpload("Mayor", 1100, 1)));
    const auto requests = NewRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, "Mayor,1000,1");
    EXPECT_EQ(requests[1].body, "Mayor,1100,1");
    // The flag is static and was true a moment ago, so the second upload must have cleared it.
    EXPECT_FALSE(HighscoreManager::hasError);
    ASSERT_TRUE(HighscoreManager::highscoreUser.has_value());
    EXPECT_EQ(HighscoreManager::highscoreUser->uuid, "abc-123");
    EXPECT_EQ(ReadRecord(), (StoredRecord{true, "abc-123", 1200, 17}));
    // Afterwards the accepted record is not sent again for a lower score.
    EXPECT_FALSE(HighscoreManager::ShouldUploadScore(1100));
    // The record is now the 1200 of the answer and not the 1100 that was sent, so 1201 is the
    // lowest score that beats it.
    EXPECT_TRUE(HighscoreManager::ShouldUploadScore(1201));
}

TEST_F(HighscoreServerTest, UntrustedCertificateFailsWithoutReachingTheServer) {
    server_->SetAnswer(200, FIVE);
    // The system's trust store only: the test CA is unknown to it.
    client_ = std::make_unique<HttpClient>();
    // HighscoreManager still has the address of the client just replaced, so it needs the new one
    // before the upload starts.
    Configure(server_->Url(), CREDENTIAL, client_.get());

    ASSERT_TRUE(RunUntilFinished(StartUpload("Mayor", 1000, 1)));

    EXPECT_TRUE(HighscoreManager::hasError);
    EXPECT_FALSE(HighscoreManager::highscoreUser.has_value());
    ASSERT_TRUE(HighscoreManager::errorMessage.has_value());
    // Looks for one word only, because the full text depends on the TLS library.
    EXPECT_NE(HighscoreManager::errorMessage->find("certificate"), std::string::npos)
        << *HighscoreManager::errorMessage;
    EXPECT_EQ(ReadRecord(), FAILED_1000);
    // The TLS handshake breaks off before any HTTP request is sent, so there is no log entry to
    // wait for.
    EXPECT_TRUE(NewRequests(0).empty());
}

TEST_F(HighscoreServerTest, MissingConfigurationFailsAtOnceAndContactsNothing) {
    struct Case {
        const char* name;
        std::string url;
        std::string credential;
        bool connectClient;
        std::vector<std::string> named;  // what the message must point to
    };
    const Case cases[] = {
        {"no credential",
         server_->Url(),
         "",
         true,
         {"highscore.credential", "PLAZORA_HIGHSCORE_CREDENTIAL"}},
        {"no URL", "", CREDENTIAL, true, {"highscore.url", "PLAZORA_HIGHSCORE_URL"}},
        {"nothing", "", "", true, {"highscore.url", "highscore.credential"}},
        {"credential without a colon",
         server_->Url(),
         "Hunter2-secret",
         true,
         {"highscore.credential", "user:password"}},
        {"no HTTP client", server_->Url(), CREDENTIAL, false, {"HTTP client"}},
    };
    server_->SetAnswer(200, FIVE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A store per case keeps the 1000 written by one case from being the starting record of
        // the next.
        KeyValueStore store;
        GameState::Attach(&store);
        StoreRecord(RECORD);
        Configure(c.url, c.credential, c.connectClient ? client_.get() : nullptr);
        test_.console.ClearCaptured();

        const ProcessRef upload = StartUpload("Mayor", 1000, 1);
        // The opposite of a refused connection, where the upload is still running at this point.
        // Missing configuration is found when the process starts, before there is a request to
        // wait for.
        EXPECT_FALSE(upload.IsRunning());  // decided before any frame
        EXPECT_EQ(client_->ActiveCount(), 0u);

        EXPECT_TRUE(HighscoreManager::hasError);
        EXPECT_FALSE(HighscoreManager::highscoreUser.has_value());
        ASSERT_TRUE(HighscoreManager::errorMessage.has_value());
        const auto errors = Lines(ConsoleChannel::Error);
        // One line even when both settings are missing; it then has to name both.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "Highscore upload failed: " + *HighscoreManager::errorMessage);
        EXPECT_NE(errors[0].find("not configured"), std::string::npos) << errors[0];
        for (const auto& name : c.named) {
            EXPECT_NE(errors[0].find(name), std::string::npos) << errors[0];
        }
        // The score is kept although nothing was sent: 1000 beats the 500 of the record and is
        // stored as unsent.
        EXPECT_EQ(ReadRecord(), (StoredRecord{true, "", 1000, -1}));
    }
    GameState::Attach(&store_);
    // A request started by mistake would get its chance to go out in these frames, before the log
    // is checked.
    test_.Frames(3);
    EXPECT_TRUE(NewRequests(0).empty());
}

TEST_F(HighscoreServerTest, DestroyingTheOwnerReleasesTheRequest) {
    server_->SetAnswer(200, FIVE);
    StoreRecord(RECORD);
    // The stall holds the request open, so the owner can be destroyed while the upload is certain
    // to be under way.
    const ProcessRef upload = StartStalledUpload();
    ASSERT_TRUE(upload.IsRunning());
    ASSERT_EQ(client_->ActiveCount(), 1u);
    test_.console.ClearCaptured();

    test_.GetScene().Destroy(Owner().GetSceneObject());
    // Makes Owner() create a new object for the upload further down instead of returning the
    // destroyed one.
    owner_ = nullptr;
    test_.Frames(1);

    EXPECT_FALSE(upload.IsRunning());
    EXPECT_EQ(client_->ActiveCount(), 0u);
    // More frames give a late answer the chance to show up, which the checks below would then
    // notice.
    test_.Frames(5);
    // Abandoned, not failed: nothing changed and nothing was logged.
    EXPECT_FALSE(HighscoreManager::hasError);
    EXPECT_FALSE(HighscoreManager::errorMessage.has_value());
    // A failed upload of 1000 would have replaced the 500. The abandoned one must leave the record
    // with its UUID and rank.
    EXPECT_EQ(ReadRecord(), RECORD);
    EXPECT_TRUE(test_.console.Captured().empty());

    // The client serves the next upload as usual.
    ASSERT_TRUE(RunUntilFinished(StartUpload("Mayor", 1000, 1)));
    EXPECT_FALSE(HighscoreManager::hasError);
    EXPECT_EQ(ReadRecord(), (StoredRecord{true, "abc-123", 1200, 17}));
    EXPECT_EQ(NewRequests(2).size(), 2u);  // the abandoned one is logged once nginx sees it closed
}

TEST_F(HighscoreServerTest, ClientGoingAwayMidUploadFailsIt) {
    server_->SetAnswer(200, FIVE);
    const ProcessRef upload = StartStalledUpload();
    ASSERT_TRUE(upload.IsRunning());
    // The manager gives up the address before the client is destroyed. The running upload was
    // started with that client and has to notice its end by itself.
    Configure(server_->Url(), CREDENTIAL, nullptr);
    client_.reset();

    // The poll in the frame service skips a null client_, so the frame can run without one. This
    // single frame must be enough to end the upload.
    test_.Frames(1);

    EXPECT_FALSE(upload.IsRunning());
    EXPECT_TRUE(HighscoreManager::hasError);
    EXPECT_EQ(HighscoreManager::errorMessage, "HTTP client shut down before the request completed");
    EXPECT_EQ(ReadRecord(), FAILED_1000);
    EXPECT_EQ(NewRequests(1).size(), 1u);
}

TEST_F(HighscoreServerTest, AnswerCutAtTheSizeLimitIsAFailure) {
    // What arrived of an answer over the limit may be cut anywhere, even
    // where it still reads as a valid entry ("Springfield,1200,3,17,ab").
    server_->SetAnswer(200, "Springfield,1200,3,17,abc-123-and-a-long-identifier");
    // The last number is the limit in bytes that the message below repeats.
    // "Springfield,1200,3,17," takes 22 bytes, so the cut at 24 falls after "ab" and leaves five
    // fields that would parse.
    client_ = std::make_unique<HttpClient>(HttpClient::Options{server_->CaFile(), 30, 24});
    Configure(server_->Url(), CREDENTIAL, client_.get());

    ASSERT_TRUE(RunUntilFinished(StartUpload("Mayor", 1000, 1)));

    EXPECT_TRUE(HighscoreManager::hasError);
    EXPECT_FALSE(HighscoreManager::highscoreUser.has_value());
    EXPECT_EQ(HighscoreManager::errorMessage, "Response longer than 24 bytes");
    // The score is stored, not the 1200 from the part of the answer that did arrive.
    EXPECT_EQ(ReadRecord(), FAILED_1000);
    EXPECT_EQ(NewRequests(1).size(), 1u);
}

TEST_F(HighscoreServerTest, AnswersThatAreNoEntryFailTheUpload) {
    struct Case {
        const char* name;
        std::string raw;
        std::string errorMessage;
    };
    // Raw answers are sent as written, status line included, which allows replies that a canned
    // status and body cannot express. In the second one the control bytes 0x1b and 0x07 each turn
    // into a question mark, while the printable characters between them stay.
    const Case cases[] = {
        // The body reads as a valid entry, but a redirect is not the answer.
        {"redirect",
         "HTTP/1.1 302 Found\r\nLocation: https://elsewhere.invalid/\r\nContent-Length: " +
             std::to_string(FIVE.size()) + "\r\n\r\n" + FIVE,
         "HTTP/1.1 302 Found"},
        // The server's reason phrase reaches the log only as printable ASCII.
        {"escapes in the reason phrase",
         "HTTP/1.1 500 \x1b]0;owned\x07\x1b[2JOops\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 500 ?]0;owned??[2JOops"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each answer, so that both begin without a record and must end with the
        // same failed 1000.
        KeyValueStore store;
        GameState::Attach(&store);
        server_->SetRawAnswer(c.raw);
        test_.console.ClearCaptured();

        ASSERT_TRUE(RunUntilFinished(StartUpload("Mayor", 1000, 1)));

        EXPECT_TRUE(HighscoreManager::hasError);
        EXPECT_FALSE(HighscoreManager::highscoreUser.has_value());
        EXPECT_EQ(HighscoreManager::errorMessage, c.errorMessage);
        EXPECT_EQ(Lines(ConsoleChannel::Error),
                  std::vector<std::string>{"Highscore upload failed: " + c.errorMessage});
        EXPECT_EQ(ReadRecord(), FAILED_1000);
    }
    GameState::Attach(&store_);
    // One request per case. A client that followed the redirect would not have reported the 302 as
    // its error.
    EXPECT_EQ(NewRequests(2).size(), 2u);
}

TEST_F(HighscoreServerTest, SilentServerFailsTheUploadAtTheTimeLimit) {
    server_->SetSilent();
    HttpClient::Options options{server_->CaFile()};
    // Far below the time RunUntilFinished allows, so the client's own limit ends the upload and
    // not the frame budget.
    options.totalTimeoutSeconds = 1;
    client_ = std::make_unique<HttpClient>(options);
    Configure(server_->Url(), CREDENTIAL, client_.get());

    ASSERT_TRUE(RunUntilFinished(StartUpload("Mayor", 1000, 1)));

    EXPECT_TRUE(HighscoreManager::hasError);
    ASSERT_TRUE(HighscoreManager::errorMessage.has_value());
    EXPECT_NE(HighscoreManager::errorMessage->find("timed out"), std::string::npos)
        << *HighscoreManager::errorMessage;
    EXPECT_EQ(ReadRecord(), FAILED_1000);
    // The request that ran out of time must be released by the client as well.
    EXPECT_EQ(client_->ActiveCount(), 0u);
    EXPECT_EQ(NewRequests(1).size(), 1u);  // logged once nginx sees the client gone
}

// Credentials beyond ASCII, checked by nginx's own auth_basic against a user
// file that holds them as UTF-8.
class HighscoreBasicAuthTest : public test::HighscoreFixture {
  protected:
    // The umlaut takes two bytes in UTF-8 and the euro sign three, so a conversion would change
    // the length as well as the content.
    static constexpr const char* UMLAUT_USER = "m\xc3\xa4yor:pass\xe2\x82\xacword";
    static constexpr const char* CYRILLIC_USER =
        "\xd0\xbc\xd1\x8d\xd1\x80:\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c";

    void SetUp() override {
        HighscoreFixture::SetUp();
        if (const std::string missing = NginxServer::MissingTools(); !missing.empty()) {
            GTEST_SKIP() << "the upload tests need a local nginx: " << missing;
        }
        NginxServer::Options options;
        options.port = 0;
        options.basicUsers = {UMLAUT_USER, CYRILLIC_USER};
        // A server per test, because it needs a user file instead of the fixed header the other
        // suites compare with. Configure is left to the test, which calls it with a different
        // credential for each case.
        server_ = std::make_unique<NginxServer>(options);
        ASSERT_TRUE(server_->Running()) << server_->Error();
        server_->SetAnswer(200, FIVE);
        client_ = std::make_unique<HttpClient>(HttpClient::Options{server_->CaFile()});
    }

    std::unique_ptr<NginxServer> server_;
};

TEST_F(HighscoreBasicAuthTest, Utf8CredentialGoesOutByteForByte) {
    struct Case {
        const char* name;
        std::string credential;
        bool accepted;
    };
    // The accepted rows show that the bytes arrive unchanged. The refused ones show that nginx
    // really compares them, since each differs from an entry of the user file in a single
    // character.
    const Case cases[] = {
        {"umlaut and euro sign", UMLAUT_USER, true},
        {"Cyrillic", CYRILLIC_USER, true},
        // What a conversion to Latin-1 made of the euro sign.
        {"question mark for the euro sign", "m\xc3\xa4yor:pass?word", false},
        // And of the umlaut: one byte where the file has two.
        {"Latin-1 umlaut", "m\xe4yor:pass\xe2\x82\xacword", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cut at the first colon, the place where the credential is split for the request.
        const std::string password = c.credential.substr(c.credential.find(':') + 1);
        secrets_.insert(secrets_.end(),
                        {c.credential, password, TextCodec::Base64Encode(c.credential)});
        KeyValueStore store;
        GameState::Attach(&store);
        Configure(server_->Url(), c.credential, client_.get());
        // The cases share one server, so each counts from the log as it stands now and waits for
        // exactly one more entry.
        const std::size_t before = server_->LoggedRequests().size();

        ASSERT_TRUE(RunUntilFinished(StartUpload("Mayor", 1000, 1)));

        const auto requests = server_->LoggedRequests(before + 1);
        ASSERT_EQ(requests.size(), before + 1);
        // The header must hold the Base64 form of the credential's own bytes, for the refused rows
        // too.
        EXPECT_EQ(requests.back().authorization, AuthorizationFor(c.credential));
        EXPECT_EQ(requests.back().status, c.accepted ? 200 : 401);
        EXPECT_EQ(HighscoreManager::hasError, !c.accepted);
        EXPECT_EQ(HighscoreManager::errorMessage.value_or(""),
                  c.accepted ? "" : "HTTP/1.1 401 Unauthorized");
        // An accepted upload stores the answer's 1200, a refused one the score of 1000 as unsent.
        EXPECT_EQ(ReadRecord(),
                  c.accepted ? (StoredRecord{true, "abc-123", 1200, 17}) : FAILED_1000);
        // The next case starts without this message, so its check sees what its own upload has
        // set.
        HighscoreManager::errorMessage.reset();
    }
    GameState::Attach(&store_);
    // Only the accepted uploads' bodies were read.
    EXPECT_EQ(server_->LoggedBodies(2), (std::vector<std::string>{"Mayor,1000,1", "Mayor,1000,1"}));
}

}  // namespace
}  // namespace pz
