/*
 * Plays the part of the publisher SDK inside the process, on the runtime's unscaled clock. Attach
 * registers it as the transport and creates a driver component whose update calls Tick. Call and
 * CallBool record what the game asks; messages to the game go through Send into an outbox with a
 * due time, and Tick hands them to the receiver. A simulated video is a flag and an end time:
 * StartVideo sets them and builds the overlay, Tick refreshes it, and EndVideo, reached by time or
 * by the close button, queues the result.
 */
#include "app/common/StandInSdk.h"

#include "engine/platform/Log.h"
#include "engine/ui/Ui.h"
#include "game/core/Localizer.h"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::app {

using namespace pitlane::engine;

namespace {

const Color BACKDROP_COLOR{0.02f, 0.02f, 0.04f, 0.94f};
const Color SCREEN_COLOR{0.16f, 0.2f, 0.32f, 1};
const Color PROGRESS_COLOR{0.98f, 0.75f, 0.15f, 1};
const Color CLOSE_COLOR{0.85f, 0.25f, 0.25f, 1};
const Color TEXT_COLOR{1, 1, 1, 1};
const Color HINT_COLOR{0.8f, 0.8f, 0.85f, 1};

// Runs the stand-in's frame inside the runtime.
class StandInSdkDriver : public Component {
  public:
    const char* TypeName() const override { return "StandInSdkDriver"; }
    StandInSdk* sdk = nullptr;
    void Update() override {
        if (sdk) sdk->Tick();
    }
};

// Both anchors sit on one point, given as a fraction of the parent, so the size delta is the full
// size; (0.5, 0.82) is halfway across and 82% along y.
RectTransform* Placed(const std::string& name, Transform* parent, Vector2 anchor, Vector2 size) {
    auto* rect =
        static_cast<RectTransform*>(GameObject::CreateWith<RectTransform>(name, parent)->transform());
    rect->SetAnchors(anchor, anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(Vector2(0, 0));
    return rect;
}

Text* AddText(RectTransform* rect, const std::string& text, int size, const Color& color) {
    auto* label = rect->gameObject()->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetAlignment(TextAnchor::MIDDLE_CENTER);
    label->SetColor(color);
    // Labels let touches through: the close button's label is as large as its image, and the press
    // is meant for the image.
    label->SetRaycastTarget(false);
    return label;
}

Image* AddImage(RectTransform* rect, const char* sprite, const Color& color, bool raycast) {
    auto* image = rect->gameObject()->AddComponent<Image>();
    image->SetSprite(sprite);
    image->SetColor(color);
    image->SetRaycastTarget(raycast);
    return image;
}

} // namespace

StandInSdk::StandInSdk(Options options) : _options(options) {}

StandInSdk::~StandInSdk() {
    // The driver is kept across loads and can outlive this object, so its pointer is cleared and
    // its later updates do nothing.
    if (GameObject* driver = _driver.Get())
        if (auto* d = driver->GetComponent<StandInSdkDriver>()) d->sdk = nullptr;
}

void StandInSdk::Attach(Runtime& runtime) {
    // Set first, because the Send at the end reads the clock through it; without a runtime Now
    // gives 0.
    _runtime = &runtime;
    runtime.SetService<SdkTransport>(this);
    runtime.BeginBuild();
    GameObject* go = GameObject::Create("StandInSdk");
    go->AddComponent<StandInSdkDriver>()->sdk = this;
    runtime.EndBuild();
    DontDestroyOnLoad(go);
    _driver = Ref<GameObject>(go);
    // The SDK reports its own start once it is up.
    Send("OnInitSuc", "", _options.initDelay);
}

double StandInSdk::Now() const {
    return _runtime ? _runtime->time().unscaledTime : 0;
}

void StandInSdk::Call(const std::string& method, const std::vector<SdkArg>& args) {
    // Recorded before the refusal below, so CallsOf also lists the calls that threw.
    _calls.push_back({method, args});
    if (_failing.count(method)) throw SdkCallError("the stand-in SDK refused " + method);
    // With no video ready, or one already playing, the request is recorded and otherwise ignored;
    // it gets no result message of its own.
    if (method == "showVideo") {
        if (_options.videosReady && !_playing) StartVideo();
    } else if (method == "login") {
        // Counted up first: the first login is desk0001 with desk-token-0001, the next desk0002,
        // so each login looks like a new user.
        ++_logins;
        nlohmann::ordered_json result{{"isSuc", "True"},
                                      {"isSwitchAccount", "False"},
                                      {"userID", fmt::format("desk{:04}", _logins)},
                                      {"sdkUserID", fmt::format("desk{:04}", _logins)},
                                      {"username", "desktop"},
                                      {"sdkUsername", "desktop"},
                                      {"token", fmt::format("desk-token-{:04}", _logins)}};
        Send("OnLoginSuc", result.dump());
    }
}

bool StandInSdk::CallBool(const std::string& method) {
    _calls.push_back({method, {}});
    if (_failing.count(method)) throw SdkCallError("the stand-in SDK refused " + method);
    if (method == "getVideoFlag") return _options.videosReady;
    // The desktop supports nothing else the SDK can be asked about.
    return false;
}

void StandInSdk::Send(const std::string& method, const std::string& text, double delay) {
    // Only queued, even with no delay; Tick is the one place that delivers.
    _outbox.push_back({Now() + delay, method, text});
}

std::vector<StandInSdk::CallRecord> StandInSdk::CallsOf(const std::string& method) const {
    std::vector<CallRecord> out;
    for (const auto& c : _calls)
        if (c.method == method) out.push_back(c);
    return out;
}

std::vector<std::string> StandInSdk::NativeLogs() const {
    std::vector<std::string> out;
    for (const auto& c : _calls)
        if (c.method == "nativeLog" && !c.args.empty()) out.push_back(SdkArgText(c.args[0]));
    return out;
}

double StandInSdk::videoSecondsLeft() const {
    return _playing ? std::max(0.0, _videoEnd - Now()) : 0.0;
}

void StandInSdk::Tick() {
    const double now = Now();
    // Messages sent during delivery wait for the next frame.
    std::vector<Message> due;
    // Due messages are moved out before the first is delivered, because a handler may call Send
    // and grow the outbox, which would invalidate this iterator. They go out in the order they
    // were sent, not by due time. The 1e-9 absorbs rounding in the sum of time and delay.
    for (auto it = _outbox.begin(); it != _outbox.end();) {
        if (it->at <= now + 1e-9) {
            due.push_back(std::move(*it));
            it = _outbox.erase(it);
        } else {
            ++it;
        }
    }
    // A message without a receiver is dropped with a warning; it has already left the outbox and
    // is not tried again.
    for (const Message& m : due) {
        if (!DeliverSdkMessage(RECEIVER, m.method, m.text))
            LogSink::Warning(fmt::format("Stand-in SDK: {} lost, no receiver {}", m.method, RECEIVER));
    }
    if (!_playing) return;
    if (now >= _videoEnd - 1e-9)
        EndVideo(true);
    else
        UpdateOverlay();
}

void StandInSdk::StartVideo() {
    // Flag and end time come before UpdateOverlay, which reads both through videoSecondsLeft.
    _playing = true;
    _videoEnd = Now() + _options.videoSeconds;
    BuildOverlay();
    UpdateOverlay();
}

void StandInSdk::CloseVideo() {
    // A close after the end finds nothing playing, so one video does not give two results.
    if (_playing) EndVideo(false);
}

void StandInSdk::EndVideo(bool watched) {
    _playing = false;
    if (GameObject* overlay = _overlay.Get()) Destroy(overlay);
    _overlay.Reset();
    // When Tick ends the video, its deliveries for this frame are already done, so the result goes
    // out in a later one.
    if (_options.answersVideos)
        Send("OnPlayVideoSuc", nlohmann::json{{"videoResult", watched ? 1 : 0}}.dump());
}

void StandInSdk::BuildOverlay() {
    // Before Attach there is no runtime to build in; the video still counts as playing, and
    // UpdateOverlay returns early.
    if (!_runtime) return;
    _runtime->BeginBuild();
    Canvas* canvas = Canvas::Create(OVERLAY, OVERLAY_SORTING_ORDER);
    auto* backdrop = static_cast<RectTransform*>(
        GameObject::CreateWith<RectTransform>("Backdrop", canvas->transform())->transform());
    backdrop->SetAnchors(Vector2(0, 0), Vector2(1, 1));
    backdrop->SetOffsetMin(Vector2(0, 0));
    backdrop->SetOffsetMax(Vector2(0, 0));
    // Takes every touch, so nothing under the video can be pressed while it plays.
    AddImage(backdrop, BACKDROP_SPRITE, BACKDROP_COLOR, true);
    AddText(Placed("Title", backdrop, Vector2(0.5f, 0.82f), Vector2(900, 110)),
            game::Localizer::String(TITLE_TEXT), 64, TEXT_COLOR);
    AddImage(Placed("Screen", backdrop, Vector2(0.5f, 0.55f), Vector2(900, 506)), SCREEN_SPRITE, SCREEN_COLOR,
             false);
    Image* progress = AddImage(Placed("Progress", backdrop, Vector2(0.5f, 0.39f), Vector2(900, 24)),
                               PROGRESS_SPRITE, PROGRESS_COLOR, false);
    progress->SetType(ImageType::FILLED);
    progress->MakeHorizontalFill(0);
    AddText(Placed("Countdown", backdrop, Vector2(0.5f, 0.32f), Vector2(900, 90)), "", 52, TEXT_COLOR);
    AddText(Placed("Hint", backdrop, Vector2(0.5f, 0.26f), Vector2(900, 70)),
            game::Localizer::String(HINT_TEXT), 36, HINT_COLOR);
    RectTransform* close = Placed("CloseButton", backdrop, Vector2(0.86f, 0.93f), Vector2(220, 100));
    AddImage(close, CLOSE_SPRITE, CLOSE_COLOR, true);
    AddText(Placed("Label", close, Vector2(0.5f, 0.5f), Vector2(220, 100)),
            game::Localizer::String(CLOSE_TEXT), 40, TEXT_COLOR);
    close->gameObject()->AddComponent<Button>()->onClick.AddListener([this] { CloseVideo(); });
    _runtime->EndBuild();
    DontDestroyOnLoad(canvas->gameObject());
    _overlay = Ref<GameObject>(canvas->gameObject());
}

void StandInSdk::UpdateOverlay() {
    GameObject* overlay = _overlay.Get();
    if (!overlay) return;
    // The count-down is rounded up: with 1.25 s left of 5 it shows 2 and the bar stands at 0.75. A
    // length of zero gives a full bar instead of a division by zero.
    const double left = videoSecondsLeft();
    if (Transform* t = overlay->transform()->Find("Backdrop/Countdown"))
        if (auto* text = t->gameObject()->GetComponent<Text>())
            text->SetText(game::Localizer::String(COUNTDOWN_TEXT, false,
                                                  {std::to_string(static_cast<int>(std::ceil(left)))}));
    if (Transform* t = overlay->transform()->Find("Backdrop/Progress"))
        if (auto* image = t->gameObject()->GetComponent<Image>())
            image->SetFillAmount(
                static_cast<float>(_options.videoSeconds > 0 ? 1 - left / _options.videoSeconds : 1));
}

} // namespace pitlane::app
