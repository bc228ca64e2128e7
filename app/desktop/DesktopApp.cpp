/*
 * Runs the game host in an SDL window on real time. RunDesktop sets up the window, sound, capture
 * and renderer, then the host that uses them, and starts either the game or the test scene. Loop
 * then repeats one turn: SDL events go into the host's input queue, the game frames owed by the
 * clock are run, the result is drawn once, and due screenshots are written from that picture. Run
 * length and screenshot times are counted in game frames, not in real seconds. After the loop the
 * host quits and the state dump is written.
 */
#include "app/desktop/DesktopApp.h"

#include "app/desktop/FrameClock.h"
#include "app/desktop/FrameRenderer.h"
#include "app/desktop/SdlAudioOut.h"
#include "app/desktop/TestScene.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Log.h"
#include "game/scenes/GameScenes.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <iostream>

namespace pitlane::desktop {

using engine::InputEvent;
using engine::KeyCode;
using engine::LogSink;

namespace {

// A key without an entry gives nothing, and Handle then drops it.
std::optional<KeyCode> KeyOf(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::ESCAPE; // the phone's back key
    case SDLK_LEFT:
        return KeyCode::LEFT;
    case SDLK_RIGHT:
        return KeyCode::RIGHT;
    case SDLK_UP:
        return KeyCode::UP;
    case SDLK_DOWN:
        return KeyCode::DOWN;
    case SDLK_SPACE:
        return KeyCode::SPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::RETURN;
    case SDLK_BACKSPACE:
        return KeyCode::BACKSPACE;
    case SDLK_TAB:
        return KeyCode::TAB;
    case SDLK_F12:
        return KeyCode::F12;
    case SDLK_r:
        return KeyCode::R; // a developer key; the game reads it only with developer keys on
    default:
        return std::nullopt;
    }
}

// Rounds to the nearest 1/60 s frame: 1.5 s is frame 90, 0.01 s is 0.6 and so frame 1. Negative
// times count as 0.
long long FramesFor(double seconds) {
    return static_cast<long long>(std::llround(std::max(0.0, seconds) * 60.0));
}

std::filesystem::path TimestampedShot(const std::filesystem::path& folder) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The milliseconds keep apart two shots taken within the same second.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return folder / fmt::format("screenshot-{}-{:03d}.png", stamp, static_cast<int>(ms));
}

// Holds references only, so the window, renderer and host must outlive it. The audio pointer is
// null when no device is in use.
class Loop {
  public:
    Loop(const DesktopOptions& options, DesktopWindow& window, SdlAudioOut* audio, FrameRenderer& frame,
         app::Host& host)
        : _window(window), _audio(audio), _frame(frame), _host(host) {
        for (const auto& [at, file] : options.screenshots)
            _shots.push_back({FramesFor(at), file});
        // NextShotDue looks only at the next entry, so the list must be in frame order; the stable
        // sort keeps shots for the same frame in the order given.
        std::stable_sort(_shots.begin(), _shots.end(),
                         [](const Shot& a, const Shot& b) { return a.frame < b.frame; });
        // The end is tested after a frame has run, so a run length of 0 still runs one frame.
        if (options.seconds) _endFrame = FramesFor(*options.seconds);
    }

