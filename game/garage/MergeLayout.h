#pragma once
// One arrangement of the garage board for one board size: its spaces in board order, the optional VIP
// tile that shows in place of its last space, and where its spaces, the trash can and the track drop
// area sit. Exactly one layout is active; switching moves the cars over (MergeArea::SwitchLayout).
//
// Layouts may share space objects (the garage scene gives every layout the first spaces of one row of
// space widgets, so a space keeps its name whatever the board size); a layout then places its spaces
// when it becomes active.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace pitlane::garage {

class MergeSpace;

// The tile shown in place of a layout's last space; a press opens the VIP menu.
class MergeSpaceVIP : public engine::Component {
  public:
    const char* TypeName() const override { return "MergeSpaceVIP"; }
    // Binds OnPressed to the button on this object, if there is one.
    void Awake() override;
    void OnPressed();
};

class MergeLayout : public engine::Component {
  public:
    const char* TypeName() const override { return "MergeLayout"; }
    // "numSpaces", "counted", "vip".
    void Describe(nlohmann::ordered_json& out) const override;

    // ---- scene data ----
    int numSpaces = 0; // the board size this layout serves
    std::vector<engine::Ref<MergeSpace>> spaces;
    engine::Ref<MergeSpaceVIP> vipSpace;
    // Placement in the board's rectangle (origin bottom-left): the centre of each space in array order,
    // the squares' size, and the trash can and the track drop area. Widgets left null stay where they
    // are.
    std::vector<engine::Vector2> spacePositions;
    float spaceSize = 0;
    engine::Ref<engine::RectTransform> trashCan;
    engine::Vector2 trashCanPosition{0, 0};
    float trashCanSize = 0;
    engine::Ref<engine::RectTransform> trackArea;
    engine::Rect trackAreaRect; // x, y: bottom-left corner

    // The spaces the board counts: all of them, or all but the last one when the VIP tile hides it.
    std::vector<MergeSpace*> CountedSpaces() const;
    // The space under the VIP tile, or null.
    MergeSpace* HiddenSpace() const;

    // With a VIP tile: false shows the tile and hides the last space, true the opposite. Without one
    // nothing changes. The board always passes false.
    void SetUp(bool showAllSpaces);
    // Moves its spaces, the trash can and the track drop area to where this layout puts them.
    void Place() const;

    // Takes the cars of the old layout over (old may be this one: every car is parked again in place).
    // When this layout counts fewer spaces, the lowest cars beyond its count are called back from the
    // track and thrown away, and the rest move in board order to its first spaces; otherwise every car
    // keeps its position.
    void ReceiveContents(MergeLayout* old);
};

} // namespace pitlane::garage
