#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/HttpRequest.h"

namespace pz {

// HTTPS requests on libcurl's multi interface. The engine calls Poll() once
// per frame; transfers move on only there, so no call ever blocks the frame.
//
// Only https URLs are accepted, and certificate and host name verification
// are always on: a request may carry a credential and must never travel in
// clear or to a server that cannot prove who it is. Redirects are not
// followed. Besides the connect timeout, a total time limit and a low-speed
// limit end a request whose server stops answering or trickles its answer.
class HttpClient {
  public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // HTTP Basic authentication. libcurl encodes the bytes as they are, so a
    // UTF-8 user name or password reaches the server unchanged.
    struct BasicCredential {
        std::string user;
        std::string password;
        bool operator==(const BasicCredential&) const = default;
    };

    struct Options {
        // A PEM bundle of certificates to trust instead of the system's
        // bundle file (libcurl still consults the system's hashed
        // certificate directory). Empty: the system's trust store only.
        std::filesystem::path caFile;
        long connectTimeoutSeconds = 30;
        // A longer answer ends the request as a data-processing error.
        std::size_t maxResponseBytes = 1 << 20;
        // The whole request, connecting included; 0 for no limit.
        long totalTimeoutSeconds = 60;
        // Fewer bytes a second than this, sent and received, for
        // lowSpeedSeconds in a row end the request; 0 in either turns the
        // check off. A server that goes silent after the handshake ends here.
        long lowSpeedBytesPerSecond = 1;
        long lowSpeedSeconds = 30;
    };

    HttpClient();
    explicit HttpClient(Options options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a PUT of `body` (sent as "text/plain; charset=utf-8" unless the
    // headers name another Content-Type), with Basic authentication when a
    // credential is given. The first Poll() sends it. A request that cannot
    // be sent at all (a header with a line break, say) comes back already
    // done as a connection error. A timeout ends it as a connection error.
    std::shared_ptr<HttpRequest> Put(const std::string& url, std::string_view body,
                                     const Headers& headers = {},
                                     const std::optional<BasicCredential>& credential = {});

    // Moves every transfer on as far as it can without waiting, then
    // completes the requests that finished.
    void Poll();

    // Waits at most `maxWait` for network activity of the running transfers
    // (for tools and tests that have no frame loop to pace the polling).
    void WaitForActivity(std::chrono::milliseconds maxWait);

    // Requests currently in flight.
    std::size_t ActiveCount() const;

  private:
    // libcurl's global state, held for as long as any handle of this client lives.
    struct LibraryUse {
        LibraryUse();
        ~LibraryUse();
        LibraryUse(const LibraryUse&) = delete;
        LibraryUse& operator=(const LibraryUse&) = delete;
    };
    struct MultiCleanup {
        void operator()(CURLM* multi) const;
    };

    // Ends every unfinished request with `message` and takes it out of the multi handle.
    void FailAll(const std::string& message);

    LibraryUse library_;
    Options options_;
    std::unique_ptr<CURLM, MultiCleanup> multi_;
    // Not owning: a request the caller dropped has already left the multi handle.
    std::vector<std::weak_ptr<HttpRequest>> requests_;
};

}  // namespace pz