    void Run() {
        const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        bool redraw = true;
        while (_running) {
            SDL_Event e;
            // With |= each event is handled; a short-circuiting || would skip Handle once a redraw
            // was wanted.
            while (SDL_PollEvent(&e))
                redraw |= Handle(e);
            if (!_running) break;
            Uint64 now = SDL_GetPerformanceCounter();
            double real = static_cast<double>(now - last) / ticksPerSecond;
            // Moved on before the check for a minimised window, so that time spent there does not
            // pile up into one long step on return.
            last = now;
            if (_minimised) {
                // Sleeps until an event arrives or 100 ms pass. With a null pointer the event
                // stays queued for the poll above.
                SDL_WaitEventTimeout(nullptr, 100);
                continue;
            }
            int owed = _clock.Advance(real);
            bool ran = false;
            // The quit and length tests follow the frame, so the last frame is counted and still
            // drawn below before the loop is left.
            for (int i = 0; i < owed && _running; ++i) {
                _host.Frame();
                ++_framesRun;
                ran = true;
                if (_host.quitting()) _running = false;
                if (_endFrame && _framesRun >= *_endFrame) _running = false;
                // A screenshot shows exactly the frame it was asked for.
                if (NextShotDue()) break;
            }
            // A turn that ran no frame and saw no redraw event keeps the picture already in the
            // window.
            if (ran || redraw || !_window.hasFrame()) {
                Render();
                redraw = false;
            }
            // Comes after Render: a shot for 1.5 s ends the batch at frame 90, that frame is
            // drawn, and only then is the file written.
            TakeDueShots();
            if (!_running) break;
            double wait = _clock.UntilNextFrame();
            // SDL_Delay takes whole milliseconds and can oversleep, so waits of 2 ms or less are
            // spent polling. A wait of 0.0125 s sleeps 12 ms.
            if (wait > 0.002) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
        // Shots asked for beyond the end of the run show the last frame.
        for (; _nextShot < _shots.size(); ++_nextShot)
            Shoot(_shots[_nextShot].file);
    }

  private:
    struct Shot {
        long long frame;
        std::string file;
    };

    bool NextShotDue() const { return _nextShot < _shots.size() && _framesRun >= _shots[_nextShot].frame; }

    void TakeDueShots() {
        // Several shots can be due on the same frame; they all get the same picture.
        while (NextShotDue())
            Shoot(_shots[_nextShot++].file);
    }

    void Shoot(const std::filesystem::path& file) {
        std::string error;
        // A failed write is only logged; the run and its exit code are not affected.
        if (_window.SaveFrame(file, error))
            LogSink::Info(fmt::format("Screenshot written to {}", file.string()));
        else
            LogSink::Error(fmt::format("Screenshot {} not written: {}", file.string(), error));
    }

    void Render() {
        if (!_window.BeginFrame()) return;
        _frame.Render(_window.letterbox());
        _window.EndFrame();
    }

    void Queue(InputEvent::Kind kind, int x, int y) {
        // Pointer positions are converted from window to reference coordinates here, the units the
        // host's input is set up with in RunDesktop. The event is only queued, for a game frame to
        // pick up.
        _host.runtime().input().Queue(InputEvent{kind, _window.ToReference(x, y), KeyCode::NONE});
    }

    // Returns whether the window needs drawing again.
    bool Handle(const SDL_Event& e) {
        using Kind = InputEvent::Kind;
        switch (e.type) {
        case SDL_QUIT:
            _running = false;
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                // The move comes first, so the pointer is already at the spot when the press
                // arrives, even if no motion was reported before.
                Queue(Kind::POINTER_MOVE, e.button.x, e.button.y);
                Queue(Kind::POINTER_DOWN, e.button.x, e.button.y);
            }
            return false;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) Queue(Kind::POINTER_UP, e.button.x, e.button.y);
            return false;
        case SDL_MOUSEMOTION:
            Queue(Kind::POINTER_MOVE, e.motion.x, e.motion.y);
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key reaches the game as one press and one release, without the system's
            // repeats.
            if (e.key.repeat) return false;
            bool down = e.type == SDL_KEYDOWN;
            // Saves the picture drawn last. The key is still passed on to the game below.
            if (down && e.key.keysym.sym == SDLK_F12) Shoot(TimestampedShot(_host.dataDir()));
            if (auto key = KeyOf(e.key.keysym.sym))
                _host.runtime().input().Queue(InputEvent{down ? Kind::KEY_DOWN : Kind::KEY_UP, {}, *key});
            return false;
        }
        case SDL_WINDOWEVENT:
            return HandleWindow(e.window);
        default:
            return false;
        }
    }

    bool HandleWindow(const SDL_WindowEvent& w) {
        switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            _host.Focus(true);
            return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            _host.Focus(false);
            return false;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            SetMinimised(true);
            return false;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            SetMinimised(false);
            // The window's contents may be stale or gone by now, so a redraw is asked for even if
            // no game frame is owed.
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
            return true;
        default:
            return false;
        }
    }

    void SetMinimised(bool minimised) {
        // SDL can report one change in several ways, such as hidden and minimised; the host and
        // the sound are told once per real change.
        if (minimised == _minimised) return;
        _minimised = minimised;
        _host.Pause(minimised);
        if (_audio) _audio->PauseAll(minimised);
        // The time spent minimised is not owed to the game: it was paused.
        _clock.Reset();
    }

    DesktopWindow& _window;
    SdlAudioOut* _audio;
    FrameRenderer& _frame;
    app::Host& _host;
    FrameClock _clock;
    std::vector<Shot> _shots;
    size_t _nextShot = 0;
    // Empty means no limit: the loop then ends only by closing the window or by the game quitting.
    std::optional<long long> _endFrame;
    long long _framesRun = 0;
    bool _running = true;
    bool _minimised = false;
};

} // namespace

