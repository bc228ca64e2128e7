#include "game/garage/MergeCarScene.h"

#include "engine/core/Runtime.h"

namespace pitlane::garage {

game::HookSlot<MergeCarScene::Reveal> MergeCarScene::_slot;
const bool MergeCarScene::_resetRegistered = engine::RegisterProcessReset([] { _slot.Clear(); });

void MergeCarScene::Show(int level) {
    if (Reveal* reveal = _slot.Get()) reveal->Show(level);
}

void MergeCarScene::Register(engine::Component* owner, Reveal* reveal) {
    _slot.Set(owner, reveal);
}
MergeCarScene::Reveal* MergeCarScene::Current() {
    return _slot.Get();
}

} // namespace pitlane::garage
