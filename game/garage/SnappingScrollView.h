#pragma once
// The car shop's carousel: a horizontal scroll view of cards that comes to rest on a card. When a fling
// has slowed to velocityCutoff or less, the view glides to the nearest card's position, covering
// snapSpeed of the remaining distance per second. A press stops any glide and holds the view free
// until the release; the shop presses and releases it around its own positioning.
//
// The component sits above the scroll view and its cards; it takes the press and release of anything
// below it that does not take them itself.

#include "engine/core/GameObject.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/ScrollRect.h"

#include <vector>

namespace pitlane::garage {

class SnappingScrollView : public engine::Component,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler {
  public:
    // A glide ends this close to its card (normalised position), and the position is then set exactly.
    static constexpr float SNAP_EPSILON = 1e-4f;
    static constexpr const char* COUNT_LOG = "捕捉滚动视图有 {0} 条滚动条目";

    const char* TypeName() const override { return "SnappingScrollView"; }
    // "snapping", "dragging", "snapValues".
    void Describe(nlohmann::ordered_json& out) const override;

    // Scene data.
    float velocityCutoff = 50;
    float snapSpeed = 0.2f;

    // The normalised horizontal positions of the cards, evenly spaced from 0 to 1.
    std::vector<float> snapValues;
    bool dragging = false;
    bool snapping = false;

    void Awake() override;
    void Update() override;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    // The same, for the shop's own positioning.
    void OnPointerDown();
    void OnPointerUp();

    // The first value when v is at or below it, the last when at or above it; otherwise the nearer
    // end of the first pair that holds v (the upper one on a tie).
    float ClosestSnapValue(float value) const;
    // Snap values for a number of cards: InverseLerp(0, count - 1, j); a single card gives 0.
    static std::vector<float> SnapValuesFor(int count);
    engine::Routine Snap(float value);

    // The scroll view among the children, found on first use and kept.
    engine::ScrollRect* scrollRect();

  private:
    engine::Ref<engine::ScrollRect> _scrollRect;
    engine::RoutineHandle _snapRoutine;
};

} // namespace pitlane::garage
