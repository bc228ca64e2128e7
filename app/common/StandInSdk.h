#pragma once
// A stand-in for the publisher SDK, inside the process, behind the SDK transport: what a desktop runs
// with --platform phone. It answers "getVideoFlag", plays a simulated rewarded video when asked
// ("showVideo": a full-screen overlay with a count-down and a close control; watched to the end it
// sends OnPlayVideoSuc with videoResult 1, closed early with 0), sends OnInitSuc after its start,
// answers "login" with a login result, and accepts every other call. Its messages reach the game on
// the frame after they are sent, as a phone delivers them.
//
// Tests script it: videos ready or not, a video that never reports, any message (garbage included),
// calls that fail; every call the game made is kept.
//
// The overlay: StandInVideo/Backdrop with Title, Screen, Progress (a bar that fills as the video
// plays), Countdown, Hint and CloseButton.

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SdkTransport.h"

#include <set>
#include <string>
#include <vector>

namespace pitlane::app {

class StandInSdk final : public engine::SdkTransport {
  public:
    struct Options {
        bool videosReady = true;
        double videoSeconds = 5;   // length of a simulated video
        double initDelay = 0.25;   // from the start to OnInitSuc
        bool answersVideos = true; // false: a video ends without any result message
    };
    struct CallRecord {
        std::string method;
        std::vector<engine::SdkArg> args;
    };

    static constexpr const char* RECEIVER = "(pellumsdk_callback)";
    static constexpr const char* OVERLAY = "StandInVideo";
    static constexpr const char* CLOSE_PATH = "StandInVideo/Backdrop/CloseButton";
    static constexpr int OVERLAY_SORTING_ORDER = 1000;
    // Texts of the overlay.
    static constexpr const char* TITLE_TEXT = "qz_9101";
    static constexpr const char* COUNTDOWN_TEXT = "qz_9102";
    static constexpr const char* CLOSE_TEXT = "qz_9103";
    static constexpr const char* HINT_TEXT = "qz_9104";
    // Sprite ids of the overlay.
    static constexpr const char* BACKDROP_SPRITE = "sdk_video_backdrop";
    static constexpr const char* SCREEN_SPRITE = "sdk_video_screen";
    static constexpr const char* PROGRESS_SPRITE = "sdk_video_progress";
    static constexpr const char* CLOSE_SPRITE = "sdk_video_close";

    explicit StandInSdk(Options options);
    ~StandInSdk() override;
    StandInSdk(const StandInSdk&) = delete;
    StandInSdk& operator=(const StandInSdk&) = delete;

    // Sets itself as the runtime's SDK transport and starts (its driver object is kept across loads).
    void Attach(engine::Runtime& runtime);

    void Call(const std::string& method, const std::vector<engine::SdkArg>& args) override;
    bool CallBool(const std::string& method) override;

    // Scripting.
    void SetVideosReady(bool ready) { _options.videosReady = ready; }
    void SetAnswersVideos(bool answers) { _options.answersVideos = answers; }
    // A message to the receiver, delivered after delay seconds of game time (at the earliest next frame).
    void Send(const std::string& method, const std::string& text, double delay = 0);
    // Calls of this method throw, as a broken phone bridge would.
    void FailCalls(const std::string& method) { _failing.insert(method); }
    // The player taps the overlay's close control.
    void CloseVideo();

    bool videoPlaying() const { return _playing; }
    double videoSecondsLeft() const;
    const std::vector<CallRecord>& calls() const { return _calls; }
    // The calls of one method, in order.
    std::vector<CallRecord> CallsOf(const std::string& method) const;
    // The texts the game sent to the SDK's own log.
    std::vector<std::string> NativeLogs() const;
    size_t pendingMessages() const { return _outbox.size(); }

    // The driver's frame: due messages go out, the video plays.
    void Tick();

  private:
    struct Message {
        double at;
        std::string method;
        std::string text;
    };
    double Now() const;
    void StartVideo();
    void EndVideo(bool watched);
    void BuildOverlay();
    void UpdateOverlay();

    Options _options;
    std::vector<CallRecord> _calls;
    std::vector<Message> _outbox;
    std::set<std::string> _failing;
    engine::Runtime* _runtime = nullptr;
    engine::Ref<engine::GameObject> _driver;
    engine::Ref<engine::GameObject> _overlay;
    bool _playing = false;
    double _videoEnd = 0;
    int _logins = 0;
};

} // namespace pitlane::app
