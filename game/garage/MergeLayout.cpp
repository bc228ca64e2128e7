/*
 * Arranges one garage board and carries its cars over when the board changes size. CountedSpaces
 * is the base for this: it drops the slot under the VIP tile, and ReceiveContents compares and
 * fills only the spaces it returns. MergeSpace does the moving of a car, its crate and any merge
 * still playing, while SetUp and Place touch only visibility and position.
 */
#include "game/garage/MergeLayout.h"

#include "engine/ui/Button.h"
#include "game/core/Util.h"
#include "game/garage/MergeSpace.h"
#include "game/menus/Submenus.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

using game::Util;

void MergeSpaceVIP::Awake() {
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.AddListener(this, [this] { OnPressed(); });
}

void MergeSpaceVIP::OnPressed() {
    menus::Submenus::OpenVipMenu();
}

std::vector<MergeSpace*> MergeLayout::CountedSpaces() const {
    std::vector<MergeSpace*> counted;
    // The end of the counted range: five slots with a VIP tile give 4, so indexes 0 to 3 are
    // counted. Null references are skipped, so the result can be shorter still.
    const size_t hidden = vipSpace && !spaces.empty() ? spaces.size() - 1 : spaces.size();
    for (size_t i = 0; i < hidden; ++i)
        if (MergeSpace* space = spaces[i].Get()) counted.push_back(space);
    return counted;
}

MergeSpace* MergeLayout::HiddenSpace() const {
    return vipSpace && !spaces.empty() ? spaces.back().Get() : nullptr;
}

void MergeLayout::SetUp(bool showAllSpaces) {
    MergeSpaceVIP* vip = vipSpace.Get();
    if (!vip) return;
    vip->gameObject()->SetActive(!showAllSpaces);
    if (MergeSpace* last = HiddenSpace()) last->gameObject()->SetActive(showAllSpaces);
}

namespace {
void PlaceSquare(engine::RectTransform* rect, const engine::Vector2& centre, float size) {
    if (!rect || size <= 0) return;
    // With both anchors in the parent's bottom-left corner the size delta is the whole size, and
    // with a centred pivot the anchored position is the square's centre.
    rect->SetAnchors(engine::Vector2(0, 0), engine::Vector2(0, 0));
    rect->SetPivot(engine::Vector2(0.5f, 0.5f));
    rect->SetSizeDelta(engine::Vector2(size, size));
    rect->SetAnchoredPosition(centre);
}
} // namespace

void MergeLayout::Place() const {
    // The shorter list ends the loop, so a space without a listed position stays where it is.
    for (size_t i = 0; i < spaces.size() && i < spacePositions.size(); ++i)
        if (MergeSpace* space = spaces[i].Get())
            PlaceSquare(dynamic_cast<engine::RectTransform*>(space->transform()), spacePositions[i],
                        spaceSize);
    PlaceSquare(trashCan.Get(), trashCanPosition, trashCanSize);
    if (engine::RectTransform* track = trackArea.Get(); track && trackAreaRect.width > 0) {
        track->SetAnchors(engine::Vector2(0, 0), engine::Vector2(0, 0));
        track->SetPivot(engine::Vector2(0.5f, 0.5f));
        track->SetSizeDelta(trackAreaRect.size());
        // The rectangle stores its bottom-left corner but the pivot is central, hence the centre.
        track->SetAnchoredPosition(trackAreaRect.center());
    }
}

void MergeLayout::ReceiveContents(MergeLayout* old) {
    if (!old) return;
    // Decided on the spaces that are really counted: a VIP tile hides one slot of the array.
    const std::vector<MergeSpace*> oldSpaces = old->CountedSpaces();
    const std::vector<MergeSpace*> newSpaces = CountedSpaces();
    Util::LogFormat("Going from layout with {0} spaces to {1} spaces", oldSpaces.size(), newSpaces.size());

    if (newSpaces.size() < oldSpaces.size()) {
        std::vector<MergeSpace*> occupied;
        for (MergeSpace* space : oldSpaces)
            if (space->IsOccupied()) occupied.push_back(space);
        std::vector<MergeSpace*> sorted = occupied;
        // Stable, so among equal levels the car earliest in board order goes first.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const MergeSpace* a, const MergeSpace* b) { return a->Level() < b->Level(); });
        Util::Log("Sorted occupied spaces:");
        for (size_t i = 0; i < sorted.size(); ++i)
            Util::LogFormat("{0}. {1}", i + 1, sorted[i]->Level());

        // Levels 3, 1, 2, 1, 5 going to four spaces: the first 1 is purged and 3, 2, 1, 5 stay in
        // board order.
        while (occupied.size() > newSpaces.size() && !sorted.empty()) {
            MergeSpace* lowest = sorted.front();
            Util::LogFormat("<color=red>Remove {0}</color>", lowest->Level());
            // Recall takes a lent car off the track first; Purge alone would destroy it without
            // telling the action area.
            lowest->Recall(false);
            lowest->Purge();
            sorted.erase(sorted.begin());
            std::erase(occupied, lowest);
            Util::LogFormat("<color=yellow>occupiedSpaces count is {0}, newCapacity is {1}</color>",
                            occupied.size(), newSpaces.size());
        }
        // In board order each target is empty or the survivor itself.
        for (size_t i = 0; i < occupied.size(); ++i)
            newSpaces[i]->ReceiveContents(occupied[i]);
    }

    // After a shrink into separate space objects the old spaces are already empty. With shared
    // objects, or when old is this layout, each space takes its own contents back and parks them
    // afresh.
    const size_t common = std::min(oldSpaces.size(), newSpaces.size());
    for (size_t i = 0; i < common; ++i)
        newSpaces[i]->ReceiveContents(oldSpaces[i]);
}

void MergeLayout::Describe(nlohmann::ordered_json& out) const {
    out["numSpaces"] = numSpaces;
    out["counted"] = CountedSpaces().size();
    out["vip"] = static_cast<bool>(vipSpace);
}

} // namespace pitlane::garage
