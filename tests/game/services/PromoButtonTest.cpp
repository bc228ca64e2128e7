/*
 * Checks a promotion button that downloads an icon and a link, shows itself when both are usable
 * and removes itself otherwise. The picture decoder and the link filter are tested alone first.
 * The fixture then builds the button on the game runtime with a fake HTTP client, so a test sets
 * the answers, spawns the button, runs frames and looks at the widget, the store, the analytics
 * and the opened links. A derived fixture swaps in the real client and a local server thread, and
 * there frames have to be paced by the clock.
 */
#include "engine/platform/Analytics.h"
#include "engine/platform/Http.h"
#include "engine/platform/PngImage.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"
#include "tests/game/GameFixture.h"
#include "game/core/GameController.h"
#include "game/services/PromoButton.h"

#include <httplib.h>
#include <png.h>

#include <chrono>
#include <thread>

namespace pitlane::game::test {
namespace {

using services::PromoButton;

// A small RGBA picture encoded as PNG.
std::string MakePng(int width, int height) {
    // libpng's simplified writer is called twice. With a null buffer the first call only reports
    // the encoded size, and the second fills a string of that size. The final resize keeps the
    // string equal to what was written, so no padding follows the picture.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width * height * 4), 200);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

TEST(PngImageTest, DecodesWithinItsLimits) {
    EXPECT_TRUE(engine::PngImage::Decode(MakePng(8, 8)));
    auto small = engine::PngImage::Decode(MakePng(4, 3));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 4);
    // Decoded pixels are tightly packed RGBA: 4 * 3 pixels at 4 bytes each give 48 bytes.
    EXPECT_EQ(small->pixels.size(), 4u * 3 * 4);
    // The height of 2 keeps this picture tiny in bytes, so it is the width of 1025 alone that is
    // refused.
    EXPECT_FALSE(engine::PngImage::Decode(MakePng(1025, 2)));
    EXPECT_FALSE(engine::PngImage::Decode("GIF89a not a png"));
    // The header of the cut file is intact and still promises 64 rows. Decoding has to fail as a
    // whole, not return a partly filled picture.
    std::string cut = MakePng(64, 64);
    EXPECT_FALSE(engine::PngImage::Decode(std::string_view(cut).substr(0, cut.size() / 2)));
    EXPECT_FALSE(engine::PngImage::Decode(std::string(engine::PngImage::MAX_BYTES + 1, 'x')));
}

TEST(PromoLinkTest, OnlyPrintableHttpLinksAreKept) {
    struct Case {
        std::string text;
        std::optional<std::string> link;
    };
    // Surrounding blanks and the line break are trimmed before the check, while a blank or control
    // character inside the text rejects it. The long case is 20 + 2100 = 2120 characters and fails
    // on length alone, since its scheme and characters are fine.
    for (const Case& c : std::vector<Case>{{"  https://example.org/game \n", "https://example.org/game"},
                                           {"http://example.org", "http://example.org"},
                                           {"javascript:alert(1)", std::nullopt},
                                           {"file:///etc/passwd", std::nullopt},
                                           {"https://exa mple.org", std::nullopt},
                                           {"https://example.org/\x01", std::nullopt},
                                           {"https://example.org/" + std::string(2100, 'a'), std::nullopt},
                                           {"", std::nullopt}})
        EXPECT_EQ(PromoButton::ValidLink(c.text), c.link) << c.text;
}

// Holds the doubles that the button talks to and weak views of the button and its widget, so that
// a test can ask about them after the button has removed itself.
class PromoButtonTest : public GameFixture {
  protected:
    static constexpr const char* SERVER = "https://promo.test";

    void SetUp() override {
        GameFixture::SetUp();
        // The runtime is given pointers to fixture members, so these doubles have to outlive every
        // frame that is run.
        runtime().SetService<engine::HttpClient>(&http);
        runtime().SetService<engine::AnalyticsSink>(&analytics);
        runtime().SetService<engine::UrlOpener>(&opener);
        // The session count is static and carries over between tests. It is set to 2 here because
        // a first session makes no request at all.
        GameController::numSessions = 2;
    }

