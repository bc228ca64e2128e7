#pragma once
// The short informational toasts ("not enough coins", "the track is full"): ShowInfo writes the text
// into the toast's label and plays its one clip, and the toast pops up and goes by itself. The scene's
// toast answers the class-wide hook while it lives; without one a toast request shows nothing (a test
// may swap in its own answer).

#include "engine/anim/OneClipPlayer.h"
#include "engine/core/Seams.h"
#include "engine/ui/Text.h"
#include "game/core/Singleton.h"

#include <nlohmann/json.hpp>
#include <string>

namespace pitlane::menus {

class InfoAnimController : public game::Singleton<InfoAnimController> {
  public:
    static inline engine::Hook<void(const std::string& text)> showInfo{[](const std::string&) {}};

    static constexpr const char* CLIP = "InfoToast";
    static constexpr const char* NOT_ENOUGH_COINS_TEXT = "qz_196";
    static constexpr const char* NOT_ENOUGH_GEMS_TEXT = "qz_197";
    static constexpr const char* NO_VIDEO_TEXT = "qz_198";

    const char* TypeName() const override { return "InfoAnimController"; }

    // Scene data: the label, the toast's clip player, and the panel shown while it plays.
    engine::Ref<engine::Text> text;
    engine::Ref<engine::OneClipPlayer> anim;
    engine::Ref<engine::GameObject> panel;

    static void ShowInfo(const std::string& message) { showInfo(message); }
    static void ShowNotEnoughCoins();
    static void ShowNotEnoughGems();
    static void ShowNoVideoAvailable();

    // The scene's toast plays this text now.
    void Play(const std::string& message);
    const std::string& lastText() const { return _lastText; }

    void Awake() override;
    void Update() override;
    void Describe(nlohmann::ordered_json& out) const override;

  private:
    std::string _lastText;
};

} // namespace pitlane::menus
