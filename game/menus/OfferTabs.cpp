/*
 * Holds the big and the small offer handed to UpdateState and mirrors each onto its own tab. Both
 * go through UpdateTab, which sets the animator bools, the count-down text and the visibility, and
 * lets go of an offer that has run out. The open methods pass whatever offer is still held to the
 * manager, so a tap after expiry does nothing.
 */
#include "game/menus/OfferTabs.h"

#include "game/core/GameClock.h"
#include "game/core/Util.h"
#include "game/menus/OfferManager.h"

namespace pitlane::menus {

void SpecialOfferTabs::Awake() {
    Singleton::Awake();
    if (isDuplicate()) return;
    if (engine::GameObject* t = bossTab.Get()) t->SetActive(false);
    if (engine::GameObject* t = wrennaTab.Get()) t->SetActive(false);
}

void SpecialOfferTabs::UpdateState(const OfferPtr& bigOffer, const OfferPtr& smallOffer) {
    _bossOffer = bigOffer;
    _wrennaOffer = smallOffer;
    if (_bossOffer && !bossSprites.empty()) {
        // Character 1 has portrait 0. With three portraits, character 3 takes index 2, while 0 or
        // 4 is out of range and keeps the first portrait.
        const int index = static_cast<int>(_bossOffer->character) - 1;
        std::string sprite = bossSprites[0];
        if (index >= 0 && index < static_cast<int>(bossSprites.size()))
            sprite = bossSprites[static_cast<size_t>(index)];
        if (engine::Image* icon = bossIcon.Get()) icon->SetSprite(sprite);
    }
    UpdateTab(_bossOffer, bossAnimator.Get(), bossTimer.Get(), bossTab.Get(), bossNew.Get());
    UpdateTab(_wrennaOffer, wrennaAnimator.Get(), wrennaTimer.Get(), wrennaTab.Get(), wrennaNew.Get());
    // Cleared after both tabs, so that both see the same Instant value in the first refresh, even
    // when there was no offer yet.
    _firstUpdate = false;
}

void SpecialOfferTabs::UpdateTab(OfferPtr& offer, engine::Animator* animator, engine::Text* timer,
                                 engine::GameObject* tab, engine::GameObject* newMark) {
    bool showing = false;
    if (offer) {
        if (animator) {
            animator->SetBool(NEW_BOOL, !offer->seen);
            animator->SetBool(INSTANT_BOOL, _firstUpdate);
        }
        if (newMark) newMark->SetActive(!offer->seen);
        showing = true;
        double t = offer->expiryTime.SecondsSince(game::GameClock::UnbiasedNow());
        if (t <= 0) {
            t = 0;
            showing = false;
            // offer refers to the member itself, so this empties _bossOffer or _wrennaOffer; the
            // pointer the caller passed in stays as it was.
            offer.reset();
        } else if (timer) {
            timer->SetText(game::Util::TimeToString(static_cast<float>(t), true));
        }
        _timerSeconds = static_cast<float>(t);
    }
    if (animator) animator->SetBool(SHOWING_BOOL, showing);
    if (tab) tab->SetActive(showing);
}

void SpecialOfferTabs::OpenBossOffer() {
    if (!_bossOffer) return;
    if (SpecialOfferManager* manager = SpecialOfferManager::Instance()) manager->OpenOffer(_bossOffer);
}

void SpecialOfferTabs::OpenWrennaOffer() {
    if (!_wrennaOffer) return;
    if (SpecialOfferManager* manager = SpecialOfferManager::Instance()) manager->OpenOffer(_wrennaOffer);
}

void SpecialOfferTabs::Describe(nlohmann::ordered_json& out) const {
    out["boss"] = _bossOffer != nullptr;
    out["wrenna"] = _wrennaOffer != nullptr;
}

} // namespace pitlane::menus
