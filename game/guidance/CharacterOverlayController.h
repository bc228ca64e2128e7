#pragma once
// The mascot overlay as the garage and the onboarding use it: the characters with their speech bubble
// and tap button, the free-standing bubble, the pointing hand, and whether the special-offer bubble is
// up (the board takes no touch then). The overlay answers when it exists; until then nothing shows, no
// character or hand is ever up and no bubble is ever up.

#include "engine/core/Seams.h"
#include "engine/math/Math.h"

#include <string>

namespace pitlane::guidance {

// Who speaks: the mascot or one of the six bosses.
enum class E_CHARACTER { MASCOT = 0, BOSS_1 = 1, BOSS_2 = 2, BOSS_3 = 3, BOSS_4 = 4, BOSS_5 = 5, BOSS_6 = 6 };

class CharacterOverlayController {
  public:
    static inline engine::Hook<bool()> specialOfferUp{[] { return false; }};

    static bool IsSpecialOfferUp() { return specialOfferUp(); }

    // ---- characters, bubble and hand, as the onboarding drives them ----
    static inline engine::Hook<void(E_CHARACTER, const std::string&, bool, bool)> popInCharacter{
        [](E_CHARACTER, const std::string&, bool, bool) {}};
    static inline engine::Hook<void()> popOutCharacter{[] {}};
    static inline engine::Hook<void(bool)> setMascotButtonVisual{[](bool) {}};
    static inline engine::Hook<void(bool)> setBossButtonVisual{[](bool) {}};
    static inline engine::Hook<void(const std::string&)> popInSpeechBubble{[](const std::string&) {}};
    static inline engine::Hook<void()> popOutSpeechBubble{[] {}};
    static inline engine::Hook<void(engine::Vector3, float, bool)> pointAtWorldPoint{
        [](engine::Vector3, float, bool) {}};
    static inline engine::Hook<void(engine::Vector3, engine::Vector3, bool, bool)> pointBetweenWorldPoints{
        [](engine::Vector3, engine::Vector3, bool, bool) {}};
    static inline engine::Hook<void()> stopPointing{[] {}};
    static inline engine::Hook<bool()> isPointing{[] { return false; }};
    static inline engine::Hook<bool()> isCharacterActive{[] { return false; }};

    // Shows a character with a message (a boss as a friend speaks from the mascot's panel).
    static void PopInCharacter(E_CHARACTER character, const std::string& msg, bool showButton,
                               bool asFriend) {
        popInCharacter(character, msg, showButton, asFriend);
    }
    static void PopOutCharacter() { popOutCharacter(); }
    // race: the button's start-the-race look, else its tap-to-go-on look.
    static void SetMascotButtonVisual(bool race) { setMascotButtonVisual(race); }
    static void SetBossButtonVisual(bool race) { setBossButtonVisual(race); }
    static void PopInSpeechBubble(const std::string& msg) { popInSpeechBubble(msg); }
    static void PopOutSpeechBubble() { popOutSpeechBubble(); }
    static void PointAtWorldPoint(engine::Vector3 point, float rotation, bool flipped) {
        pointAtWorldPoint(point, rotation, flipped);
    }
    static void PointBetweenWorldPoints(engine::Vector3 a, engine::Vector3 b, bool onlyNew, bool oneWay) {
        pointBetweenWorldPoints(a, b, onlyNew, oneWay);
    }
    static void StopPointing() { stopPointing(); }
    static bool IsPointing() { return isPointing(); }
    static bool IsCharacterActive() { return isCharacterActive(); }
};

} // namespace pitlane::guidance
