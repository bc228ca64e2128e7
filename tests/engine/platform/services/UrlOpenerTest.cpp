/*
 * Checks which URLs may be handed to an external opener program, and what happens to that program
 * once started. IsOpenableUrl and UrlScheme are tested as plain functions, then XdgUrlOpener is
 * run with harmless or absent programs in place of a desktop opener. The recording opener must
 * give the same answers without starting anything a test would notice.
 */
#include "engine/platform/UrlOpener.h"

#include "engine/platform/Log.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace pitlane::engine;

namespace {

struct UrlCase {
    std::string url;
    bool openable;
};

TEST(UrlOpenerTest, AcceptsOnlyHttpHttpsAndMailto) {
    // The string with the NUL needs its explicit length: 20 characters of URL, the NUL and the x
    // make 22. Without it the string would end at the NUL and become an acceptable URL. The last
    // case exceeds MAX_URL_LENGTH by its 20-character prefix. A leading dash matters because a
    // command-line program could take the argument for an option.
    const UrlCase cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/Path?q=1#top", true},
        {"https://user@example.org:8443/x", true},
        {"mailto:support@example.org?subject=Pitlane", true},
        {"", false},
        {"https://", false},
        {"https:///path-without-host", false},
        {"https://:443/", false},
        {"http:example.org", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/file", false},
        {"example.org", false},
        {"//example.org", false},
        {"-https://example.org", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nsecond-line", false},
        {std::string("https://example.org/\0x", 22), false},
        {"https://example.org/" + std::string(MAX_URL_LENGTH, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
}

// An empty result means no scheme. A digit in front or a space before the colon rules one out,
// while a plus sign inside is allowed.
TEST(UrlOpenerTest, SchemeIsLowerCasedAndNeedsALetterFirst) {
    EXPECT_EQ(UrlScheme("HTTPS://x"), "https");
    EXPECT_EQ(UrlScheme("web+app:x"), "web+app");
    EXPECT_EQ(UrlScheme("1http://x"), "");
    EXPECT_EQ(UrlScheme("no scheme"), "");
    EXPECT_EQ(UrlScheme("a b:c"), "");
}

TEST(UrlOpenerTest, RealOpenerRefusesWithALogLineAndSpawnsForGoodUrls) {
    LogCapture log;
    // "true" stands in for the desktop's opener: it takes the URL as its argument and exits.
    XdgUrlOpener opener("true");
    EXPECT_FALSE(opener.Open(""));
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    // One line for each of the two refusals, the empty URL included.
    EXPECT_EQ(log.Count("Not opening URL"), 2u);
    EXPECT_TRUE(log.Contains("file:///etc/passwd"));

    // Shell characters mean nothing without a shell: the URL goes on as one argument.
    log.Clear();
    EXPECT_TRUE(opener.Open("https://example.org/store?id=1;reboot&x=$(id)|`id`"));
    EXPECT_FALSE(log.Contains("Not opening"));
}

TEST(UrlOpenerTest, RealOpenerReportsAProgramThatCannotStart) {
    LogCapture log;
    XdgUrlOpener opener("pitlane-no-such-opener-program");
    // The URL is acceptable, so false here comes from the failed start, which must be known before
    // Open returns.
    EXPECT_FALSE(opener.Open("https://example.org/"));
    EXPECT_TRUE(log.Contains("Could not start pitlane-no-such-opener-program"));
}

TEST(UrlOpenerTest, SpawnedOpenersAreReaped) {
    XdgUrlOpener opener("true");
    // On POSIX a child that has exited stays a zombie until its parent waits for it. Two are
    // started so that reaping has more than one to deal with.
    ASSERT_TRUE(opener.Open("https://example.org/"));
    ASSERT_TRUE(opener.Open("mailto:support@example.org"));
    // Bounded by attempts, not by time: "true" exits at once.
    bool reaped = false;
    for (int i = 0; i < 2000 && !reaped; ++i) {
        reaped = opener.ReapFinished();
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(reaped);
}

TEST(UrlOpenerTest, RecordingOpenerKeepsEveryUrlAndAnswersLikeTheRealOne) {
    RecordingUrlOpener opener;
    EXPECT_TRUE(opener.Open("https://example.org/rate"));
    EXPECT_FALSE(opener.Open("file:///tmp/x"));
    // Refused URLs are recorded too, so a test can see what was asked for as well as what was
    // allowed.
    EXPECT_EQ(opener.urls(), (std::vector<std::string>{"https://example.org/rate", "file:///tmp/x"}));
    EXPECT_EQ(opener.Last(), "file:///tmp/x");
}

} // namespace
