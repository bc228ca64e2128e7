/*
 * Checks the curl client against a real HTTP server on the loopback interface, and the fake client
 * against canned answers. In both, Get hands back a shared handle at once and the request moves on
 * only when the test calls Poll, so results appear on the polling thread at a known point. A
 * refused URL is the exception: its handle is already done when Get returns. The tests also pin
 * down how failures are sorted into HttpResult values, which callers rely on to tell a bad status
 * from a lost connection.
 */
#include "engine/platform/Http.h"

#include "engine/platform/Log.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// The loopback server is cpp-httplib, which the build requires (pkg-config cpp-httplib): the test
// program gets its header and build flags by linking it.
#include <httplib.h>

using namespace pitlane::engine;

namespace {

// Polls as a frame loop would, with a short pause between polls; bounded by a number of polls.
bool PollUntilDone(HttpClient& client, const HttpRequestHandle& request, int maxPolls = 3000) {
    // 3000 polls with 2 ms pauses last at least 6 s, longer than the 5 s that most tests give a
    // request, so the client's own time-out ends it before this loop gives up.
    for (int i = 0; i < maxPolls && !request->IsDone(); ++i) {
        client.Poll();
        if (!request->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return request->IsDone();
}

// A port on the loopback interface where nothing listens: bound once, then closed again.
int ClosedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname reads back which one it was. The
    // socket never listens, so a connection to that port is refused.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    // Still 0 if a call failed; the test that uses it asserts a port above 0 first.
    return port;
}

// Runs an HTTP server on its own thread for the life of one test. The constructor waits until the
// server is running, and the destructor lets a waiting handler go before it stops the server and
// joins the thread.
class LoopbackServer {
  public:
    LoopbackServer() {
        // One request per connection, so that no worker thread sits waiting on an idle connection
        // when the server is stopped.
        _server.set_keep_alive_max_count(1);
        _server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            // The length is given because of the zero byte in the middle; without it the string
            // would end after "hello". It shows that bodies are handled as bytes and not as C
            // strings.
            res.set_content(std::string("hello\0world", 11), "application/octet-stream");
        });
        _server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        _server.Get("/moved",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        _server.Get("/loop",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        _server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            // The first URL is plain http, so a check in Get alone would miss this target; the
            // client has to check the scheme of a redirect as well.
            res.set_redirect("file:///etc/passwd");
        });
        _server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        // Answers only when released (or after a few seconds), so a short time-out always runs out first.
        _server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(_mutex);
            // The condition is tested under the lock before waiting, so a release that comes
            // before this request is not missed.
            _wake.wait_for(lock, std::chrono::seconds(5), [this] { return _released; });
            res.set_content("late", "text/plain");
        });
        // Binding happens before the thread starts, so the port is known and written before
        // another thread exists.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // Waits up to about 2 s for the accept loop, so that neither a request nor stop() comes
        // before the server is running. If it never starts, running() is false and the tests'
        // first assertion reports it.
        for (int i = 0; i < 2000 && !_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        {
            // The flag changes under the mutex that the handler's wait uses, or the wake-up could
            // fall between its test and its sleep. The block ends before notify_all, so the woken
            // handler can take the lock at once.
            std::lock_guard<std::mutex> lock(_mutex);
            _released = true;
        }
        _wake.notify_all();
        // The order matters: listen_after_bind returns only once the server is stopped, so joining
        // first would hang. The join must also happen here in the body, because _mutex and _wake
        // are destroyed before _thread and a handler may still be using them.
        _server.stop();
        if (_thread.joinable()) _thread.join();
    }

    bool running() const { return _port > 0 && _server.is_running(); }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

  private:
    httplib::Server _server;
    std::thread _thread;
    int _port = -1;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _released = false;
};

class CurlHttpTest : public ::testing::Test {
  protected:
    LoopbackServer server;
};

