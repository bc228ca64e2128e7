#pragma once
// An arrow at each end of a scroll view, shown while there is more content beyond that end (by more
// than `padding`). Horizontal views use the left and right arrows, vertical ones up and down. The
// sizes are measured at the end of the frame the component is enabled in.

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace pitlane::garage {

class ScrollArrows : public engine::Component {
  public:
    const char* TypeName() const override { return "ScrollArrows"; }

    // Scene data.
    engine::Ref<engine::RectTransform> viewport;
    engine::Ref<engine::RectTransform> content;
    engine::Ref<engine::GameObject> arrowLeft_Up;
    engine::Ref<engine::GameObject> arrowRight_Down;
    float padding = 100;
    bool horizontal = true;

    // Measured.
    float scrollPosition = 0;
    float contentWidth = 0;
    float viewportWidth = 0;
    float contentHeight = 0;
    float viewportHeight = 0;

    void OnEnable() override;
    void Update() override;
    // Reads the content's and the viewport's sizes.
    void Measure();

  private:
    engine::Routine MeasureAtEndOfFrame();
    static void Show(const engine::Ref<engine::GameObject>& arrow, bool show);
};

} // namespace pitlane::garage
