#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

// libcurl's handle types, as curl.h declares them; the header stays out of
// everything that includes this one.
typedef void CURL;
typedef void CURLM;
struct curl_slist;

namespace pz {

enum class HttpResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

class HttpClient;

// One transfer started by HttpClient. It advances only inside
// HttpClient::Poll(), on the thread that polls; nothing here blocks.
//
// Lifetimes are safe both ways: dropping the last reference (or Release())
// takes the transfer out of the client at once, and a client that goes away
// first ends its unfinished requests as connection errors.
class HttpRequest {
    // Only HttpClient creates requests; the key keeps std::make_shared usable.
    class Key {
        friend class HttpClient;
        Key() = default;
    };

  public:
    HttpRequest(Key, std::size_t maxResponseBytes);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // True once the result is known; an engine operation waits on this.
    bool IsDone() const { return result_ != HttpResult::InProgress; }
    HttpResult result() const { return result_; }
    // Why the request failed: the status line for a protocol error, any
    // status outside 2xx (such as "HTTP/1.1 404 Not Found"; printable ASCII
    // only, at most 100 characters and "..."), libcurl's description
    // otherwise. Empty on success. Never contains request headers.
    const std::string& error() const { return error_; }
    // The response body received so far; complete once IsDone(). Kept after
    // Release() and for error statuses too.
    const std::string& text() const { return text_; }
    // The HTTP status of the answer, 0 while none arrived.
    long status() const { return status_; }

    // Frees the transfer. A request still in flight is cancelled and ends as a
    // connection error. Safe to call more than once and after the client died.
    void Release();

  private:
    friend class HttpClient;

    struct EasyCleanup {
        void operator()(CURL* easy) const;
    };
    struct HeaderListFree {
        void operator()(curl_slist* list) const;
    };

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);

    CURL* Easy() const { return easy_.get(); }
    // The transfer ended inside libcurl with this CURLcode.
    void Complete(int code);
    // Settles the result (unless already settled) and frees the transfer.
    void Finish(HttpResult result, std::string message);

    std::unique_ptr<CURL, EasyCleanup> easy_;
    std::unique_ptr<curl_slist, HeaderListFree> headers_;
    // The client's multi handle while the transfer sits in it; not owned.
    CURLM* multi_ = nullptr;
    std::size_t maxResponseBytes_;
    bool responseTooLarge_ = false;
    HttpResult result_ = HttpResult::InProgress;
    long status_ = 0;
    std::string statusLine_;
    std::string text_;
    std::string error_;
    std::array<char, 256> errorBuffer_{};  // CURL_ERROR_SIZE
};

}  // namespace pz
