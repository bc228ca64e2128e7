#include "game/guidance/TutorialManager.h"

#include "engine/core/Runtime.h"

namespace pitlane::guidance {

game::HookSlot<TutorialManager::Guide> TutorialManager::_slot;
const bool TutorialManager::_resetRegistered = engine::RegisterProcessReset([] { _slot.Clear(); });

namespace {
// The answers of an onboarding that has not begun.
TutorialManager::Guide& Untouched() {
    static TutorialManager::Guide guide;
    return guide;
}
TutorialManager::Guide& Active(game::HookSlot<TutorialManager::Guide>& slot) {
    TutorialManager::Guide* guide = slot.Get();
    return guide ? *guide : Untouched();
}
} // namespace

bool TutorialManager::AllowDrops() {
    return Active(_slot).AllowDrops();
}
bool TutorialManager::BlockMergeInteractions() {
    return Active(_slot).BlockMergeInteractions();
}
bool TutorialManager::AllowAutoCrateOpens() {
    return Active(_slot).AllowAutoCrateOpens();
}
void TutorialManager::ReportMergeStates(const std::vector<garage::MergeSpace*>& spaces) {
    Active(_slot).ReportMergeStates(spaces);
}
void TutorialManager::GrabbedSpace(garage::MergeSpace* space) {
    Active(_slot).GrabbedSpace(space);
}
void TutorialManager::DroppedOnElement(engine::GameObject* element) {
    Active(_slot).DroppedOnElement(element);
}
void TutorialManager::RecalledSpace(garage::MergeSpace* space) {
    Active(_slot).RecalledSpace(space);
}
void TutorialManager::OpenedSpace(garage::MergeSpace* space) {
    Active(_slot).OpenedSpace(space);
}

void TutorialManager::Register(engine::Component* owner, Guide* guide) {
    _slot.Set(owner, guide);
}
TutorialManager::Guide* TutorialManager::Current() {
    return _slot.Get();
}

} // namespace pitlane::guidance
