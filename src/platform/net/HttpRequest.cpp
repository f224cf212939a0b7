#include "platform/net/HttpRequest.h"

#include <curl/curl.h>

#include <string_view>
#include <utility>

namespace pz {

static_assert(CURL_ERROR_SIZE == 256, "errorBuffer_ must hold CURL_ERROR_SIZE characters");

void HttpRequest::EasyCleanup::operator()(CURL* easy) const {
    curl_easy_cleanup(easy);
}

void HttpRequest::HeaderListFree::operator()(curl_slist* list) const {
    curl_slist_free_all(list);
}

HttpRequest::HttpRequest(Key, std::size_t maxResponseBytes)
    : easy_(curl_easy_init()), maxResponseBytes_(maxResponseBytes) {}

HttpRequest::~HttpRequest() {
    Release();
}

std::size_t HttpRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& request = *static_cast<HttpRequest*>(self);
    const std::size_t length = size * count;
    if (request.text_.size() + length > request.maxResponseBytes_) {
        request.responseTooLarge_ = true;
        return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    request.text_.append(data, length);
    return length;
}

namespace {

// Longer status lines are cut: a reason phrase has no use for more.
constexpr std::size_t kMaxStatusLine = 100;

// The status line as it may be shown and logged: the reason phrase is the
// server's free text, so control characters (terminal escapes among them)
// and bytes outside ASCII each become '?', a tab a space.
std::string PrintableStatusLine(std::string_view line) {
    std::string out;
    for (const char c : line.substr(0, kMaxStatusLine)) {
        if (c == '\t') {
            out += ' ';
        } else {
            out += c >= 0x20 && c < 0x7f ? c : '?';
        }
    }
    if (line.size() > kMaxStatusLine) {
        out += "...";
    }
    return out;
}

}  // namespace

std::size_t HttpRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& request = *static_cast<HttpRequest*>(self);
    const std::size_t length = size * count;
    // Only the status line is kept: it is the readable description of an
    // error status. An interim "100 Continue" is replaced by the final one.
    std::string_view line(data, length);
    if (line.substr(0, 5) == "HTTP/") {
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        request.statusLine_ = PrintableStatusLine(line);
    }
    return length;
}

void HttpRequest::Complete(int code) {
    const auto curlCode = static_cast<CURLcode>(code);
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status_);
    if (curlCode == CURLE_OK) {
        // Redirects are not followed, so a 3xx answer (or an interim 1xx
        // left as the last one) has no usable body either.
        if (status_ < 200 || status_ >= 300) {
            Finish(HttpResult::ProtocolError,
                   statusLine_.empty() ? "HTTP status " + std::to_string(status_) : statusLine_);
        } else {
            Finish(HttpResult::Success, {});
        }
        return;
    }
    std::string message = errorBuffer_[0] != '\0' ? std::string(errorBuffer_.data())
                                                  : std::string(curl_easy_strerror(curlCode));
    if (curlCode == CURLE_WRITE_ERROR && responseTooLarge_) {
        Finish(HttpResult::DataProcessingError,
               "Response longer than " + std::to_string(maxResponseBytes_) + " bytes");
    } else if (curlCode == CURLE_WRITE_ERROR || curlCode == CURLE_BAD_CONTENT_ENCODING ||
               curlCode == CURLE_FILESIZE_EXCEEDED) {
        Finish(HttpResult::DataProcessingError, std::move(message));
    } else {
        Finish(HttpResult::ConnectionError, std::move(message));
    }
}

void HttpRequest::Finish(HttpResult result, std::string message) {
    if (result_ == HttpResult::InProgress) {
        result_ = result;
        error_ = std::move(message);
    }
    if (multi_ != nullptr) {
        curl_multi_remove_handle(multi_, easy_.get());
        multi_ = nullptr;
    }
    // The connection itself stays in the multi handle's pool for the next request.
    easy_.reset();
    headers_.reset();
}

void HttpRequest::Release() {
    Finish(HttpResult::ConnectionError, "Request released before it completed");
}

}  // namespace pz
