/*
 * Runs GET requests on one libcurl multi handle, and gives tests a client with canned answers that
 * keeps the same contract. Get checks the URL, prepares an easy handle and stores a Transfer that
 * shares the request with the caller. Nothing moves until Poll lets curl work: curl hands body
 * pieces to Receive, and Poll passes each ended transfer to Complete. Complete releases the curl
 * side and finishes the request, so a caller can read its handle long after the transfer is gone.
 */
#include "engine/platform/Http.h"

#include "engine/platform/Log.h"
#include "engine/platform/UrlOpener.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <curl/curl.h>
#include <fmt/format.h>
#include <mutex>

namespace pitlane::engine {

namespace {

// A day is 86,400,000 ms, which fits even a 32-bit long; without a cap, a huge time-out could be
// more than llround can represent.
constexpr double MAX_TIMEOUT_SECONDS = 24 * 3600;

// The lower bound is 1 because curl does not read 0 as "at once" but as no limit, or as its own
// default for connecting. So 0.0002 s rounds to 0 and becomes 1 ms.
long Milliseconds(double seconds) {
    return static_cast<long>(
        std::clamp(std::llround(seconds * 1000.0), 1LL, static_cast<long long>(LONG_MAX)));
}

// The request is finished before it is returned and joins no client's list, so the caller sees
// IsDone() at once and InFlight() does not count it.
HttpRequestHandle Refused(const std::string& url) {
    auto request = std::make_shared<HttpRequest>(url);
    request->Finish(HttpResult::REFUSED_URL, 0, {}, "only http and https URLs are fetched");
    return request;
}

} // namespace

const char* HttpResultName(HttpResult result) {
    switch (result) {
    case HttpResult::IN_PROGRESS:
        return "in progress";
    case HttpResult::SUCCESS:
        return "success";
    case HttpResult::HTTP_ERROR:
        return "http error";
    case HttpResult::TIMEOUT:
        return "timeout";
    case HttpResult::CONNECTION_ERROR:
        return "connection error";
    case HttpResult::REFUSED_URL:
        return "refused url";
    }
    return "unknown";
}

bool IsHttpUrl(std::string_view url) {
    std::string scheme = UrlScheme(url);
    return (scheme == "http" || scheme == "https") && IsOpenableUrl(url);
}

void HttpRequest::Finish(HttpResult result, long status, std::vector<std::uint8_t> body, std::string error) {
    // IN_PROGRESS is no ending: taking it would store a status and a body while IsDone() still
    // said false.
    if (IsDone() || result == HttpResult::IN_PROGRESS) return;
    _result = result;
    _status = status;
    _body = std::move(body);
    _error = std::move(error);
}

// ---- CurlHttpClient ----

struct CurlHttpClient::Transfer {
    // Shared with the caller, who may drop its handle early; this copy keeps the request alive
    // until it is finished.
    HttpRequestHandle request;
    CURL* easy = nullptr;
    std::vector<std::uint8_t> body;
    size_t maxBodyBytes = 0;
    bool tooLarge = false;
    // curl writes its message here during the transfer, so this memory has to stay in place as
    // long as the easy handle is in use.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

size_t CurlHttpClient::Receive(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<Transfer*>(userData);
    size_t bytes = size * count;
    // The limit is checked before the piece is stored. With a limit of 100 and 90 bytes held, a
    // piece of 10 still fits, while one of 20 is refused whole.
    if (transfer->body.size() + bytes > transfer->maxBodyBytes) {
        transfer->tooLarge = true;
        return 0; // makes curl end the transfer with a write error
    }
    transfer->body.insert(transfer->body.end(), data, data + bytes);
    return bytes;
}

CurlHttpClient::CurlHttpClient(CurlHttpOptions options) : _options(std::move(options)) {
    // The process-wide set-up runs once however many clients are made, and its code is kept so
    // that later clients see the same failure.
    static std::once_flag initOnce;
    static CURLcode initCode = CURLE_OK;
    std::call_once(initOnce, [] { initCode = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (initCode == CURLE_OK) _multi = curl_multi_init();
    // The client stays usable without a multi handle: Get then returns requests that have already
    // failed, and Poll does nothing.
    if (!_multi) LogSink::Error("HTTP is unavailable: libcurl could not be initialised");
}

CurlHttpClient::~CurlHttpClient() {
    for (auto& transfer : _transfers) {
        // curl wants this order: take each easy handle out of the multi handle, free it, and free
        // the multi handle last.
        curl_multi_remove_handle(_multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
        transfer->request->Finish(HttpResult::CONNECTION_ERROR, 0, {}, "cancelled");
    }
    _transfers.clear();
    if (_multi) curl_multi_cleanup(_multi);
}

HttpRequestHandle CurlHttpClient::Get(const std::string& url, double timeoutSeconds) {
    if (!IsHttpUrl(url)) {
        std::string scheme = UrlScheme(url);
        // The log gets at most 16 bytes of the scheme and the length, not the URL itself, which
        // may carry private values in its query.
        LogSink::Warning(fmt::format("HTTP: refused a URL that is not http(s) (scheme \"{}\", {} bytes)",
                                     scheme.size() <= 16 ? scheme : scheme.substr(0, 16), url.size()));
        return Refused(url);
    }
    auto request = std::make_shared<HttpRequest>(url);
    CURL* easy = _multi ? curl_easy_init() : nullptr;
    if (!easy) {
        request->Finish(HttpResult::CONNECTION_ERROR, 0, {}, "HTTP is unavailable");
        return request;
    }
    // NaN, infinity, zero and negative numbers all fall back to the default.
    double total =
        std::isfinite(timeoutSeconds) && timeoutSeconds > 0 ? timeoutSeconds : _options.defaultTimeoutSeconds;
    total = std::min(total, MAX_TIMEOUT_SECONDS);
    // Connecting is part of the total. With the default options a 4 s request gets 4 s to connect
    // and a 60 s one gets 10 s; an option of zero or less allows the whole total.
    double connect =
        std::min(total, _options.connectTimeoutSeconds > 0 ? _options.connectTimeoutSeconds : total);

    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->easy = easy;
    transfer->maxBodyBytes = _options.maxBodyBytes;

    // curl copies its string options, so url need not outlive this call.
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect to another scheme ends with CURLE_UNSUPPORTED_PROTOCOL, which Complete reports as
    // REFUSED_URL.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, _options.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(total));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(connect));
    // Time-outs must not raise signals in a game process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, _options.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlHttpClient::Receive);
    // curl keeps this raw pointer. Moving the unique_ptr into _transfers, or growing that vector,
    // leaves the Transfer at the same address.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

    // On failure the Transfer has not reached _transfers and goes away by itself; only the easy
    // handle must be freed by hand.
    if (CURLMcode code = curl_multi_add_handle(_multi, easy); code != CURLM_OK) {
        curl_easy_cleanup(easy);
        request->Finish(HttpResult::CONNECTION_ERROR, 0, {}, curl_multi_strerror(code));
        return request;
    }
    _transfers.push_back(std::move(transfer));
    return request;
}

void CurlHttpClient::Poll() {
    if (!_multi || _transfers.empty()) return;
    int running = 0;
    // Receive runs inside this call. An error is only logged, and transfers that have already
    // ended are still collected below.
    if (CURLMcode code = curl_multi_perform(_multi, &running); code != CURLM_OK)
        LogSink::Warning(fmt::format("HTTP: {}", curl_multi_strerror(code)));
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
        // Complete frees the easy handle and with it the message's validity, so the result is read
        // out first and the message is not touched afterwards.
        if (transfer) Complete(*transfer, static_cast<int>(message->data.result));
    }
}

void CurlHttpClient::Complete(Transfer& transfer, int curlCode) {
    auto code = static_cast<CURLcode>(curlCode);
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // curl does not fill the buffer for every error; the general text for the code stands in.
    std::string detail =
        transfer.errorBuffer[0] ? std::string(transfer.errorBuffer) : curl_easy_strerror(code);

    HttpResult result;
    std::string error;
    if (code == CURLE_OK) {
        // CURLE_OK only means that a whole response came, whatever its status: 204 is a success,
        // 404 an HTTP_ERROR that keeps its body.
        result = status >= 200 && status < 300 ? HttpResult::SUCCESS : HttpResult::HTTP_ERROR;
        if (result != HttpResult::SUCCESS) error = fmt::format("HTTP status {}", status);
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result = HttpResult::TIMEOUT;
        error = detail;
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
        result = HttpResult::REFUSED_URL;
        // Receive's refusal reaches this point as a plain write error, so the flag is what tells
        // an oversized body from other broken transfers.
        error = detail;
    } else if (transfer.tooLarge) {
        result = HttpResult::CONNECTION_ERROR;
        error = fmt::format("response larger than {} bytes", transfer.maxBodyBytes);
    } else {
        result = HttpResult::CONNECTION_ERROR;
        error = detail;
    }
    // A transfer that broke off may already have received a 200; clearing it keeps Status() at 0
    // for requests without a full response.
    if (result != HttpResult::SUCCESS && result != HttpResult::HTTP_ERROR) status = 0;

    // The request and body are taken out first because the erase below destroys the Transfer, and
    // the reference to it must not be used after that.
    HttpRequestHandle request = transfer.request;
    std::vector<std::uint8_t> body = result == HttpResult::SUCCESS || result == HttpResult::HTTP_ERROR
                                         ? std::move(transfer.body)
                                         : std::vector<std::uint8_t>{};
    curl_multi_remove_handle(_multi, transfer.easy);
    curl_easy_cleanup(transfer.easy);
    std::erase_if(_transfers, [&](const std::unique_ptr<Transfer>& t) { return t.get() == &transfer; });
    request->Finish(result, status, std::move(body), std::move(error));
}

// ---- FakeHttpClient ----

void FakeHttpClient::SetResponse(const std::string& url, long status, std::string body) {
    Answer answer;
    // The same 2xx rule as in CurlHttpClient::Complete, so tests see the same results for a
    // status.
    answer.result = status >= 200 && status < 300 ? HttpResult::SUCCESS : HttpResult::HTTP_ERROR;
    answer.status = status;
    answer.body = std::move(body);
    if (answer.result != HttpResult::SUCCESS) answer.error = fmt::format("HTTP status {}", status);
    _answers[url] = std::move(answer);
}

void FakeHttpClient::SetFailure(const std::string& url, HttpResult result, std::string error) {
    Answer answer;
    // A failure cannot be a success or stay unfinished, so those two become CONNECTION_ERROR.
    answer.result = result == HttpResult::SUCCESS || result == HttpResult::IN_PROGRESS
                        ? HttpResult::CONNECTION_ERROR
                        : result;
    answer.status = 0;
    answer.error = error.empty() ? HttpResultName(answer.result) : std::move(error);
    _answers[url] = std::move(answer);
}

HttpRequestHandle FakeHttpClient::Get(const std::string& url, double timeoutSeconds) {
    // Noted before the URL check, so requests() also lists refused URLs, with the time-out exactly
    // as passed.
    _requests.emplace_back(url, timeoutSeconds);
    if (!IsHttpUrl(url)) return Refused(url);
    auto request = std::make_shared<HttpRequest>(url);
    // The count is fixed here; a later SetPollsToComplete changes only requests made after it.
    _pending.push_back(Pending{request, _pollsToComplete});
    return request;
}

void FakeHttpClient::Poll() {
    std::vector<HttpRequestHandle> due;
    std::erase_if(_pending, [&](Pending& p) {
        // A count of 3 goes to 2, then 1, then 0, so the request is due on the third Poll.
        if (--p.pollsLeft > 0) return false;
        due.push_back(p.request);
        return true;
    });
    for (const auto& request : due) {
        // Looked up when the request is due, not in Get, so an answer set in between still counts.
        auto it = _answers.find(request->url());
        if (it == _answers.end()) {
            request->Finish(HttpResult::CONNECTION_ERROR, 0, {}, "no canned response for this URL");
            continue;
        }
        const Answer& a = it->second;
        request->Finish(a.result, a.status, std::vector<std::uint8_t>(a.body.begin(), a.body.end()), a.error);
    }
}

} // namespace pitlane::engine