    PromoButton* Spawn(const std::string& server = SERVER) {
        // The object tree is put together between BeginBuild and EndBuild, with the references and
        // the server set before the build ends, so the button does not start half configured.
        runtime().BeginBuild();
        auto* root = engine::GameObject::Create("Promo");
        auto* icon = engine::GameObject::Create("Icon", root->transform());
        icon->AddComponent<engine::MeshRenderer>();
        auto* widget = engine::GameObject::Create("Widget", root->transform());
        // The widget starts inactive, so a later true from Shown() means that the button itself
        // switched it on.
        widget->SetActive(false);
        auto* promo = root->AddComponent<PromoButton>();
        promo->objectToTexture = engine::Ref<engine::GameObject>(icon);
        promo->widget = engine::Ref<engine::GameObject>(widget);
        promo->UseServer(server);
        runtime().EndBuild();
        // A Ref turns false once its object is destroyed, which is what Alive() relies on. After
        // frames have run, use _promo and not the returned raw pointer, which would dangle.
        _promo = engine::Ref<PromoButton>(promo);
        _widget = engine::Ref<engine::GameObject>(widget);
        return promo;
    }
    // Frames for the requests to finish (the host polls the client once a frame).
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Polling comes before the step, so an answer completed by this poll can be used by
            // the game in the same frame.
            http.Poll();
            Step();
        }
    }
    void Serve(const std::string& link) {
        // Both addresses have to match what the button builds from its server text, so a change of
        // path there needs the same change here and in the loopback routes.
        http.SetResponse(std::string(SERVER) + "/crossPromo/icon_GAMENAME.png", 200, MakePng(8, 8));
        http.SetResponse(std::string(SERVER) + "/crossPromo/url_GAMENAME_and.txt", 200, link);
    }
    bool Alive() const { return static_cast<bool>(_promo); }
    bool Shown() const { return Alive() && _widget && _widget->activeSelf(); }

    engine::FakeHttpClient http;
    engine::RecordingAnalyticsSink analytics;
    engine::RecordingUrlOpener opener;
    engine::Ref<PromoButton> _promo;
    engine::Ref<engine::GameObject> _widget;
};

