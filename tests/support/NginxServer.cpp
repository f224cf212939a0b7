/*
 * Runs a real nginx over TLS on the loopback address so that tests can send it requests and look
 * at what arrived. The constructor makes a temporary folder, certificates, a first answer and a
 * configuration, then starts the process. From then on the folder is the shared state: the
 * SetAnswer family writes files that nginx looks up for each request, and nginx appends logs that
 * the Logged methods parse. A front server checks and logs a request, then forwards it to a second
 * nginx server or to RawBackend, both on Unix sockets.
 */
#include "support/NginxServer.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "support/ClosedPort.h"
#include "support/TempFolder.h"

// Passed on to openssl and nginx, so they run with the test's own environment.
extern char** environ;

namespace pz::test {

namespace {

constexpr auto START_LIMIT = std::chrono::seconds(10);
constexpr auto LOG_LIMIT = std::chrono::seconds(10);
// Used only when the caller left the port open. A fixed port gets a single attempt.
constexpr int PORT_ATTEMPTS = 5;

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool WriteFile(const std::filesystem::path& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    // Closing flushes the buffer, so a write that fails late, on a full disk for instance, still
    // shows in the stream state tested below.
    out.close();
    return static_cast<bool>(out);
}

bool IsExecutable(const std::filesystem::path& file) {
    return ::access(file.c_str(), X_OK) == 0;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to the two usual folders, and empty entries are skipped below.
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && IsExecutable(std::filesystem::path(folder) / program)) {
            return true;
        }
    }
    return false;
}

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// A case-sensitive nginx regex matching exactly `value`. Plain map strings
// would match ignoring case, which Base64 does not allow.
bool ExactRegex(const std::string& value, std::string& regex) {
    regex = "~^";
    for (const char c : value) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            regex += c;
        } else if (c >= 0x20 && c < 0x7f && std::strchr("\"\\]^$", c) == nullptr) {
            // A one-character class takes away the special meaning of signs such as + or a dot:
            // "Basic a+b=" becomes ~^Basic[ ]a[+]b[=]$. Characters such as a quote or ] are
            // refused below, because they would end the quoted string or the class early.
            regex += std::string("[") + c + "]";
        } else {
            return false;
        }
    }
    regex += "$";
    return true;
}

// nginx writes bytes it cannot log plainly as \xHH.
std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For example \x22 becomes a double quote, and the 3 added to i skips the rest of the
        // sequence. nginx escapes a backslash in the value too, as \x5C, so a literal \x22 sent by
        // a client is not mistaken for an escape.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

