#pragma once
// HTTP GET for the game's few web look-ups (remote settings, news). A request is started with Get and
// polled once per frame: the host calls HttpClient::Poll() every frame and the game reads the handle
// (IsDone, Succeeded, Status, Body). Only http and https URLs are fetched, redirects included.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::engine {

enum class HttpResult {
    IN_PROGRESS,
    SUCCESS,          // a 2xx response
    HTTP_ERROR,       // a response with another status (Status() says which); the body is kept
    TIMEOUT,          // no complete response within the time-out
    CONNECTION_ERROR, // no response: name look-up, refused connection, broken transfer, oversized body
    REFUSED_URL,      // not an http(s) URL (or a redirect to another scheme): nothing was sent
};

const char* HttpResultName(HttpResult result);
// An http or https URL with a host and no blanks or control characters.
bool IsHttpUrl(std::string_view url);

// One GET; the client that made it finishes it.
class HttpRequest {
  public:
    explicit HttpRequest(std::string url) : _url(std::move(url)) {}

    const std::string& url() const { return _url; }
    bool IsDone() const { return _result != HttpResult::IN_PROGRESS; }
    bool Succeeded() const { return _result == HttpResult::SUCCESS; }
    HttpResult Result() const { return _result; }
    // The response status; 0 while in progress or when no response came.
    long Status() const { return _status; }
    // The response body as received (bytes).
    const std::vector<std::uint8_t>& Body() const { return _body; }
    std::string Text() const { return std::string(_body.begin(), _body.end()); }
    // Empty on success; otherwise what went wrong, for the log.
    const std::string& Error() const { return _error; }

    // For clients: ends the request. Later calls are ignored, so a finished request never changes.
    void Finish(HttpResult result, long status, std::vector<std::uint8_t> body, std::string error);

  private:
    std::string _url;
    HttpResult _result = HttpResult::IN_PROGRESS;
    long _status = 0;
    std::vector<std::uint8_t> _body;
    std::string _error;
};

using HttpRequestHandle = std::shared_ptr<HttpRequest>;

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // Starts a GET that gives up after timeoutSeconds (connect and transfer together); a time-out that
    // is not a positive number takes the client's default. A refused URL comes back already done.
    virtual HttpRequestHandle Get(const std::string& url, double timeoutSeconds) = 0;
    // Moves every request along without blocking; once per frame.
    virtual void Poll() = 0;
    // Requests not done yet.
    virtual size_t InFlight() const = 0;
};

struct CurlHttpOptions {
    double defaultTimeoutSeconds = 30;
    double connectTimeoutSeconds = 10; // never more than the request's own time-out
    long maxRedirects = 5;
    size_t maxBodyBytes = 16u << 20; // a larger response fails rather than filling memory
    std::string userAgent = "Pitlane";
};

// libcurl behind one multi handle, driven by Poll(): no threads.
class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(CurlHttpOptions options = {});
    // Requests still running end as CONNECTION_ERROR ("cancelled").
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpRequestHandle Get(const std::string& url, double timeoutSeconds) override;
    void Poll() override;
    size_t InFlight() const override { return _transfers.size(); }

  private:
    struct Transfer;
    static size_t Receive(char* data, size_t size, size_t count, void* transfer);
    void Complete(Transfer& transfer, int curlCode);

    CurlHttpOptions _options;
    void* _multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> _transfers;
};

// Canned answers per URL for tests. Requests finish on the Poll() after they were made (or after
// SetPollsToComplete polls); a URL without an answer fails as CONNECTION_ERROR.
class FakeHttpClient final : public HttpClient {
  public:
    void SetResponse(const std::string& url, long status, std::string body);
    void SetFailure(const std::string& url, HttpResult result, std::string error);
    void SetPollsToComplete(int polls) { _pollsToComplete = polls < 1 ? 1 : polls; }

    HttpRequestHandle Get(const std::string& url, double timeoutSeconds) override;
    void Poll() override;
    size_t InFlight() const override { return _pending.size(); }

    // Every URL asked for, in order, and the time-out each was asked with.
    const std::vector<std::pair<std::string, double>>& requests() const { return _requests; }

  private:
    struct Answer {
        HttpResult result = HttpResult::SUCCESS;
        long status = 200;
        std::string body;
        std::string error;
    };
    struct Pending {
        HttpRequestHandle request;
        int pollsLeft;
    };
    std::map<std::string, Answer> _answers;
    std::vector<Pending> _pending;
    std::vector<std::pair<std::string, double>> _requests;
    int _pollsToComplete = 1;
};

} // namespace pitlane::engine