TEST_F(CurlHttpTest, SuccessDeliversStatusAndBodyBytes) {
    ASSERT_TRUE(server.running());
    CurlHttpClient client;
    HttpRequestHandle request = client.Get(server.Url("/ok"), 5.0);
    // Nothing has been polled yet, so the request cannot be done however fast the server is.
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(client.InFlight(), 1u);
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_TRUE(request->Succeeded());
    EXPECT_EQ(request->Result(), HttpResult::SUCCESS);
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Text(), std::string("hello\0world", 11));
    EXPECT_EQ(request->Body().size(), 11u);
    EXPECT_TRUE(request->Error().empty());
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(CurlHttpTest, NotFoundIsAnHttpErrorWithItsStatusAndBody) {
    ASSERT_TRUE(server.running());
    CurlHttpClient client;
    HttpRequestHandle request = client.Get(server.Url("/missing"), 5.0);
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_FALSE(request->Succeeded());
    // The exchange itself worked, so this is an HTTP_ERROR and not a CONNECTION_ERROR, and the
    // server's page is kept for the caller.
    EXPECT_EQ(request->Result(), HttpResult::HTTP_ERROR);
    EXPECT_EQ(request->Status(), 404);
    EXPECT_EQ(request->Text(), "no such page");
    EXPECT_NE(request->Error().find("404"), std::string::npos);
}

TEST_F(CurlHttpTest, SlowServerTimesOut) {
    ASSERT_TRUE(server.running());
    CurlHttpClient client;
    // 0.3 s runs out long before the handler's 5 s. No answer has arrived by then, so the status
    // stays 0.
    HttpRequestHandle request = client.Get(server.Url("/slow"), 0.3);
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->Result(), HttpResult::TIMEOUT);
    EXPECT_EQ(request->Status(), 0);
    EXPECT_FALSE(request->Error().empty());
}

TEST_F(CurlHttpTest, RedirectsAreFollowedWithinLimitsAndOnlyToHttp) {
    ASSERT_TRUE(server.running());
    CurlHttpClient client;
    // All three run side by side in one client, and polling for the first moves the others along
    // too.
    HttpRequestHandle moved = client.Get(server.Url("/moved"), 5.0);
    HttpRequestHandle loop = client.Get(server.Url("/loop"), 5.0);
    HttpRequestHandle toFile = client.Get(server.Url("/to-file"), 5.0);
    ASSERT_TRUE(PollUntilDone(client, moved));
    ASSERT_TRUE(PollUntilDone(client, loop));
    ASSERT_TRUE(PollUntilDone(client, toFile));
    EXPECT_TRUE(moved->Succeeded());
    EXPECT_EQ(moved->Text().size(), 11u);
    // A redirect to itself ends at the client's limit on redirects and counts as a connection
    // error, while a forbidden target counts as a refused URL.
    EXPECT_EQ(loop->Result(), HttpResult::CONNECTION_ERROR) << loop->Error();
    EXPECT_EQ(toFile->Result(), HttpResult::REFUSED_URL) << toFile->Error();
    EXPECT_TRUE(toFile->Body().empty());
}

TEST_F(CurlHttpTest, OversizedBodyFailsInsteadOfFillingMemory) {
    ASSERT_TRUE(server.running());
    CurlHttpOptions options;
    // The page has 65536 bytes, so the limit is passed while data is arriving; what came in before
    // that is thrown away and the body ends up empty.
    options.maxBodyBytes = 1024;
    CurlHttpClient client(options);
    HttpRequestHandle request = client.Get(server.Url("/big"), 5.0);
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_EQ(request->Result(), HttpResult::CONNECTION_ERROR);
    EXPECT_TRUE(request->Body().empty());
    EXPECT_NE(request->Error().find("larger than 1024"), std::string::npos);
}

