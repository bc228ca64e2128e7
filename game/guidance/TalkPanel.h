#pragma once
// A plain talk panel for the garage while the mascot overlay is not built: it answers the overlay's
// character and bubble operations with a panel at the bottom of the screen (the speaker's name, the
// message and a tap button that goes on) and a bubble line at the top. The overlay takes these
// answers over when it lands; this panel then goes.

#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"

namespace pitlane::guidance {

class TalkPanel : public engine::Component {
  public:
    const char* TypeName() const override { return "TalkPanel"; }

    // ---- scene data ----
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::GameObject> bubble;
    engine::Ref<engine::Text> bubbleText;

    void Awake() override;
};

} // namespace pitlane::guidance
