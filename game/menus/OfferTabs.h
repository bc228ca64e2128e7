#pragma once
// The two offer tabs at the screen's edge: the boss tab for the big offer (with the presenting boss's
// portrait) and the mascot tab for the small one, each with its count-down and a "new" mark until the
// offer was opened. The offer manager refreshes them once per second; a tap opens the offer.

#include "engine/anim/Animator.h"
#include "engine/ui/Ui.h"
#include "game/core/Singleton.h"
#include "game/menus/OfferRecord.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pitlane::menus {

class SpecialOfferTabs : public game::Singleton<SpecialOfferTabs> {
  public:
    static constexpr const char* NEW_BOOL = "New";
    static constexpr const char* INSTANT_BOOL = "Instant";
    static constexpr const char* SHOWING_BOOL = "Showing";

    const char* TypeName() const override { return "SpecialOfferTabs"; }

    // Scene data.
    engine::Ref<engine::Animator> bossAnimator;
    engine::Ref<engine::Animator> wrennaAnimator;
    engine::Ref<engine::Text> bossTimer;
    engine::Ref<engine::Text> wrennaTimer;
    engine::Ref<engine::Image> bossIcon;
    // Boss portraits, boss 1 first.
    std::vector<std::string> bossSprites;
    // The "new" marks and the tabs themselves, shown as their animators' bools say.
    engine::Ref<engine::GameObject> bossTab, wrennaTab, bossNew, wrennaNew;

    const OfferPtr& bossOffer() const { return _bossOffer; }
    const OfferPtr& wrennaOffer() const { return _wrennaOffer; }

    void UpdateState(const OfferPtr& bigOffer, const OfferPtr& smallOffer);
    void OpenBossOffer();
    void OpenWrennaOffer();

    void Awake() override;
    void Describe(nlohmann::ordered_json& out) const override;

  private:
    // One tab's refresh; clears the offer once it has run out.
    void UpdateTab(OfferPtr& offer, engine::Animator* animator, engine::Text* timer, engine::GameObject* tab,
                   engine::GameObject* newMark);

    OfferPtr _bossOffer;
    OfferPtr _wrennaOffer;
    bool _firstUpdate = true;
    float _timerSeconds = 0;
};

} // namespace pitlane::menus