TEST_F(CurlHttpTest, DroppedHandlesAndClosingTheClientAreSafe) {
    ASSERT_TRUE(server.running());
    // Declared outside the block so that the handle outlives its client.
    HttpRequestHandle kept;
    {
        CurlHttpClient client;
        // With no handle left in the test, the client has to keep the request alive itself; the
        // loop can only watch InFlight to see it end.
        client.Get(server.Url("/ok"), 5.0); // the game let go of this one at once
        for (int i = 0; i < 3000 && client.InFlight() > 0; ++i) {
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(client.InFlight(), 0u);
        // The answer takes up to 5 s and the time-out is 10 s, so the request is surely still open
        // when the client is destroyed, and only that can end it.
        kept = client.Get(server.Url("/slow"), 10.0);
        client.Poll();
    }
    ASSERT_TRUE(kept->IsDone()) << "closing the client ends what is still running";
    EXPECT_EQ(kept->Result(), HttpResult::CONNECTION_ERROR);
    EXPECT_EQ(kept->Error(), "cancelled");
}

TEST(CurlHttpNoServerTest, RefusedConnectionIsAConnectionError) {
    int port = ClosedLoopbackPort();
    ASSERT_GT(port, 0);
    CurlHttpClient client;
    HttpRequestHandle request = client.Get("http://127.0.0.1:" + std::to_string(port) + "/", 5.0);
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_EQ(request->Result(), HttpResult::CONNECTION_ERROR);
    EXPECT_EQ(request->Status(), 0);
    EXPECT_FALSE(request->Error().empty());
}

TEST(CurlHttpNoServerTest, OtherSchemesAreRefusedBeforeAnythingIsSent) {
    CurlHttpClient client;
    LogCapture log;
    // Two schemes that are not allowed, then an empty URL, one without a host and one with a blank
    // in the host. Each is done without a single Poll and logged once, which makes the six log
    // lines.
    for (const char* url :
         {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://x/", "", "http://", "http://a b/"}) {
        HttpRequestHandle request = client.Get(url, 1.0);
        EXPECT_TRUE(request->IsDone()) << url;
        EXPECT_EQ(request->Result(), HttpResult::REFUSED_URL) << url;
    }
    EXPECT_EQ(client.InFlight(), 0u);
    EXPECT_EQ(log.Count("refused"), 6u);
}

TEST(FakeHttpTest, CannedAnswersArriveOnALaterPoll) {
    FakeHttpClient client;
    client.SetResponse("https://example.org/config", 200, "{\"ads\":true}");
    client.SetResponse("https://example.org/gone", 410, "gone");
    client.SetFailure("https://example.org/slow", HttpResult::TIMEOUT, "");
    // An answer is due on the second Poll, so code that expects it right after Get fails with the
    // fake as it would with the real client.
    client.SetPollsToComplete(2);

    HttpRequestHandle config = client.Get("https://example.org/config", 3.0);
    HttpRequestHandle gone = client.Get("https://example.org/gone", 3.0);
    HttpRequestHandle slow = client.Get("https://example.org/slow", 3.0);
    HttpRequestHandle unknown = client.Get("https://example.org/other", 3.0);
    HttpRequestHandle refused = client.Get("file:///etc/passwd", 3.0);
    EXPECT_TRUE(refused->IsDone());
    EXPECT_EQ(refused->Result(), HttpResult::REFUSED_URL);
    // The refused request is never in flight, yet it is recorded: four are waiting here, while
    // requests() holds five at the end.
    EXPECT_EQ(client.InFlight(), 4u);

    client.Poll();
    EXPECT_FALSE(config->IsDone());
    client.Poll();
    EXPECT_EQ(client.InFlight(), 0u);
    EXPECT_TRUE(config->Succeeded());
    EXPECT_EQ(config->Text(), "{\"ads\":true}");
    EXPECT_EQ(gone->Result(), HttpResult::HTTP_ERROR);
    EXPECT_EQ(gone->Status(), 410);
    EXPECT_EQ(slow->Result(), HttpResult::TIMEOUT);
    EXPECT_EQ(slow->Status(), 0);
    // A URL with no canned answer fails like an unreachable server, so a forgotten SetResponse
    // does not pass as success.
    EXPECT_EQ(unknown->Result(), HttpResult::CONNECTION_ERROR);
    ASSERT_EQ(client.requests().size(), 5u);
    EXPECT_EQ(client.requests()[0], std::make_pair(std::string("https://example.org/config"), 3.0));
}

TEST(FakeHttpTest, AFinishedRequestNeverChanges) {
    HttpRequest request("https://example.org/");
    request.Finish(HttpResult::SUCCESS, 200, {'o', 'k'}, "");
    // The first Finish decides; a late time-out must not take back a result that the game may
    // already have read.
    request.Finish(HttpResult::TIMEOUT, 0, {}, "late");
    EXPECT_TRUE(request.Succeeded());
    EXPECT_EQ(request.Text(), "ok");
}

} // namespace