int PidFd(pid_t pid) {
    // A negative result means there is no descriptor. Start then falls back to a short poll cycle.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

// A backend on a Unix socket that answers each forwarded request with the
// bytes last given to it, or holds the connection open without a word. It
// serves on a thread of its own: nginx waits on it while the test polls.
class NginxServer::RawBackend {
  public:
    // The thread starts as the last step, so a joinable thread means that the socket is listening.
    // A failure on the way just returns, and Serving tells the caller.
    explicit RawBackend(const std::filesystem::path& socketPath) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = socketPath.string();
        // The path must leave room for the terminating zero, which the zeroed address already
        // supplies after the copy.
        if (path.size() >= sizeof address.sun_path || ::pipe2(stop_, O_CLOEXEC) != 0) {
            return;
        }
        path.copy(address.sun_path, path.size());
        listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listen_ < 0 ||
            ::bind(listen_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listen_, 16) != 0) {
            return;
        }
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawBackend() {
        if (thread_.joinable()) {
            const char stop = 0;
            // Neither poll reads this byte, so the pipe stays readable and ends the thread whether
            // it is waiting for a connection or in the middle of a request.
            [[maybe_unused]] const ssize_t written = ::write(stop_[1], &stop, 1);
            thread_.join();
        }
        // Closed after the join, since the thread polls these descriptors until it ends.
        for (const int fd : {listen_, stop_[0], stop_[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    RawBackend(const RawBackend&) = delete;
    RawBackend& operator=(const RawBackend&) = delete;

    bool Serving() const { return thread_.joinable(); }
    // nullopt: hold the next connections without answering.
    void SetResponse(std::optional<std::string> response) {
        // Guards against Serve, which copies the response on its own thread.
        const std::lock_guard lock(mutex_);
        response_ = std::move(response);
    }

  private:
    void Serve() {
        // Connections accepted while no response is set. They stay open, so nginx sees neither
        // data nor an end until the thread stops.
        std::vector<int> held;
        while (true) {
            pollfd fds[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
                break;
            }
            if (fds[1].revents != 0) {
                break;
            }
            if ((fds[0].revents & POLLIN) == 0) {
                continue;
            }
            const int connection = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                continue;
            }
            // The request is read to its end before the answer, and connections are served one
            // after another.
            if (!ReadRequest(connection)) {
                ::close(connection);
                continue;
            }
            std::optional<std::string> response;
            {
                const std::lock_guard lock(mutex_);
                // Copied under the lock and sent outside it, so a slow send does not block
                // SetResponse.
                response = response_;
            }
            if (!response) {
                held.push_back(connection);  // until the backend goes
                continue;
            }
            for (std::size_t sent = 0; sent < response->size();) {
                // send may take only a part, so the loop goes on from what was accepted.
                // MSG_NOSIGNAL turns a connection that nginx has closed into an error here instead
                // of a SIGPIPE that would end the test process.
                const ssize_t n = ::send(connection, response->data() + sent,
                                         response->size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(n);
            }
            ::close(connection);
        }
        for (const int fd : held) {
            ::close(fd);
        }
    }

    // Reads the forwarded request up to its blank line (nginx sends no body).
    // False when the stop signal or the end of the connection came first.
    bool ReadRequest(int connection) const {
        std::string request;
        // Searches the whole text gathered so far, because the blank line may be split between two
        // reads.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd fds[2] = {{connection, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0) {
                return false;
            }
            char buffer[4096];
            const ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    int listen_ = -1;
    int stop_[2] = {-1, -1};
    std::mutex mutex_;
    std::optional<std::string> response_;
    std::thread thread_;
};

// Returns an empty string when both tools are there. With both missing, the two messages are
// joined by "; ". nginx is looked up at its fixed path and openssl on PATH, the same way each is
// started later.
std::string NginxServer::MissingTools() {
    std::string missing;
    if (!IsExecutable(NGINX)) {
        missing = std::string(NGINX) + " is not installed (Debian package nginx)";
    }
    if (!OnPath("openssl")) {
        missing += std::string(missing.empty() ? "" : "; ") +
                   "openssl is not installed (Debian package openssl)";
    }
    return missing;
}

NginxServer::NginxServer() : NginxServer(Options{}) {}

// Never throws for a failed step: it leaves the reason in error_ and returns. The order matters,
// since the configuration names the certificate files and the answer folder, and the first answer
// must be in place before nginx can be asked for it.
NginxServer::NginxServer(Options options) {
    if (const std::string missing = MissingTools(); !missing.empty()) {
        error_ = missing;
        return;
    }
    folder_ = MakeTempFolder("nginx");
    if (folder_.empty()) {
        error_ = "cannot create a temporary folder: " + std::string(std::strerror(errno));
        return;
    }
    caFile_ = folder_ / "ca.pem";
    std::error_code ignored;
    for (const char* sub : {"temp", "answer"}) {
        std::filesystem::create_directories(folder_ / sub, ignored);
    }
    if (!MakeCertificates(options.certificate)) {
        return;
    }
    SetAnswer(200, "");
    // A port picked here can be taken by someone else before nginx binds it;
    // then another one is tried.
    for (int attempt = 0; attempt < (options.port == 0 ? PORT_ATTEMPTS : 1); ++attempt) {
        if (options.port == 0) {
            // The probe finds a free port and gives it back at the end of this block, before nginx
            // starts and binds it.
            ClosedPort probe;
            port_ = probe.Port();
        } else {
            port_ = options.port;
        }
        if (WriteConfiguration(options) && Start()) {
            return;
        }
        // Another port helps only against an address clash. An error without that text ends the
        // attempts.
        if (error_.find("Address already in use") == std::string::npos) {
            return;
        }
    }
}

NginxServer::~NginxServer() {
    // SIGQUIT asks nginx for a graceful stop. A stalled or held connection would keep its worker
    // alive, so worker_shutdown_timeout in the configuration bounds the wait to about 5 seconds.
    // The folder is removed after that, once nginx no longer writes into it.
    if (pid_ > 0) {
        ::kill(pid_, SIGQUIT);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (logWatch_ >= 0) {
        ::close(logWatch_);
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string NginxServer::Url(const std::string& path) const {
    // The host must stay the numeric address, because the server certificate names that IP and no
    // host name.
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

// Runs one command to its end, looked up on PATH, with its input empty and both outputs appended
// to commands.log. Success means a normal exit with status 0. Otherwise error_ gets the command
// line and the log so far, earlier commands included.
bool NginxServer::Run(const std::vector<std::string>& arguments) {
    const std::filesystem::path output = folder_ / "commands.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // Follows the open of descriptor 1, so that standard error goes to the same file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // posix_spawnp reports a failure through its return value. In that case there is no child, and
    // the test stops before waitpid.
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::string command;
        for (const auto& argument : arguments) {
            command += (command.empty() ? "" : " ") + argument;
        }
        error_ = "command failed: " + command + "\n" + ReadFile(output);
        return false;
    }
    return true;
}

// Writes one openssl configuration with a section for each kind of certificate, then creates a CA
// and a server certificate. The normal one is signed by the CA and names the address in Url.
// WrongHost is signed by the same CA but names another host. SelfSigned names the right address
// but has no link to the CA, so a client that trusts only ca.pem rejects it.
bool NginxServer::MakeCertificates(Certificate certificate) {
    const std::filesystem::path config = folder_ / "openssl.cnf";
    WriteFile(config,
              "[req]\n"
              "distinguished_name = dn\n"
              "prompt = no\n"
              "[dn]\n"
              "CN = Plazora test\n"
              "[ca]\n"
              "basicConstraints = critical, CA:TRUE\n"
              "keyUsage = critical, keyCertSign, cRLSign\n"
              "subjectKeyIdentifier = hash\n"
              "[server]\n"
              "basicConstraints = critical, CA:FALSE\n"
              "keyUsage = critical, digitalSignature\n"
              "extendedKeyUsage = serverAuth\n"
              "subjectAltName = IP:127.0.0.1\n"
              "authorityKeyIdentifier = keyid\n"
              "[wrong_host]\n"
              "basicConstraints = critical, CA:FALSE\n"
              "keyUsage = critical, digitalSignature\n"
              "extendedKeyUsage = serverAuth\n"
              "subjectAltName = DNS:wrong-host.invalid\n"
              "authorityKeyIdentifier = keyid\n"
              "[self_signed]\n"
              "basicConstraints = critical, CA:FALSE\n"
              "keyUsage = critical, digitalSignature\n"
              "extendedKeyUsage = serverAuth\n"
              "subjectAltName = IP:127.0.0.1\n");
    const std::vector<std::string> newKey = {"-newkey", "ec", "-pkeyopt",
                                             "ec_paramgen_curve:prime256v1", "-nodes"};
    // Adds the shared start of an "openssl req" call. Each use creates a fresh P-256 key without a
    // passphrase, which nginx can load without a prompt.
    auto request = [&](std::vector<std::string> arguments) {
        std::vector<std::string> all = {"openssl", "req", "-config", config.string()};
        all.insert(all.end(), newKey.begin(), newKey.end());
        all.insert(all.end(), arguments.begin(), arguments.end());
        return Run(all);
    };
    const std::string ca = caFile_.string();
    const std::string caKey = (folder_ / "ca.key").string();
    const std::string key = (folder_ / "server.key").string();
    const std::string cert = (folder_ / "server.pem").string();
    const std::string csr = (folder_ / "server.csr").string();
    if (!request({"-x509", "-extensions", "ca", "-days", "2", "-subj", "/CN=Plazora test CA",
                  "-keyout", caKey, "-out", ca})) {
        return false;
    }
    // The CA file exists in this case as well, so a client can be given it as its trust anchor
    // whatever the certificate.
    if (certificate == Certificate::SelfSigned) {
        return request({"-x509", "-extensions", "self_signed", "-days", "2", "-subj",
                        "/CN=127.0.0.1", "-keyout", key, "-out", cert});
    }
    // Two steps: a signing request with a new key, then the CA's signature. The extensions are
    // named in the second step because "openssl x509 -req" does not copy them from the request by
    // default.
    return request({"-subj", "/CN=127.0.0.1", "-keyout", key, "-out", csr}) &&
           Run({"openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-set_serial",
                "2", "-days", "2", "-extfile", config.string(), "-extensions",
                certificate == Certificate::WrongHost ? "wrong_host" : "server", "-out", cert});
}

// Turns the options into nginx.conf. False means that error_ says which option or file was at
// fault. It runs again for each port attempt, since the port is written into the text.
bool NginxServer::WriteConfiguration(const Options& options) {
    const std::string& expectedAuthorization = options.expectedAuthorization;
    // Without an expected value each request counts as authorized. With one, the map starts at 0
    // and just the exact value yields 1.
    std::string authorized = "default 1;";
    if (!expectedAuthorization.empty()) {
        std::string regex;
        if (!ExactRegex(expectedAuthorization, regex)) {
            error_ = "the expected Authorization value has characters the test server cannot match";
            return false;
        }
        authorized = "default 0; \"" + regex + "\" 1;";
    }
    std::string user;
    // nginx workers started by root switch to "nobody", who could not enter
    // the private temporary folder.
    if (::geteuid() == 0) {
        const passwd* account = ::getpwuid(::geteuid());
        const group* accountGroup = ::getgrgid(::getegid());
        if (account != nullptr && accountGroup != nullptr) {
            // Names the current account and group explicitly, so the workers keep the rights of
            // the user who owns the folder.
            user = "user " + std::string(account->pw_name) + " " + accountGroup->gr_name + ";\n";
        }
    }
    // auth_basic refuses in the access phase, after $pz_authorized let the
    // request through: a refused body is unread and must not be logged.
    std::string basicAuth;
    std::string bodyLogged = "$pz_authorized";
    if (!options.basicUsers.empty()) {
        std::string users;
        for (const auto& entry : options.basicUsers) {
            // Splits at the first colon, so a password may contain more of them: "user:a:b"
            // becomes "user:{PLAIN}a:b". A line feed would start a second entry in the file and is
            // refused.
            const std::size_t colon = entry.find(':');
            if (colon == std::string::npos || entry.find('\n') != std::string::npos) {
                error_ = "a basic user entry is not \"user:password\" on one line";
                return false;
            }
            users += entry.substr(0, colon) + ":{PLAIN}" + entry.substr(colon + 1) + "\n";
        }
        if (!WriteFile(folder_ / "users", users)) {
            error_ = "cannot write " + (folder_ / "users").string();
            return false;
        }
        basicAuth =
            "            auth_basic \"Plazora\";\n"
            "            auth_basic_user_file " +
            Quoted(folder_ / "users") + ";\n";
        // The map below sets this variable to 0 for status 401, which is what auth_basic answers
        // to a refused user.
        bodyLogged = "$pz_user_accepted";
    }
    const std::filesystem::path answer = folder_ / "answer";
    const std::string backend = "unix:" + (folder_ / "backend.sock").string();
    const std::string rawBackend = "unix:" + (folder_ / "raw.sock").string();
    std::string statusChecks;
    std::string statusList;
    // Builds one check for each status, so that a file named status-404 makes the second server
    // return 404. The same codes go into error_page, which supplies the body.
    for (const int status : ErrorStatuses()) {
        const std::string code = std::to_string(status);
        statusChecks += "            if (-f " + Quoted(answer / ("status-" + code)) +
                        ") { return " + code + "; }\n";
        statusList += " " + code;
    }
    const std::filesystem::path temp = folder_ / "temp";
    // A request passes the front server in this order: a wrong Authorization value returns 401, a
    // method other than PUT is denied, then basic authentication applies if it is set. What
    // remains is proxied as a GET without a body, because nginx serves plain files to GET and not
    // to PUT. The -f checks run for each request, so creating or deleting a flag file changes the
    // behaviour without a reload.
    const std::string config =
        "daemon off;\n"
        "master_process on;\n"
        "worker_processes 1;\n" +
        user + "pid " + Quoted(folder_ / "nginx.pid") + ";\n" + "lock_file " +
        Quoted(folder_ / "nginx.lock") + ";\n" + "error_log " + Quoted(folder_ / "error.log") +
        " warn;\n" +
        "worker_shutdown_timeout 5s;\n"
        "events { worker_connections 64; }\n"
        "http {\n"
        "    access_log off;\n"
        "    client_body_temp_path " +
        Quoted(temp / "body") + ";\n" + "    proxy_temp_path " + Quoted(temp / "proxy") + ";\n" +
        "    fastcgi_temp_path " + Quoted(temp / "fastcgi") + ";\n" + "    uwsgi_temp_path " +
        Quoted(temp / "uwsgi") + ";\n" + "    scgi_temp_path " + Quoted(temp / "scgi") + ";\n" +
        "    default_type text/plain;\n"
        "    server_tokens off;\n"
        "    log_format bodies '$content_length $request_body';\n"
        // Tabs separate the fields: nginx writes a tab inside a value as \x09.
        "    log_format requests\n"
        "        '$status\\t$http_authorization\\t$content_length\\t$request_body';\n"
        "    log_format forwarded '$status';\n"
        "    map $http_authorization $pz_authorized { " +
        authorized + " }\n" + "    map $status $pz_user_accepted { 401 0; default 1; }\n" +
        "    server {\n"
        "        listen 127.0.0.1:" +
        std::to_string(port_) + " ssl;\n" + "        ssl_certificate " +
        Quoted(folder_ / "server.pem") + ";\n" + "        ssl_certificate_key " +
        Quoted(folder_ / "server.key") + ";\n" + "        location = " + PATH + " {\n" +
        "            if ($pz_authorized = 0) { return 401; }\n"
        "            limit_except PUT { deny all; }\n" +
        basicAuth +
        // A stalled answer trickles out at one byte a second.
        "            if (-f " + Quoted(answer / "stalled") + ") { set $limit_rate 1; }\n" +
        // $request_body is only filled for a body read into one memory buffer.
        "            client_body_in_single_buffer on;\n"
        "            client_body_buffer_size 1m;\n"
        "            client_max_body_size 1m;\n"
        "            access_log " +
        Quoted(folder_ / "bodies.log") + " bodies if=" + bodyLogged + ";\n" +
        "            access_log " + Quoted(folder_ / "requests.log") + " requests;\n" +
        // The proxy is what makes nginx read the body; the canned answer
        // comes from the second server as a plain file.
        // The raw backend stands in for the second server while flagged.
        "            set $pz_backend \"" + backend + "\";\n" + "            if (-f " +
        Quoted(answer / "raw") + ") { set $pz_backend \"" + rawBackend + "\"; }\n" +
        "            proxy_pass http://$pz_backend:;\n"
        "            proxy_method GET;\n"
        "            proxy_pass_request_body off;\n"
        "            proxy_set_header Content-Length \"\";\n"
        "            proxy_set_header Content-Type \"\";\n"
        "        }\n"
        "        location / { return 404; }\n"
        "    }\n"
        "    server {\n"
        "        listen " +
        backend + ";\n" + "        root " + Quoted(answer) + ";\n" +
        // One line per answer handed to the front server.
        "        access_log " + Quoted(folder_ / "forwarded.log") + " forwarded;\n" +
        "        error_page" + statusList + " /error-body;\n" + "        location / {\n" +
        statusChecks +
        "            rewrite ^ /body break;\n"
        "        }\n"
        // An error status keeps its code and answers with the same body file.
        "        location = /error-body { internal; rewrite ^ /body break; }\n"
        "    }\n"
        "}\n";
    if (!WriteFile(folder_ / "nginx.conf", config)) {
        error_ = "cannot write " + (folder_ / "nginx.conf").string();
        return false;
    }
    return true;
}

// Starts nginx with the configuration just written and returns once it accepts connections. On
// failure the child is gone and reaped, and error_ holds the nginx output, in which the
// constructor looks for an address clash.
bool NginxServer::Start() {
    const std::filesystem::path pidFile = folder_ / "nginx.pid";
    const std::filesystem::path errorLog = folder_ / "error.log";
    std::error_code ignored;
    // Leftovers of an earlier attempt would mislead this one: an old pid file would look like
    // readiness, and an old socket file would make the bind fail.
    std::filesystem::remove(pidFile, ignored);
    std::filesystem::remove(folder_ / "backend.sock", ignored);

    // Watch first, so the pid file cannot appear unnoticed.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 ||
        ::inotify_add_watch(watch, folder_.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        error_ = "inotify: " + std::string(std::strerror(errno));
        if (watch >= 0) {
            ::close(watch);
        }
        return false;
    }
    const std::filesystem::path output = folder_ / "nginx.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const std::string prefix = folder_.string() + "/";
    const std::string config = (folder_ / "nginx.conf").string();
    const std::string log = errorLog.string();
    // "-e" sends errors to this log even before nginx has read error_log from the configuration.
    std::vector<std::string> arguments = {NGINX, "-p", prefix, "-c", config, "-e", log};
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, NGINX, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ::close(watch);
        // posix_spawn returns the error number itself and need not set errno.
        error_ = "cannot start nginx: " + std::string(std::strerror(spawned));
        return false;
    }

    // nginx writes its pid file once its sockets listen, so the file is the
    // signal of readiness; the child's pidfd says when it gave up instead.
    const int childFd = PidFd(child);
    const auto deadline = std::chrono::steady_clock::now() + START_LIMIT;
    bool ready = false;
    bool exited = false;
    while (!ready && !exited && std::chrono::steady_clock::now() < deadline) {
        // Checked before each wait, and by content: the file exists for a moment before the pid is
        // written into it.
        if (!ReadFile(pidFile).empty()) {
            ready = true;
            break;
        }
        pollfd fds[2] = {{watch, POLLIN, 0}, {childFd, POLLIN, 0}};
        // The time left shrinks with each round, so unrelated changes in the folder cannot extend
        // the 10 seconds.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Without a pidfd (an old kernel) the exit is noticed on a short cycle.
        const int timeout = childFd >= 0 ? static_cast<int>(std::max<long>(left.count(), 0)) : 50;
        ::poll(fds, childFd >= 0 ? 2 : 1, timeout);
        char buffer[4096];
        // The events only wake the loop, so their content is dropped. The descriptor does not
        // block, and the read fails once the queue is empty. Events left in it would make the next
        // poll return at once.
        while (::read(watch, buffer, sizeof buffer) > 0) {
        }
        int status = 0;
        // WNOHANG keeps this from blocking. A match also reaps the child, so the cleanup below
        // must not signal or wait for that pid again.
        exited = ::waitpid(child, &status, WNOHANG) == child;
    }
    ::close(watch);
    if (childFd >= 0) {
        ::close(childFd);
    }
    if (!ready) {
        if (!exited) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        error_ = std::string(exited ? "nginx exited at start" : "nginx did not start in time") +
                 ":\n" + ReadFile(errorLog) + ReadFile(output);
        return false;
    }
    // Set only for a server that is ready, so the destructor does not signal a child that was
    // already reaped here.
    pid_ = child;
    // Removes the message of an earlier attempt whose port was taken.
    error_.clear();
    // A second watch, for changes of content: nginx keeps its logs open while it appends, so the
    // close events used above would not come. It covers the folder itself and not the answer
    // folder below it. If it cannot be created, the Logged methods read once without waiting.
    logWatch_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (logWatch_ >= 0) {
        ::inotify_add_watch(logWatch_, folder_.c_str(), IN_MODIFY);
    }
    return true;
}

const std::vector<int>& NginxServer::ErrorStatuses() {
    // Shared by SetAnswer and WriteConfiguration, so a status added here gets its flag check, its
    // error page and its permission together.
    static const std::vector<int> statuses = {400, 401, 403, 404, 409, 429, 500, 502, 503};
    return statuses;
}

// Sets the body and status of the following answers and leaves the raw backend. Status 200 has no
// flag file: without any flag the second server goes straight to the body. A status outside the
// list fails the test and changes nothing.
void NginxServer::SetAnswer(int status, const std::string& body) {
    const auto& statuses = ErrorStatuses();
    if (status != 200 && std::find(statuses.begin(), statuses.end(), status) == statuses.end()) {
        ADD_FAILURE() << "the test server cannot answer with status " << status;
        return;
    }
    const std::filesystem::path answer = folder_ / "answer";
    // Renamed into place so nginx never serves half a body.
    ASSERT_TRUE(WriteFile(answer / "body.new", body));
    std::filesystem::rename(answer / "body.new", answer / "body");
    std::error_code ignored;
    // Old flags go first. The checks in the configuration run in list order, so with both
    // status-404 and status-500 present the answer would be 404.
    for (const int code : statuses) {
        std::filesystem::remove(answer / ("status-" + std::to_string(code)), ignored);
    }
    if (status != 200) {
        ASSERT_TRUE(WriteFile(answer / ("status-" + std::to_string(status)), ""));
    }
    // Gives the requests back to the second server after SetRawAnswer or SetSilent.
    std::filesystem::remove(answer / "raw", ignored);
}

void NginxServer::SetRawAnswer(const std::string& response) {
    // The bytes go out exactly as given, status line and headers included, and then the connection
    // closes. This allows answers that a regular server would not produce.
    UseRawBackend(response);
}

void NginxServer::SetSilent() {
    // No response means that RawBackend accepts the connection and keeps it open.
    UseRawBackend(std::nullopt);
}

void NginxServer::UseRawBackend(std::optional<std::string> response) {
    // Created on first use and then kept. The configuration names this socket from the start, so
    // nginx needs no restart.
    if (!raw_) {
        raw_ = std::make_unique<RawBackend>(folder_ / "raw.sock");
    }
    ASSERT_TRUE(raw_->Serving()) << "the raw backend cannot listen on " << (folder_ / "raw.sock");
    raw_->SetResponse(std::move(response));
    // The flag comes last, after the response is set, so the first request sent this way already
    // finds it.
    ASSERT_TRUE(WriteFile(folder_ / "answer" / "raw", ""));
}

void NginxServer::SetStalled(bool stalled) {
    // Independent of the answer: SetAnswer does not remove this flag, so the slow rate lasts until
    // a call with false.
    const std::filesystem::path flag = folder_ / "answer" / "stalled";
    if (stalled) {
        ASSERT_TRUE(WriteFile(flag, ""));
    } else {
        std::error_code ignored;
        std::filesystem::remove(flag, ignored);
    }
}

// Counts what the second server answered. Requests refused by the front server or sent to the raw
// backend are not in this log. It reads the file as it is now, without waiting.
std::size_t NginxServer::ForwardedCount() const {
    const std::string log = ReadFile(folder_ / "forwarded.log");
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
}

std::vector<std::string> NginxServer::ReadLog() const {
    std::vector<std::string> bodies;
    std::istringstream lines(ReadFile(folder_ / "bodies.log"));
    std::string line;
    // Only complete lines: a line being written has no line feed yet.
    while (std::getline(lines, line) && !lines.eof()) {
        // "<Content-Length> <body>"; nginx writes "-" for an empty body.
        const std::size_t space = line.find(' ');
        const std::string length = line.substr(0, space);
        const std::string body = space == std::string::npos ? "" : line.substr(space + 1);
        // "5 hello" gives "hello", while "0 -" and "- -" give an empty body. The length decides,
        // so a body that is really a single "-" comes with length 1 and is kept.
        bodies.push_back(length == "0" || length == "-" ? "" : Unescape(body));
    }
    return bodies;
}

std::vector<NginxServer::LoggedRequest> NginxServer::ReadRequestLog() const {
    std::vector<LoggedRequest> requests;
    std::istringstream lines(ReadFile(folder_ / "requests.log"));
    std::string line;
    while (std::getline(lines, line) && !lines.eof()) {
        // "<status>\t<Authorization>\t<Content-Length>\t<body>", "-" for what is missing.
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');) {
            fields.push_back(field);
        }
        // Guarantees four fields for the indexing below, even for a line that splits into fewer.
        fields.resize(4);
        LoggedRequest request;
        request.status = std::atoi(fields[0].c_str());
        request.authorization = fields[1] == "-" ? "" : Unescape(fields[1]);
        // A refused request's body is never read: nginx logs it as "-".
        const bool unread = fields[2] == "0" || fields[2] == "-" || fields[3] == "-";
        request.body = unread ? "" : Unescape(fields[3]);
        // For example, a refused request logged as 401, "-", 12 and "-" becomes status 401 with an
        // empty authorization and an empty body.
        requests.push_back(std::move(request));
    }
    return requests;
}

void NginxServer::DrainLogChanges() const {
    char buffer[4096];
    // Reads until the non-blocking descriptor has nothing left. Without a watch it does nothing.
    while (logWatch_ >= 0 && ::read(logWatch_, buffer, sizeof buffer) > 0) {
    }
}

void NginxServer::WaitForLogChange(std::chrono::steady_clock::time_point deadline) const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Returns at once when there is no watch or the time is up. A negative timeout would otherwise
    // make poll wait without end.
    if (logWatch_ < 0 || left.count() <= 0) {
        return;
    }
    pollfd fd = {logWatch_, POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(left.count()));
}

// Returns the bodies in log order once there are at least the number asked for. The wait is needed
// because nginx logs a request when it is finished, which can be after the client has read its
// answer. After 10 seconds it returns what is there, possibly fewer, so the caller still has to
// check the count.
std::vector<std::string> NginxServer::LoggedBodies(std::size_t atLeast) const {
    const auto deadline = std::chrono::steady_clock::now() + LOG_LIMIT;
    while (true) {
        // Drain the changes seen so far before reading, so a write after the
        // read still wakes the wait below.
        DrainLogChanges();
        std::vector<std::string> bodies = ReadLog();
        if (bodies.size() >= atLeast || logWatch_ < 0 ||
            std::chrono::steady_clock::now() >= deadline) {
            return bodies;
        }
        WaitForLogChange(deadline);
    }
}

// Waits in the same way as LoggedBodies, but on requests.log, which also has a line for requests
// that were refused.
std::vector<NginxServer::LoggedRequest> NginxServer::LoggedRequests(std::size_t atLeast) const {
    const auto deadline = std::chrono::steady_clock::now() + LOG_LIMIT;
    while (true) {
        // Must stay ahead of the read: draining afterwards could swallow the event of a line
        // written in between, and the wait would then run on to the deadline.
        DrainLogChanges();
        std::vector<LoggedRequest> requests = ReadRequestLog();
        if (requests.size() >= atLeast || logWatch_ < 0 ||
            std::chrono::steady_clock::now() >= deadline) {
            return requests;
        }
        WaitForLogChange(deadline);
    }
}

}  // namespace pz::test
