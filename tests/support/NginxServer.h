#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pz::test {

// A real HTTPS server for network tests: Debian's nginx on 127.0.0.1 with its
// configuration, pid file, logs, temporary folders and certificates all in a
// fresh temporary folder that goes away with the object.
//
// The highscore path answers PUT with the canned answer last given to
// SetAnswer(); when an expected Authorization value is set, any other value
// (or none) gets 401. Every other path answers 404. The body of each
// authorized PUT to the highscore path is logged, readable through
// LoggedBodies(); every request to that path, authorized or not, is logged
// with its status and Authorization header, readable through
// LoggedRequests(). Those headers stay in the test's own folder.
//
// Instead of the canned answer, SetRawAnswer() hands out bytes written by
// the test (nginx passes the status line on as it is), and SetSilent() keeps
// requests waiting for an answer that never comes.
class NginxServer {
  public:
    enum class Certificate {
        Trusted,     // signed by the CA in CaFile(), for IP 127.0.0.1
        SelfSigned,  // for IP 127.0.0.1, but signed by nobody in CaFile()
        WrongHost,   // signed by the CA, but for another host name
    };
    struct Options {
        // 0 picks a free port, which lets tests run in parallel.
        int port = 4433;
        // Empty: the header is not checked.
        std::string expectedAuthorization;
        Certificate certificate = Certificate::Trusted;
        // "user:password" entries of a file nginx's auth_basic checks, bytes
        // as they are (UTF-8, say). Empty: no such check. A request it
        // refuses gets 401 and its body is not logged (nor is the body of
        // one answered with a canned 401).
        std::vector<std::string> basicUsers = {};
    };

    struct LoggedRequest {
        int status = 0;
        std::string authorization;  // empty when the request had none
        std::string body;           // empty for a refused request: nginx never read it
        bool operator==(const LoggedRequest&) const = default;
    };

    static constexpr const char* NGINX = "/usr/sbin/nginx";
    static constexpr const char* PATH = "/plazora/highscore/";

    // Empty when nginx and openssl are installed, otherwise what is missing,
    // worded for a GTEST_SKIP message.
    static std::string MissingTools();

    NginxServer();
    explicit NginxServer(Options options);
    // Stops nginx with SIGQUIT, waits for it and removes the folder.
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool Running() const { return pid_ > 0; }
    // Why the server did not start, with nginx's or openssl's own output.
    const std::string& Error() const { return error_; }

    int Port() const { return port_; }
    // "https://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string& path = PATH) const;
    // The CA certificate that signed a Trusted or WrongHost server certificate.
    const std::filesystem::path& CaFile() const { return caFile_; }
    const std::filesystem::path& Folder() const { return folder_; }

    // The answer to the next requests to the highscore path. The status is
    // 200 or one of ErrorStatuses(); anything else fails the calling test.
    // Ends a raw or silent answer.
    void SetAnswer(int status, const std::string& body);
    // The next requests to the highscore path get `response` (status line,
    // headers and body) as their answer, from a backend that reads the
    // request nginx forwards and writes these bytes.
    void SetRawAnswer(const std::string& response);
    // The next requests to the highscore path get no answer: the backend
    // holds them open, so the client sees a server that completed the
    // handshake and read the request, and then says nothing.
    void SetSilent();
    static const std::vector<int>& ErrorStatuses();
    // While stalled, answers go out at one byte a second: a request stays in
    // flight for as long as a test needs it to.
    void SetStalled(bool stalled);
    // How many authorized requests to the highscore path got their answer
    // from the second server so far. Counted as that answer leaves it, so
    // unlike the logs it tells that a stalled request is at the server.
    std::size_t ForwardedCount() const;

    // The logged request bodies, oldest first. nginx logs a request just
    // after it answered it, so this waits (for file changes, up to ten
    // seconds) until at least `atLeast` bodies are there.
    std::vector<std::string> LoggedBodies(std::size_t atLeast = 0) const;
    // Every request to the highscore path, oldest first, waiting the same way.
    std::vector<LoggedRequest> LoggedRequests(std::size_t atLeast = 0) const;

  private:
    class RawBackend;

    bool MakeCertificates(Certificate certificate);
    bool WriteConfiguration(const Options& options);
    // Starts the raw backend if it does not run yet and flags its use.
    void UseRawBackend(std::optional<std::string> response);
    bool Start();
    // Runs a command with its output appended to commands.log; true on exit status 0.
    bool Run(const std::vector<std::string>& arguments);
    std::vector<std::string> ReadLog() const;
    std::vector<LoggedRequest> ReadRequestLog() const;
    // Blocks until a log file in the folder changes or `deadline` passes.
    void WaitForLogChange(std::chrono::steady_clock::time_point deadline) const;
    void DrainLogChanges() const;

    std::filesystem::path folder_;
    std::filesystem::path caFile_;
    int port_ = 0;
    pid_t pid_ = -1;
    int logWatch_ = -1;  // inotify descriptor watching the folder's files
    std::string error_;
    std::unique_ptr<RawBackend> raw_;
};

}  // namespace pz::test
