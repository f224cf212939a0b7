/*
 * Starts HTTPS PUT requests and drives them to their end on one shared multi handle. Put() checks
 * and configures a request, adds it to the handle and remembers it weakly; Poll() then moves the
 * transfers and hands each finished one its result code through HttpRequest::Complete. Failures
 * before the start, failures of the whole handle and shutdown go through HttpRequest::Finish
 * instead, so the caller reads every outcome from the request object.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>

namespace pz {

namespace {

// RFC 9110 token characters: what a header name may consist of.
bool IsValidHeaderName(const std::string& name) {
    constexpr std::string_view kSpecials = "!#$%&'*+-.^_`|~";
    // The empty check is needed because all_of is true for an empty range.
    return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               kSpecials.find(c) != std::string_view::npos;
    });
}

// The four-iterator std::equal also compares lengths, so a mere prefix does not match. Setting bit
// 0x20 folds case: 'E' (0x45) becomes 'e' (0x65). It also turns a carriage return into '-', so
// names must pass IsValidHeaderName first.
bool IsSameHeaderName(const std::string& a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return (x | 0x20) == (y | 0x20);  // header names are ASCII tokens
    });
}

// Why Basic authentication cannot carry the credential, or empty when it can.
std::string CredentialProblem(const HttpClient::BasicCredential& credential) {
    // The server splits "user:password" at the first colon.
    if (credential.user.find(':') != std::string::npos) {
        return "the user name contains a colon";
    }
    // libcurl takes both as C strings: a NUL would cut them short.
    if (credential.user.find('\0') != std::string::npos ||
        credential.password.find('\0') != std::string::npos) {
        return "the credential contains a NUL";
    }
    return {};
}

}  // namespace

// libcurl counts these calls, so several clients may overlap as long as each init has its cleanup.
// As the first member, library_ is destroyed last, after the multi handle.
HttpClient::LibraryUse::LibraryUse() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

HttpClient::LibraryUse::~LibraryUse() {
    curl_global_cleanup();
}

void HttpClient::MultiCleanup::operator()(CURLM* multi) const {
    curl_multi_cleanup(multi);
}

HttpClient::HttpClient() : HttpClient(Options{}) {}

// multi_ may be null here. Put() then refuses every request, so requests_ stays empty and Poll()
// and WaitForActivity() return before using the handle.
HttpClient::HttpClient(Options options) : options_(std::move(options)), multi_(curl_multi_init()) {}

// Runs before the members are destroyed, so each transfer leaves the multi handle while it still
// exists. Requests that callers keep no longer point to it afterwards.
HttpClient::~HttpClient() {
    FailAll("HTTP client shut down before the request completed");
}

// Never returns null: each early exit gives a finished request that carries the reason. Nothing
// enters the multi handle until every check and option has succeeded.
std::shared_ptr<HttpRequest> HttpClient::Put(const std::string& url, std::string_view body,
                                             const Headers& headers,
                                             const std::optional<BasicCredential>& credential) {
    auto request = std::make_shared<HttpRequest>(HttpRequest::Key{}, options_.maxResponseBytes);
    CURL* easy = request->Easy();
    if (!multi_ || easy == nullptr) {
        request->Finish(HttpResult::ConnectionError, "Request not sent: libcurl could not start");
        return request;
    }

    if (credential) {
        if (const std::string problem = CredentialProblem(*credential); !problem.empty()) {
            request->Finish(HttpResult::ConnectionError, "Request not sent: " + problem);
            return request;
        }
    }

    // Note which defaults the caller replaces, so that neither is added twice. A header line with
    // nothing after the colon, as in "Expect:", tells libcurl to leave that header out.
    bool hasContentType = false;
    bool hasExpect = false;
    auto addHeader = [&](const std::string& line) {
        // Ownership is released first because append usually returns the same head, and resetting
        // to a pointer already held would free the live list. On failure the old list is intact
        // and goes back to its owner.
        curl_slist* head = request->headers_.release();
        curl_slist* appended = curl_slist_append(head, line.c_str());
        request->headers_.reset(appended != nullptr ? appended : head);
        return appended != nullptr;
    };
    for (const auto& [name, value] : headers) {
        if (!IsValidHeaderName(name)) {
            request->Finish(HttpResult::ConnectionError,
                            "Request not sent: a header name is empty or not a valid token");
            return request;
        }
        // A line break would let the value start headers of its own.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            // The message quotes the name, already checked above, but not the value, which may be
            // secret.
            request->Finish(HttpResult::ConnectionError,
                            "Request not sent: the value of header \"" + name +
                                "\" contains a line break or NUL");
            return request;
        }
        hasContentType = hasContentType || IsSameHeaderName(name, "Content-Type");
        hasExpect = hasExpect || IsSameHeaderName(name, "Expect");
        // "Name;" is libcurl's way to send a header with an empty value.
        if (!addHeader(value.empty() ? name + ";" : name + ": " + value)) {
            request->Finish(HttpResult::ConnectionError, "Request not sent: out of memory");
            return request;
        }
    }
    // libcurl would otherwise label the body as a form, and wait for a
    // "100 Continue" before sending a long one.
    if ((!hasContentType && !addHeader("Content-Type: text/plain; charset=utf-8")) ||
        (!hasExpect && !addHeader("Expect:"))) {
        request->Finish(HttpResult::ConnectionError, "Request not sent: out of memory");
        return request;
    }

    // Keeps the first error: once an option fails, the later ones are skipped and the single check
    // below reports it. The value's type passes unchanged into a variadic call, so numeric options
    // must be given as long, hence 0L and not 0.
    CURLcode code = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK) {
            code = curl_easy_setopt(easy, option, value);
        }
    };
    set(CURLOPT_ERRORBUFFER, request->errorBuffer_.data());
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty()) {
        set(CURLOPT_CAINFO, options_.caFile.c_str());
    }
    set(CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
    set(CURLOPT_TIMEOUT, options_.totalTimeoutSeconds);
    set(CURLOPT_LOW_SPEED_LIMIT, options_.lowSpeedBytesPerSecond);
    set(CURLOPT_LOW_SPEED_TIME, options_.lowSpeedSeconds);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CUSTOMREQUEST, "PUT");
    // The size first: COPYPOSTFIELDS then copies exactly that many bytes. A
    // null pointer would make libcurl read the body from stdin instead.
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    set(CURLOPT_COPYPOSTFIELDS, body.empty() ? "" : body.data());
    set(CURLOPT_HTTPHEADER, request->headers_.get());
    if (credential) {
        // Basic only: sent with the first request instead of after a 401.
        set(CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
        set(CURLOPT_USERNAME, credential->user.c_str());
        set(CURLOPT_PASSWORD, credential->password.c_str());
    }
    set(CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(request.get()));
    set(CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(request.get()));
    if (code != CURLE_OK) {
        request->Finish(HttpResult::ConnectionError,
                        std::string("Request not sent: ") + curl_easy_strerror(code));
        return request;
    }

    // Adding only registers the transfer; curl_multi_perform in Poll() does the sending.
    const CURLMcode added = curl_multi_add_handle(multi_.get(), easy);
    if (added != CURLM_OK) {
        request->Finish(HttpResult::ConnectionError,
                        std::string("Request not sent: ") + curl_multi_strerror(added));
        return request;
    }
    // Set only after a successful add, because Finish() removes the handle from the multi handle
    // whenever this is not null.
    request->multi_ = multi_.get();
    requests_.push_back(request);
    return request;
}

void HttpClient::Poll() {
    // Requests that finish further down stay listed until the next Poll(), so other users of
    // requests_ must expect finished entries.
    std::erase_if(requests_, [](const std::weak_ptr<HttpRequest>& weak) {
        const auto request = weak.lock();
        return !request || request->IsDone();
    });
    if (requests_.empty()) {
        return;
    }
    int running = 0;
    const CURLMcode code = curl_multi_perform(multi_.get(), &running);
    // An error here concerns the multi handle as a whole, so no single request can be blamed and
    // all of them end.
    if (code != CURLM_OK) {
        FailAll(std::string("Network transfer failed: ") + curl_multi_strerror(code));
        return;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        // The message dies with the handle's removal: copy what it says first.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        // The easy handle's address identifies the request. Complete() frees that handle, so
        // `easy` must not be used after it.
        for (const auto& weak : requests_) {
            if (const auto request = weak.lock(); request && request->Easy() == easy) {
                request->Complete(result);
                break;
            }
        }
    }
}

void HttpClient::WaitForActivity(std::chrono::milliseconds maxWait) {
    // curl_multi_poll sleeps for the full time even when it has no transfers, so an idle client
    // returns at once.
    if (ActiveCount() == 0) {
        return;
    }
    curl_multi_poll(multi_.get(), nullptr, 0, static_cast<int>(maxWait.count()), nullptr);
}

std::size_t HttpClient::ActiveCount() const {
    return std::count_if(requests_.begin(), requests_.end(), [](const auto& weak) {
        const auto request = weak.lock();
        return request && !request->IsDone();
    });
}

// Finish() keeps a result that is already settled, so a request that succeeded but is still listed
// stays a success. It does not touch requests_, which keeps this loop valid.
void HttpClient::FailAll(const std::string& message) {
    for (const auto& weak : requests_) {
        if (const auto request = weak.lock()) {
            request->Finish(HttpResult::ConnectionError, message);
        }
    }
    requests_.clear();
}

}  // namespace pz
