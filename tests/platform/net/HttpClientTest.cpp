/*
 * Drives HttpClient over HTTPS against a local nginx and checks what each request reports. The
 * usual path is to set the server's answer, start a Put, poll the client until the request is
 * done, then compare result, status, text and error, and often the bodies the server logged.
 * Nothing completes without polling, so the tests share one polling helper. Tests of time limits,
 * answer size and certificates build clients of their own, and the offline ones use a closed port
 * and need no nginx.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "support/ClosedPort.h"
#include "support/NginxServer.h"

namespace pz {
namespace {

using test::NginxServer;

// Kept apart from the full header value so that error texts can be searched for the encoded
// credential alone. It must stay above AUTHORIZATION, since globals of one source file are
// initialised from top to bottom.
const std::string SECRET = TextCodec::Base64Encode("mayor:s3cretPassw0rd");
const std::string AUTHORIZATION = "Basic " + SECRET;

// Enough frames for any loopback request; reaching it means a hang.
constexpr int FRAME_BUDGET = 2000;

// The engine's frame loop, with a wait for network activity standing in for
// the rest of a frame. Returns how many Poll() calls the request took.
int PollUntilDone(HttpClient& client, const HttpRequest& request) {
    int polls = 0;
    // The loop also ends when the budget is used up, with the request still unfinished, so callers
    // check IsDone() afterwards. If each wait runs its full 20 ms, the budget comes to about 40
    // seconds. A request that is already done costs no poll and returns 0.
    while (!request.IsDone() && polls < FRAME_BUDGET) {
        client.Poll();
        ++polls;
        if (!request.IsDone()) {
            client.WaitForActivity(std::chrono::milliseconds(20));
        }
    }
    return polls;
}

// Searches for the encoded part without the word "Basic", so a leak is found whatever stands in
// front of it.
void ExpectNoSecret(const HttpRequest& request) {
    EXPECT_EQ(request.error().find(SECRET), std::string::npos) << request.error();
}

// Shared by the fixture and the certificate test, which has to make the same check for itself.
std::string MissingToolsMessage() {
    return "the HTTPS tests need a local nginx: " + NginxServer::MissingTools();
}

// googletest creates a new fixture object for each test, so answers and logged bodies do not carry
// over from one test to the next.
class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, which is why the
        // tests can use server_ and client_ without checking for null.
        if (!NginxServer::MissingTools().empty()) {
            GTEST_SKIP() << MissingToolsMessage();
        }
        server_ = std::make_unique<NginxServer>(NginxServer::Options{0, AUTHORIZATION});
        ASSERT_TRUE(server_->Running()) << server_->Error();
        // The server has to exist first because it supplies the CA file. Without that file the
        // client refuses the server's certificate, as the certificate test below shows.
        client_ = std::make_unique<HttpClient>(HttpClient::Options{server_->CaFile()});
    }

    // The caller must hold on to the returned pointer until the request is done: dropping the last
    // reference cancels the transfer.
    std::shared_ptr<HttpRequest> PutAuthorized(const std::string& body) {
        return client_->Put(server_->Url(), body, {{"Authorization", AUTHORIZATION}});
    }

    // Members are destroyed in reverse order, so the client goes before the server it talks to.
    std::unique_ptr<NginxServer> server_;
    std::unique_ptr<HttpClient> client_;
};

TEST_F(HttpClientTest, PutSendsTheBodyAndReadsTheAnswer) {
    server_->SetAnswer(200, "Springfield,1200,3,17,4f1c-88aa\n");
    const std::string body = "Zo\xc3\xab,300,2";  // UTF-8 goes out unchanged
    const auto request = PutAuthorized(body);
    // Put only starts the request. Until the first Poll() it has to read as in progress, however
    // fast the server is.
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->result(), HttpResult::InProgress);

    const int polls = PollUntilDone(*client_, *request);
    // The count depends on timing, so it goes into the test report and is not compared with
    // anything.
    RecordProperty("poll_calls", polls);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->result(), HttpResult::Success) << request->error();
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(request->text(), "Springfield,1200,3,17,4f1c-88aa\n");
    EXPECT_EQ(request->error(), "");
    // Compared with the source string byte for byte, so a re-encoded or shortened body would show
    // up here.
    EXPECT_EQ(server_->LoggedBodies(1), std::vector<std::string>{body});
    // The test still holds the request, so this shows that a finished request stops counting as
    // active before it is released.
    EXPECT_EQ(client_->ActiveCount(), 0u);
}

TEST_F(HttpClientTest, CannedAnswersGiveTheirResults) {
    struct Case {
        int status;
        std::string body;
        HttpResult result;
        std::string error;
    };
    // An empty body with status 200 is still a success. For error statuses the error is the status
    // line alone, while the body stays readable through text(). The wording for 503 is nginx's own
    // phrase.
    const Case cases[] = {
        {200, "Town,50,2,9", HttpResult::Success, ""},
        {200, "", HttpResult::Success, ""},
        {200, "first line\nsecond line\n", HttpResult::Success, ""},
        {404, "no such list", HttpResult::ProtocolError, "HTTP/1.1 404 Not Found"},
        {500, "", HttpResult::ProtocolError, "HTTP/1.1 500 Internal Server Error"},
        {503, "busy", HttpResult::ProtocolError, "HTTP/1.1 503 Service Temporarily Unavailable"},
        {401, "", HttpResult::ProtocolError, "HTTP/1.1 401 Unauthorized"},
        {400, "bad body", HttpResult::ProtocolError, "HTTP/1.1 400 Bad Request"},
    };
    std::vector<std::string> sent;
    for (const auto& c : cases) {
        SCOPED_TRACE("status " + std::to_string(c.status) + ", body \"" + c.body + "\"");
        server_->SetAnswer(c.status, c.body);
        // The size is read before the new element is added, so the bodies are numbered from zero:
        // "Mayor,0,1", "Mayor,1,1" and so on. Distinct bodies let the log check below notice a
        // lost or repeated request.
        sent.push_back("Mayor," + std::to_string(sent.size()) + ",1");
        const auto request = PutAuthorized(sent.back());
        PollUntilDone(*client_, *request);
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->result(), c.result) << request->error();
        EXPECT_EQ(request->status(), c.status);
        EXPECT_EQ(request->text(), c.body);
        EXPECT_EQ(request->error(), c.error);
        ExpectNoSecret(*request);
    }
    // The requests run one after the other, so the log must match in order as well. The canned 401
    // is logged too, because its authorization was correct.
    EXPECT_EQ(server_->LoggedBodies(sent.size()), sent);
}

TEST_F(HttpClientTest, WrongOrMissingAuthorizationGets401) {
    // The server is set to answer 200, so a 401 below can only come from its check of the header.
    server_->SetAnswer(200, "Town,50,2,9");
    // The rows are no header at all, a wrong password, the scheme in lower case, and the right
    // value with one more character, which a comparison of prefixes would let through.
    const HttpClient::Headers wrongHeaders[] = {
        {},
        {{"Authorization", "Basic " + TextCodec::Base64Encode("mayor:wrong")}},
        // Base64 is case-sensitive, so the check must be too.
        {{"Authorization", "basic " + SECRET}},
        {{"Authorization", "Basic " + SECRET + "x"}},
    };
    for (const auto& headers : wrongHeaders) {
        const auto request = client_->Put(server_->Url(), "Mayor,1,1", headers);
        PollUntilDone(*client_, *request);
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->result(), HttpResult::ProtocolError);
        EXPECT_EQ(request->status(), 401);
        EXPECT_EQ(request->error(), "HTTP/1.1 401 Unauthorized");
        ExpectNoSecret(*request);
    }
    // Rejected requests are not logged: only the authorized one is.
    const auto request = PutAuthorized("Mayor,2,2");
    PollUntilDone(*client_, *request);
    EXPECT_EQ(request->result(), HttpResult::Success) << request->error();
    EXPECT_EQ(server_->LoggedBodies(1), std::vector<std::string>{"Mayor,2,2"});
}

TEST_F(HttpClientTest, UnknownPathIsAProtocolError) {
    // The authorization is correct here, so the 404 is due to the path alone.
    const auto request =
        client_->Put(server_->Url("/plazora/elsewhere/"), "x", {{"Authorization", AUTHORIZATION}});
    PollUntilDone(*client_, *request);
    EXPECT_EQ(request->result(), HttpResult::ProtocolError);
    EXPECT_EQ(request->status(), 404);
    EXPECT_EQ(request->error(), "HTTP/1.1 404 Not Found");
}

TEST_F(HttpClientTest, ConcurrentRequestsAllComplete) {
    server_->SetAnswer(200, "Town,50,2,9");
    std::vector<std::shared_ptr<HttpRequest>> requests;
    std::vector<std::string> sent;
    for (int i = 0; i < 4; ++i) {
        sent.push_back("Mayor," + std::to_string(i) + ",1");
        requests.push_back(PutAuthorized(sent.back()));
    }
    // All four count as active before the first poll.
    EXPECT_EQ(client_->ActiveCount(), 4u);
    // Polling for one request moves the others along too, as they share the client. A later
    // request may therefore be finished when its turn comes, and the helper then returns at once.
    for (const auto& request : requests) {
        PollUntilDone(*client_, *request);
        EXPECT_EQ(request->result(), HttpResult::Success) << request->error();
        EXPECT_EQ(request->text(), "Town,50,2,9");
    }
    auto logged = server_->LoggedBodies(sent.size());
    // Parallel requests may reach the server in any order, so the log is sorted first. The sent
    // list is already in sorted order only because the numbers have one digit: with eleven
    // requests, "Mayor,10,1" would sort before "Mayor,2,1".
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, sent);
}

TEST_F(HttpClientTest, AnswerLongerThanTheLimitIsADataProcessingError) {
    // The last value is the limit on the answer, 16 bytes, against the 100 bytes the server sends.
    HttpClient client(HttpClient::Options{server_->CaFile(), 30, 16});
    server_->SetAnswer(200, std::string(100, 'x'));
    const auto request =
        client.Put(server_->Url(), "Mayor,1,1", {{"Authorization", AUTHORIZATION}});
    PollUntilDone(client, *request);
    EXPECT_EQ(request->result(), HttpResult::DataProcessingError);
    EXPECT_EQ(request->error(), "Response longer than 16 bytes");
    // How much of the answer is kept is left open; only the upper bound is checked. The status was
    // 200, so the limit has to override what would otherwise be a success.
    EXPECT_LE(request->text().size(), 16u);
}

TEST_F(HttpClientTest, ReleaseWhileInFlightIsSafe) {
    server_->SetAnswer(200, "Town,50,2,9");
    // Releases the request at three stages: before any poll, after one and after two. What the
    // transfer has reached by then depends on timing.
    for (int pollsBefore = 0; pollsBefore < 3; ++pollsBefore) {
        SCOPED_TRACE("released after " + std::to_string(pollsBefore) + " polls");
        const auto request = PutAuthorized("Mayor,1,1");
        for (int i = 0; i < pollsBefore; ++i) {
            client_->Poll();
        }
        if (request->IsDone()) {
            continue;  // finished too fast to be released in flight
        }
        request->Release();
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->result(), HttpResult::ConnectionError);
        EXPECT_EQ(request->error(), "Request released before it completed");
        // The count must drop at the release itself, without waiting for another poll.
        EXPECT_EQ(client_->ActiveCount(), 0u);
        request->Release();  // a second release does nothing
        // Further polls must neither revive the cancelled transfer nor replace its result.
        for (int i = 0; i < 5; ++i) {
            client_->Poll();
        }
        EXPECT_EQ(request->result(), HttpResult::ConnectionError);
    }

    // Dropping the last reference cancels the transfer the same way.
    PutAuthorized("Mayor,2,2");
    // The pointer returned by the call above was a temporary and died with that statement, so no
    // reference is left when this poll runs.
    client_->Poll();
    EXPECT_EQ(client_->ActiveCount(), 0u);

    // The client is still good for the next request.
    const auto request = PutAuthorized("Mayor,3,3");
    PollUntilDone(*client_, *request);
    EXPECT_EQ(request->result(), HttpResult::Success) << request->error();
    EXPECT_EQ(request->text(), "Town,50,2,9");
}

TEST_F(HttpClientTest, ClientGoingFirstEndsItsRequests) {
    server_->SetAnswer(200, "Town,50,2,9");
    const auto request = PutAuthorized("Mayor,1,1");
    client_->Poll();
    // The test only means something if the request is still open when the client goes.
    ASSERT_FALSE(request->IsDone());
    // The request outlives the client because the test shares ownership of it. The client's
    // destructor has to finish it, or a caller waiting on IsDone() would wait for ever.
    client_.reset();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->result(), HttpResult::ConnectionError);
    EXPECT_EQ(request->error(), "HTTP client shut down before the request completed");
    // Releasing now must not reach back to the client, which no longer exists.
    request->Release();
}

// An answer as the raw backend sends it: status line, length, body.
std::string RawAnswer(const std::string& statusLine, const std::string& body,
                      const std::string& extraHeaders = "") {
    // The length counts the body alone, so "details" gives 7. Extra headers must bring their own
    // line ends, because they are inserted as they are; the default empty string adds nothing.
    return statusLine + "\r\n" + extraHeaders + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

TEST_F(HttpClientTest, AnswersOutside2xxAreProtocolErrors) {
    // Redirects are not followed, so a body that reads as an answer must
    // still not count as one.
    const std::string location = "Location: https://elsewhere.invalid/plazora/highscore/\r\n";
    struct Case {
        std::string statusLine;
        long status;
        HttpResult result;
    };
    // The 201 row is the counterpart to the redirects. It carries the same Location header and the
    // same body and still succeeds, so the status alone decides.
    const Case cases[] = {
        {"HTTP/1.1 300 Multiple Choices", 300, HttpResult::ProtocolError},
        {"HTTP/1.1 301 Moved Permanently", 301, HttpResult::ProtocolError},
        {"HTTP/1.1 302 Found", 302, HttpResult::ProtocolError},
        {"HTTP/1.1 303 See Other", 303, HttpResult::ProtocolError},
        {"HTTP/1.1 307 Temporary Redirect", 307, HttpResult::ProtocolError},
        {"HTTP/1.1 308 Permanent Redirect", 308, HttpResult::ProtocolError},
        {"HTTP/1.1 201 Created", 201, HttpResult::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statusLine);
        server_->SetRawAnswer(RawAnswer(c.statusLine, "Town,50,2,9", location));
        const auto request = PutAuthorized("Mayor,1,1");
        PollUntilDone(*client_, *request);
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->result(), c.result) << request->error();
        EXPECT_EQ(request->status(), c.status);
        // A failed request reports the status line exactly as it was sent, and a successful one
        // reports no error.
        EXPECT_EQ(request->error(), c.result == HttpResult::Success ? "" : c.statusLine);
        EXPECT_EQ(request->text(), "Town,50,2,9");
    }
}

TEST_F(HttpClientTest, ReasonPhraseIsKeptPrintable) {
    struct Case {
        const char* name;
        std::string statusLine;
        std::string error;
    };
    // An unprintable byte becomes one question mark, so a two-byte UTF-8 letter gives two, while a
    // tab becomes a space. The overlong line is cut after 100 characters: 13 for "HTTP/1.1 500 "
    // and 87 of the x's, followed by three dots.
    const Case cases[] = {
        {"plain", "HTTP/1.1 404 Not Found", "HTTP/1.1 404 Not Found"},
        {"terminal escapes", "HTTP/1.1 404 Not \x1b[31mFound\x1b]0;owned\x07",
         "HTTP/1.1 404 Not ?[31mFound?]0;owned?"},
        {"tab and DEL", "HTTP/1.1 500 Server\tError\x7f", "HTTP/1.1 500 Server Error?"},
        {"bytes outside ASCII", "HTTP/1.1 404 Non trouv\xc3\xa9", "HTTP/1.1 404 Non trouv??"},
        {"no reason phrase", "HTTP/1.1 503", "HTTP/1.1 503"},
        {"overlong", "HTTP/1.1 500 " + std::string(300, 'x'),
         "HTTP/1.1 500 " + std::string(100 - 13, 'x') + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_->SetRawAnswer(RawAnswer(c.statusLine, "details"));
        const auto request = PutAuthorized("Mayor,1,1");
        PollUntilDone(*client_, *request);
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->result(), HttpResult::ProtocolError);
        EXPECT_EQ(request->error(), c.error);
        // Only the error is altered for display; the body comes back as it was sent.
        EXPECT_EQ(request->text(), "details");
    }
}

TEST_F(HttpClientTest, ServersThatStopAnsweringHitATimeLimit) {
    // Without limits of its own a client would wait for these for ever.
    const HttpClient::Options defaults;
    // All three must be above zero, since the low-speed limit needs both a rate and a period to
    // take effect.
    EXPECT_GT(defaults.totalTimeoutSeconds, 0);
    EXPECT_GT(defaults.lowSpeedBytesPerSecond, 0);
    EXPECT_GT(defaults.lowSpeedSeconds, 0);

    enum class Peer { Silent, Trickling };
    struct Case {
        const char* name;
        Peer peer;
        // Zero leaves a limit off. Each row turns on just one of the two, so the error text shows
        // which one ended the request.
        long totalSeconds;
        long lowSpeedBytes;  // over one second
        std::string errorPart;
    };
    // The 11-byte body alone takes about ten seconds at one byte a second, far beyond the total
    // limit of one second, and that rate is also far below the floor of 100 bytes.
    const Case cases[] = {
        // Trickling: the answer goes out at one byte a second.
        {"trickling, total limit", Peer::Trickling, 1, 0, "timed out"},
        {"trickling, low-speed limit", Peer::Trickling, 0, 100, "too slow"},
        // Silent: TLS is done and the request read, and then nothing comes.
        {"silent, total limit", Peer::Silent, 1, 0, "timed out"},
        {"silent, low-speed limit", Peer::Silent, 0, 100, "too slow"},
    };
    server_->SetAnswer(200, "Town,50,2,9");
    server_->SetStalled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The silent rows must come last, because this loop does not switch the server back to
        // trickling.
        if (c.peer == Peer::Silent) {
            server_->SetSilent();
        }
        HttpClient::Options options{server_->CaFile()};
        options.totalTimeoutSeconds = c.totalSeconds;
        options.lowSpeedBytesPerSecond = c.lowSpeedBytes;
        options.lowSpeedSeconds = c.lowSpeedBytes > 0 ? 1 : 0;
        // The limits belong to the client's options, so each row needs a client of its own.
        HttpClient client(options);
        const auto request =
            client.Put(server_->Url(), "Mayor,1,1", {{"Authorization", AUTHORIZATION}});
        PollUntilDone(client, *request);
        ASSERT_TRUE(request->IsDone()) << "still waiting for the answer";
        EXPECT_EQ(request->result(), HttpResult::ConnectionError);
        EXPECT_NE(request->error().find(c.errorPart), std::string::npos) << request->error();
        EXPECT_EQ(client.ActiveCount(), 0u);
    }
}

// This does not use the fixture, because each row starts a server with a different certificate.
TEST(HttpClientCertificateTest, UntrustedServersAreRefused) {
    if (!NginxServer::MissingTools().empty()) {
        GTEST_SKIP() << MissingToolsMessage();
    }
    struct Case {
        const char* name;
        NginxServer::Certificate certificate;
        bool useCaFile;
    };
    // The first two rows give the client the server's CA file, so the certificate itself must
    // cause the refusal. In the last row the certificate is a good one and only the CA file is
    // withheld.
    const Case cases[] = {
        {"self-signed certificate", NginxServer::Certificate::SelfSigned, true},
        {"certificate for another host", NginxServer::Certificate::WrongHost, true},
        {"private CA unknown to the system", NginxServer::Certificate::Trusted, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NginxServer server(NginxServer::Options{0, AUTHORIZATION, c.certificate});
        ASSERT_TRUE(server.Running()) << server.Error();
        HttpClient client(HttpClient::Options{c.useCaFile ? server.CaFile() : ""});
        const auto request =
            client.Put(server.Url(), "Mayor,1,1", {{"Authorization", AUTHORIZATION}});
        PollUntilDone(client, *request);
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->result(), HttpResult::ConnectionError);
        // A status of 0 means that no HTTP answer was received.
        EXPECT_EQ(request->status(), 0);
        EXPECT_FALSE(request->error().empty());
        ExpectNoSecret(*request);
        // Refused during the handshake: the request never reached the server.
        EXPECT_TRUE(server.LoggedBodies().empty());
    }
}

TEST(HttpClientOfflineTest, RefusedConnectionIsAConnectionError) {
    const test::ClosedPort closed;
    // Without a real port number the URL below would not test a refused connection.
    ASSERT_NE(closed.Port(), 0);
    HttpClient client;
    const auto request = client.Put("https://127.0.0.1:" + std::to_string(closed.Port()) + "/", "x",
                                    {{"Authorization", AUTHORIZATION}});
    PollUntilDone(client, *request);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->result(), HttpResult::ConnectionError);
    EXPECT_EQ(request->status(), 0);
    // The error has to name the port, so that a reader of the message can tell which address
    // failed.
    EXPECT_NE(request->error().find(std::to_string(closed.Port())), std::string::npos)
        << request->error();
    ExpectNoSecret(*request);
}

TEST(HttpClientOfflineTest, RequestsThatMustNotBeSent) {
    const test::ClosedPort closed;
    const std::string local = "https://127.0.0.1:" + std::to_string(closed.Port()) + "/";
    struct Case {
        const char* name;
        std::string url;
        HttpClient::Headers headers;
        std::string errorPart;
        // The default lets rows without a credential leave this field out.
        std::optional<HttpClient::BasicCredential> credential = {};
    };
    // The header and credential rows use the https address, so the scheme cannot be what stops
    // them. The password's length of 7 is passed explicitly to keep the zero byte and the text
    // after it.
    const Case cases[] = {
        // A credential never travels in clear.
        {"plain http",
         "http://127.0.0.1:" + std::to_string(closed.Port()) + "/",
         {{"Authorization", AUTHORIZATION}},
         "http"},
        {"not a URL", "not a url", {}, "URL"},
        {"line break in a header value",
         local,
         {{"Authorization", AUTHORIZATION + "\r\nX-Forged: 1"}},
         "\"Authorization\""},
        {"space in a header name", local, {{"Bad Name", "1"}}, "header name"},
        {"empty header name", local, {{"", "1"}}, "header name"},
        // Basic authentication would read the colon as the end of the user.
        {"colon in the user name", local, {}, "user name contains a colon", {{"may:or", "pw"}}},
        {"NUL in the password", local, {}, "NUL", {{"mayor", std::string("pw\0rest", 7)}}},
    };
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = client.Put(c.url, "x", c.headers, c.credential);
        PollUntilDone(client, *request);
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->result(), HttpResult::ConnectionError);
        // A request that slipped through would end in ConnectionError too, since the port is
        // closed. Only the error text shows that it was stopped for the intended reason.
        EXPECT_NE(request->error().find(c.errorPart), std::string::npos) << request->error();
        // The error may name the header but must not quote its value, which holds the forged line.
        EXPECT_EQ(request->error().find("X-Forged"), std::string::npos) << request->error();
        ExpectNoSecret(*request);
    }
}

}  // namespace
}  // namespace pz
