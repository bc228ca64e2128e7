/*
 * Fills the character overlay's operations with plain scene objects: each lambda shows or hides a
 * panel or bubble and writes its texts. The panel's own active flag is the only state, so
 * isCharacterActive simply reads it back. References are resolved and tested at every call, so a
 * part absent from the scene is skipped.
 */
#include "game/guidance/TalkPanel.h"

#include "game/core/Localizer.h"
#include "game/guidance/CharacterOverlayController.h"

namespace pitlane::guidance {

namespace {

// The speakers' names: the mascot, then the bosses.
constexpr const char* SPEAKER_NAMES[] = {"qz_9210", "qz_9211", "qz_9212", "qz_9213",
                                         "qz_9214", "qz_9215", "qz_9216"};

} // namespace

void TalkPanel::Awake() {
    using Overlay = CharacterOverlayController;
    Overlay::popInCharacter.Set(this, [this](E_CHARACTER c, const std::string& msg, bool, bool) {
        if (engine::GameObject* p = panel.Get()) p->SetActive(true);
        const int i = static_cast<int>(c);
        // The enum value is the index into SPEAKER_NAMES, so both must keep the same order; a
        // value outside 0 to 6 leaves the previous name standing.
        if (engine::Text* name = nameText.Get(); name && i >= 0 && i < 7)
            name->SetText(game::Localizer::String(SPEAKER_NAMES[i]));
        if (engine::Text* text = messageText.Get()) text->SetText(msg);
    });
    Overlay::popOutCharacter.Set(this, [this] {
        if (engine::GameObject* p = panel.Get()) p->SetActive(false);
    });
    Overlay::isCharacterActive.Set(this, [this] {
        const engine::GameObject* p = panel.Get();
        return p && p->activeSelf();
    });
    Overlay::popInSpeechBubble.Set(this, [this](const std::string& msg) {
        if (engine::GameObject* b = bubble.Get()) b->SetActive(true);
        if (engine::Text* text = bubbleText.Get()) text->SetText(msg);
    });
    Overlay::popOutSpeechBubble.Set(this, [this] {
        if (engine::GameObject* b = bubble.Get()) b->SetActive(false);
    });
}

} // namespace pitlane::guidance