int RunDesktop(const DesktopOptions& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "pitlane: no display for the window: " << SDL_GetError() << "\n";
        return 1;
    }
    int code = 0;
    {
        // This block closes before the final SDL_Quit, so the window, renderer and audio are
        // destroyed while SDL is still up.
        DesktopWindow window;
        std::string error;
        if (!window.Open(options.window, error)) {
            std::cerr << "pitlane: cannot open the window: " << error << "\n";
            SDL_Quit();
            return 1;
        }
        // The sound and the capture service outlive the host, whose objects still call them on the way out.
        SdlAudioOut sdlAudio;
        // The silent output is the default and is replaced only once a device has opened; a
        // missing device does not stop the game.
        engine::NullAudioOut silence;
        engine::AudioOut* audio = &silence;
        std::string audioState = "off";
        if (options.audio) {
            if (sdlAudio.Open(error)) {
                audio = &sdlAudio;
                audioState = "on";
            } else {
                LogSink::Info(fmt::format("No audio device ({}); the game plays silently", error));
                audioState = "silent";
            }
        }
        WindowCapture capture(window);
        FrameRenderer frame(window.renderer());
        std::optional<FontFace> face = options.font ? options.font : FindDefaultFont();
        std::string fontState = "none";
        if (!face)
            LogSink::Warning("No font found (install a CJK font, or pass --font FILE); texts are not drawn");
        else if (!frame.OpenFont(*face, error))
            LogSink::Warning(
                fmt::format("Font {} cannot be used ({}); texts are not drawn", face->file, error));
        else
            fontState = face->file;

        app::HostOptions hostOptions = options.host;
        hostOptions.fakeClock = false; // the window always runs on the device's clock
        hostOptions.openUrls = true;   // links open in the desktop's browser or mail program
        app::Host host(hostOptions);
        // The services are set before the first scene loads, so its objects can already find them.
        host.runtime().SetService<engine::AudioOut>(audio);
        host.runtime().SetService<engine::ScreenCapture>(&capture);
        host.runtime().input().screenWidth = static_cast<int>(Letterbox::REFERENCE_WIDTH);
        host.runtime().input().screenHeight = static_cast<int>(Letterbox::REFERENCE_HEIGHT);
        // A script that does not load skips the scene, the loop and the dump, and gives exit code
        // 2.
        if (options.hasScript && !host.LoadScript(options.scriptText)) {
            code = 2;
        } else {
            LogSink::Info(fmt::format("Window: renderer {}, sound {}, font {}", window.rendererName(),
                                      audioState, fontState));
            if (options.testScene) {
                // Instead of the start-up scene, not after it: its kept-across-loads objects (the
                // game controller, the loading screen's canvas) would live on in the test scene.
                game::RegisterGameScenes();
                RegisterTestScene();
                host.runtime().LoadFirstScene(TestSceneLayout::BUILD_INDEX);
            } else {
                host.Boot();
            }
            Loop loop(options, window, audio == &sdlAudio ? &sdlAudio : nullptr, frame, host);
            loop.Run();
            // Quitting comes before the dump, so the dump shows the state after the game's own
            // shutdown handling.
            host.Quit();
            if (!options.dump.empty() && !host.WriteDump(options.dump)) {
                std::cerr << "pitlane: could not write " << options.dump << "\n";
                code = 1;
            }
        }
    }
    SDL_Quit();
    return code;
}

} // namespace pitlane::desktop
