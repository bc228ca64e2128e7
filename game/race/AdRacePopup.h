#pragma once
// The advert-race offer: 300 s after it was last dismissed, or right after a won race, the next
// ordinary race request shows this popup instead, which offers the board's advert race (a rewarded
// video, then the race) and, after 1.7 s, the ordinary race. It slides in from the left and pauses
// the board while it is up. The cooldown counts on the device clock from the raw stored
// "ad_race_count_down".

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Seams.h"
#include "engine/platform/DateTime.h"
#include "engine/ui/Ui.h"

#include <nlohmann/json.hpp>
#include <string>

namespace pitlane::race {

class AdRacePopup : public engine::Component {
  public:
    static constexpr double COOLDOWN_SECONDS = 300;
    static constexpr float CHECK_PERIOD = 1.0f;
    static constexpr float START_PRESS_SPACING = 1.0f;
    static constexpr float NORMAL_BUTTON_DELAY = 1.7f;
    static constexpr float SLIDE_SECONDS = 1.0f;
    static constexpr float OFF_SCREEN_X = -2000;

    const char* TypeName() const override { return "AdRacePopup"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    engine::Ref<engine::Text> carInfo, coin, gem;
    engine::Ref<engine::Image> carImg;
    engine::Ref<engine::Button> startRaceBtn, normalRaceBtn;

    // ---- class-wide ----
    // The offer is due (set after a won race, cleared after a lost one and when the popup closes).
    static engine::ProcessStatic<bool> isTrigger;
    static engine::ProcessStatic<bool> isStart; // kept for the race scene; not read

    // ---- run-time ----
    engine::DateTime lastTime;
    float clickTimer = 0;
    float timer = 0;

    void Init(const std::string& car, double coinAmount, const std::string& gemText, const std::string& info);
    void Open();
    void StartAdRace();
    void StartNormalRace();
    void Close();
    bool IsShown() const { return _shown; }
    static std::string ConvertTimeSpanToText(engine::TimeSpan ts);
    // The stored dismissal time; the device's now when the text is missing, empty or unreadable.
    static engine::DateTime ReadLastTime(const std::string& stored, engine::DateTime now);

    void Awake() override;
    void Update() override;

  private:
    engine::Routine ShowNormalButtonLater();
    bool _shown = false;
    bool _pressed = false;
};

} // namespace pitlane::race