TEST_F(PromoButtonTest, TheFirstSessionMakesNoRequest) {
    GameController::numSessions = 1;
    // Good answers are ready, so the empty request list can only come from the session rule and
    // not from a lack of content.
    Serve("https://example.org/a");
    Spawn();
    Run(5);
    EXPECT_FALSE(Alive());
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(PromoButtonTest, NoServerOrNoAdsRemovesIt) {
    Spawn("");
    Run(3);
    EXPECT_FALSE(Alive());
    store.SetInt("noAds", 1);
    Serve("https://example.org/a");
    Spawn();
    Run(3);
    EXPECT_FALSE(Alive());
    // The one check at the end covers both spawns, since the fake client keeps its request list
    // across them.
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(PromoButtonTest, ShownFollowedAndShownAgainForANewLink) {
    Serve("https://example.org/a\n");
    Spawn();
    Run(5);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(analytics.Named("CrossPromo_Shown").size(), 1u);
    // The stored link is the trimmed one, without the line break that was served. The next launch
    // compares against this value to tell an old link from a new one.
    EXPECT_EQ(store.GetString("promoLink", ""), "https://example.org/a");
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(http.requests()[0].second, 5.0);
    auto* icon = _promo->objectToTexture->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(icon->material().mainTexture);
    EXPECT_EQ(icon->material().mainTexture->width, 8);

    _promo->OnClick();
    EXPECT_EQ(opener.Last(), "https://example.org/a");
    // The default is 0, so a press that was never stored would fail here. The later check uses 1
    // as its default for the same reason: the 0 has to be really written when a new link arrives.
    EXPECT_EQ(store.GetInt("promoPressed", 0), 1);
    // Removal takes effect with the next frame, so one has to run before Alive() is asked.
    Run(1);
    EXPECT_FALSE(Alive());

    // The same link next launch: no button.
    Spawn();
    Run(5);
    EXPECT_FALSE(Alive());
    // A new link: shown again.
    Serve("https://example.org/b");
    Spawn();
    Run(5);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(store.GetInt("promoPressed", 1), 0);
}

TEST_F(PromoButtonTest, DismissedComesBackNextLaunch) {
    Serve("https://example.org/a");
    Spawn();
    Run(5);
    _promo->OnKill();
    Run(1);
    EXPECT_FALSE(Alive());
    EXPECT_EQ(analytics.Named("CrossPromo_Dismissed").size(), 1u);
    // The link is unchanged, yet the button returns: dismissing it does not count as a press,
    // unlike OnClick, which silences the link.
    Spawn();
    Run(5);
    EXPECT_TRUE(Shown());
}

TEST_F(PromoButtonTest, BadAnswersGiveUpAndNeverOpen) {
    // Each case sets up its own client; polls is how many polls a request needs to complete. With
    // 200 the icon would arrive after some 3.3 s of frames, well past the 2 s after which the
    // button gives up.
    struct Case {
        const char* name;
        std::function<void(engine::FakeHttpClient&)> serve;
        int polls;
    };
    const std::string icon = std::string(SERVER) + "/crossPromo/icon_GAMENAME.png";
    const std::string link = std::string(SERVER) + "/crossPromo/url_GAMENAME_and.txt";
    for (const Case& c : std::vector<Case>{
             {"icon missing", [&](auto& h) { h.SetResponse(icon, 404, "no"); }, 1},
             {"icon not a picture", [&](auto& h) { h.SetResponse(icon, 200, "<html>"); }, 1},
             {"icon too late", [&](auto& h) { h.SetResponse(icon, 200, MakePng(4, 4)); }, 200},
             {"link fails",
              [&](auto& h) {
                  h.SetResponse(icon, 200, MakePng(4, 4));
                  h.SetFailure(link, engine::HttpResult::TIMEOUT, "timed out");
              },
              1},
         }) {
        // A new client per case keeps answers of earlier cases out. It dies at the end of the
        // round, so the service has to be pointed at another client before the next frame runs, as
        // the next round or the loop below does.
        engine::FakeHttpClient fresh;
        runtime().SetService<engine::HttpClient>(&fresh);
        fresh.SetPollsToComplete(c.polls);
        c.serve(fresh);
        Spawn();
        for (int i = 0; i < 200; ++i) {
            fresh.Poll();
            Step();
        }
        EXPECT_FALSE(Alive()) << c.name;
    }
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd"}) {
        runtime().SetService<engine::HttpClient>(&http);
        Serve(bad);
        Spawn();
        Run(5);
        EXPECT_FALSE(Shown()) << bad;
        // A button that is still there gets clicked as well: a refused link must stay closed even
        // when the player presses.
        if (Alive()) _promo->OnClick();
        EXPECT_TRUE(opener.urls().empty()) << bad;
    }
}

// The real client against a server on this machine.
class PromoLoopbackTest : public PromoButtonTest {
  protected:
    void SetUp() override {
        PromoButtonTest::SetUp();
        // Replaces the fake client that the base SetUp has just installed.
        runtime().SetService<engine::HttpClient>(&curl);
        _server.Get("/ok/crossPromo/icon_GAMENAME.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(MakePng(16, 16), "image/png");
        });
        _server.Get("/ok/crossPromo/url_GAMENAME_and.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("https://example.org/store\n", "text/plain");
        });
        _server.Get("/huge/crossPromo/icon_GAMENAME.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(3 << 20, 'x'), "image/png");
        });
        _server.Get("/loop/crossPromo/icon_GAMENAME.png",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop/crossPromo/icon_GAMENAME.png"); });
        // Holds the answer for up to 4 s, longer than the button waits, or until TearDown sets
        // _released. The predicate also covers a release that came before the wait began.
        _server.Get("/slow/crossPromo/icon_GAMENAME.png", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait_for(lock, std::chrono::seconds(4), [this] { return _released; });
            res.set_content(MakePng(4, 4), "image/png");
        });
        // The routes are added before the thread starts, because the server reads them without a
        // lock. Binding first yields the port that Base() needs, and the loop waits up to about 2
        // s until the server listens, so neither a request nor stop() comes too early.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        for (int i = 0; i < 2000 && !_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        {
            // The slow handler is released first, or the join could wait for the rest of its 4 s.
            // The join has to precede the destruction of the members, since the handler uses the
            // mutex and the flag through this.
            std::lock_guard<std::mutex> lock(_mutex);
            _released = true;
        }
        _wake.notify_all();
        _server.stop();
        if (_thread.joinable()) _thread.join();
        PromoButtonTest::TearDown();
    }
    std::string Base(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    // Frames at about real speed, so the give-up's 2 s of game time are about 2 s of real time.
    void RunRealTime(double seconds) {
        // 2.5 s become 150 frames of about 16.7 ms. The loop ends early once the button is shown
        // or gone, so only an undecided button uses the full time.
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames && Alive() && !Shown(); ++i) {
            curl.Poll();
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
    }

    engine::CurlHttpClient curl;
    httplib::Server _server;
    std::thread _thread;
    int _port = -1;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _released = false;
};

TEST_F(PromoLoopbackTest, IconAndLinkArriveAndTheButtonShows) {
    ASSERT_GT(_port, 0);
    Spawn(Base("/ok"));
    RunRealTime(2.5);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(_promo->destinationUrl, "https://example.org/store");
}

TEST_F(PromoLoopbackTest, HostileServersAreGivenUp) {
    ASSERT_GT(_port, 0);
    // In turn: a body of 3 MiB, a redirect to itself, an answer that comes too late, and a path
    // without a route, which the server answers with 404. The 2.5 s leave half a second beyond the
    // button's own limit.
    for (const char* path : {"/huge", "/loop", "/slow", "/nothing-here"}) {
        Spawn(Base(path));
        RunRealTime(2.5);
        EXPECT_FALSE(Alive()) << path;
        EXPECT_TRUE(opener.urls().empty()) << path;
    }
}

} // namespace
} // namespace pitlane::game::test
