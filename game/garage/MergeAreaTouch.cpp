/*
 * Turns presses, drags and releases on the garage board into opened crates, recalls, moves,
 * merges, trashed cars and cars lent to the track. A press either acts at once or remembers a car
 * in sourceMergeSpace; the release finds what lies under the pointer, hands both to one of the
 * drop methods and then clears the drag's visuals. The car itself stays on its space throughout
 * the drag, and only the cursor image follows the pointer, so a refused or cancelled drop has
 * nothing to put back. Each change to the board is saved once its spaces are settled.
 */
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/platform/Haptics.h"
#include "game/core/GameEvents.h"
#include "game/core/Localizer.h"
#include "game/core/SoundManager.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/ActionArea.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeAreaLookups.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/NewTrackShim.h"
#include "game/garage/RaceArea.h"
#include "game/garage/TrashCan.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/InfoAnimController.h"

namespace pitlane::garage {

using engine::Ref;
using game::GameSound;
using game::SoundManager;
using guidance::TutorialManager;

namespace {
// The first hit, topmost first, on which `find` finds a T.
template <class T, class Find> T* FirstOnHits(const std::vector<engine::RaycastResult>& hits, Find find) {
    // A hit on which `find` gives null is passed over, so an unrelated widget on top does not hide
    // a T beneath it.
    for (const engine::RaycastResult& hit : hits)
        if (engine::GameObject* go = hit.gameObject.Get())
            if (T* found = find(go)) return found;
    return nullptr;
}
} // namespace

// ---- input ----

void MergeArea::PauseInput() {
    // Works without a board too. The cancelled release ends a drag in progress without dropping,
    // so the car stays where it was picked up.
    allowInput = false;
    if (MergeArea* board = Instance()) board->OnMouseUp(true);
}

void MergeArea::ResumeInput() {
    // Both ends of the last drag are forgotten before input is allowed again, so a later release
    // cannot drop a car picked up before the pause.
    if (MergeArea* board = Instance()) {
        board->sourceMergeSpace.Reset();
        board->destMergeSpace.Reset();
    }
    allowInput = true;
}

bool MergeArea::CanInteract(MergeSpace* space) const {
    if (!space) return false;
    if (TutorialManager::BlockMergeInteractions()) return false;
    if (guidance::CharacterOverlayController::IsSpecialOfferUp()) return false;
    return space->SatisfiesMask(_interactionMask);
}

// The board's own raycaster, when set, is asked alone; the event system's full raycast is only the
// fallback.
std::vector<engine::RaycastResult> MergeArea::RaycastPointer() {
    const engine::Vector3 mouse = engine::Input::mousePosition();
    pointerEventData = engine::PointerEventData{};
    pointerEventData.position = engine::Vector2(mouse.x, mouse.y);
    if (engine::GraphicRaycaster* r = raycaster.Get()) return r->Raycast(pointerEventData.position);
    return engine::EventSystem::RaycastAll(pointerEventData.position);
}

// The search goes up through the parents, so a hit on an icon inside a space counts as the space.
MergeSpace* MergeArea::GetMergeSpaceOnMouse() {
    _mergeSpaceOnMouse = Ref<MergeSpace>(FirstOnHits<MergeSpace>(
        RaycastPointer(), [](engine::GameObject* go) { return go->GetComponentInParent<MergeSpace>(); }));
    return _mergeSpaceOnMouse.Get();
}

ActionArea* MergeArea::GetActionAreaOnMouse() {
    // Cleared before the refusals below, so a blocked look-up does not leave the previous area
    // remembered. The hit object itself must carry the ActionArea; its parents are not searched.
    _actionAreaOnMouse.Reset();
    if (!_allowActionInteractions || NewTrackShim::disableInput) return nullptr;
    _actionAreaOnMouse = Ref<ActionArea>(FirstOnHits<ActionArea>(
        RaycastPointer(), [](engine::GameObject* go) { return go->GetComponent<ActionArea>(); }));
    return _actionAreaOnMouse.Get();
}

IHighlightableUI* MergeArea::GetHighlightableUIOnMouse() {
    // The component is what is kept, because UpdateHighlights compares it with the last one; the
    // interface is cast from it on demand.
    _highlightableUIOnMouse = Ref<engine::Component>(
        FirstOnHits<engine::Component>(RaycastPointer(), board::HighlightableInParents));
    return board::AsHighlightable(_highlightableUIOnMouse.Get());
}

// Null means either no space under the pointer or one that may not be touched. OnMouseUp treats
// both alike and tries the track.
MergeSpace* MergeArea::TouchableSpaceOnMouse() {
    MergeSpace* space = GetMergeSpaceOnMouse();
    if (space && (!space->IsInteractable() || !CanInteract(space))) return nullptr;
    return space;
}

void MergeArea::OnMouseDown() {
    MergeSpace* source = TouchableSpaceOnMouse();
    // Forgotten before the early returns, so after a press that opens a crate or recalls a car the
    // release has no source and moves nothing.
    sourceMergeSpace.Reset();
    if (source && source->IsCrated()) {
        source->Open();
        SaveState();
        return;
    }
    if (source && source->HasRecallObject()) {
        source->Recall(false);
        SaveState();
        return;
    }
    // Only a car is picked up. A press on an empty space holds nothing: a crate that lands there while
    // the pointer is down stays a crate, and the release cannot lend or move it.
    if (source && !source->currentMergeableObject) source = nullptr;
    sourceMergeSpace = Ref<MergeSpace>(source);
    // EndDrag gives the space its full look back.
    if (source) source->SetFadedVisual();
    SetCursorVisual();
    isDragging = true;
    HighlightCompatibleSpaces(source);
    TutorialManager::GrabbedSpace(source);
}

void MergeArea::OnDragStarted() {
    SetCursorVisual();
    isDragging = true;
}

void MergeArea::OnMouseUp(bool cancel) {
    MergeSpace* dest = TouchableSpaceOnMouse();
    destMergeSpace = Ref<MergeSpace>(dest);
    MergeSpace* source = sourceMergeSpace.Get();
    if (!cancel && source) {
        // The trash can is itself a MergeSpace, so it must be told apart before the ordinary drop,
        // which would try to merge with it or park the car on it.
        auto* trash = dynamic_cast<TrashCan*>(dest);
        if (trash)
            DropInTrash(source, trash);
        else if (dest)
            DropOnSpace(source, dest);
        else
            DropOnTrack(source);
    }
    // Runs after refused and cancelled drops as well, so the cursor and highlights do not outlive
    // the drag.
    EndDrag(source, dest);
}

bool MergeArea::DropOnSpace(MergeSpace* source, MergeSpace* dest) {
    bool isNewUnlock = false;
    // A merge is tried first; null means the two do not merge, and the drop becomes a plain move.
    if (MergeableObject* merged = source->MergeSpaces(dest, isNewUnlock)) {
        DoMerge(source, dest, merged, isNewUnlock);
        return true;
    }
    // An occupied space refuses the move. That covers a release on the space the drag began on,
    // whose car is still there. Vacate comes only after this test, so a refused car does not leave
    // its space.
    if (dest->IsOccupied()) return false;
    MergeableObject* car = source->Vacate();
    if (!car) return false;
    dest->ParkMergeableObject(car, E_MERGESPACECRATESTATE::NORMAL);
    SaveState();
    return true;
}

bool MergeArea::DropInTrash(MergeSpace* source, TrashCan* trash) {
    // The board's best car is never thrown away.
    if (ContainsTopObject(source)) {
        SoundManager::PlaySound2D(GameSound::ErrorParking, 1.0f);
        return false;
    }
    // Started before EndDrag hides the cursor and resets its scale, since the shrinking copy takes
    // both its place and its size from the cursor.
    StartRoutine(ScaleOutCursor());
    // Tested before the purge, which empties the space.
    if (source->IsOccupied()) trash->PlayTrashEffect();
    source->Purge();
    SaveState();
    return true;
}

bool MergeArea::DropOnTrack(MergeSpace* source) {
    ActionArea* area = GetActionAreaOnMouse();
    if (!area) return false;
    // Checked before Vacate, so with a full track the car stays on its space and the player gets a
    // message and a sound.
    if (!area->HasSpace()) {
        menus::InfoAnimController::ShowInfo(game::Localizer::String(TRACK_FULL_TEXT_ID));
        SoundManager::PlaySound2D(GameSound::ErrorRacing, 1.0f);
        return false;
    }
    MergeableObject* car = source->Vacate();
    if (!car) return false;
    area->AddMergeableObject(car, false);
    if (auto* haptics = engine::Runtime::Current().GetService<engine::Haptics>()) haptics->Light();
    if (auto* track = dynamic_cast<RaceArea*>(area))
        if (engine::Image* c = cursor.Get()) track->DoNewCarCursor(c->transform()->position());
    StartRoutine(ScaleOutCursor());
    // The space keeps hold of the lent car as its recall object, which is what lets a later press
    // on it bring the car back through OnMouseDown.
    source->ParkRecallObject(car);
    TutorialManager::DroppedOnElement(area->gameObject());
    SaveState();
    return true;
}

// `source` decides whether the tutorial hears of a drop, while the full look is restored through
// sourceMergeSpace. A null `dest` is reported as a drop on no space.
void MergeArea::EndDrag(MergeSpace* source, MergeSpace* dest) {
    if (source) TutorialManager::DroppedOnElement(dest ? dest->gameObject() : nullptr);
    ClearCursorVisual();
    isDragging = false;
    HighlightCompatibleSpaces(nullptr);
    if (MergeSpace* remembered = sourceMergeSpace.Get()) remembered->SetFullVisual();
}

void MergeArea::DoMerge(MergeSpace* source, MergeSpace* dest, MergeableObject* merged, bool isNewUnlock) {
    const MergeableObject* oldCar = source->currentMergeableObject.Get();
    // The sprite name is copied before the purge takes the old car away; the merge effect needs it
    // afterwards.
    const std::string oldSprite = oldCar ? oldCar->icon_full : std::string();
    source->Purge();
    // `merged` is parked only once both old cars are gone, and the board is saved after that, so
    // the stored state holds the new car and neither of the old ones.
    dest->Purge();
    dest->ParkMergeableObject(merged, E_MERGESPACECRATESTATE::NORMAL);
    dest->DoMergeEffect(oldSprite, isNewUnlock);
    SaveState();
    if (isNewUnlock) game::ZeltPlayerPrefs::SaveAfter("a merge to a new level");
    // Emitted last, so listeners find the board already changed and saved.
    game::events::mergeMade.Emit({merged->level, isNewUnlock, dest->gameObject()});
}

// ---- cursor and highlights ----

void MergeArea::SetCursorVisual() {
    MergeSpace* source = sourceMergeSpace.Get();
    engine::Image* c = cursor.Get();
    if (!source || !c) return;
    const std::string sprite = source->GetSprite();
    c->SetSprite(sprite);
    // Without a sprite the cursor is not switched on and keeps its scale.
    if (sprite.empty()) return;
    c->gameObject()->SetActive(true);
    engine::Image* icon = source->icon_foreground.Get();
    engine::RectTransform* cursorRect = c->rectTransform();
    engine::RectTransform* iconRect = icon ? icon->rectTransform() : nullptr;
    if (!cursorRect || !iconRect) return;
    const auto ic = iconRect->WorldCorners();
    const auto cc = cursorRect->WorldCorners();
    const float cursorWidth = cc[2].x - cc[0].x;
    const float cursorHeight = cc[1].y - cc[0].y;
    // The sizes are divisors below; a cursor without width or height keeps the scale it has.
    if (cursorWidth <= 0 || cursorHeight <= 0) return;
    engine::Vector3 scale = cursorRect->localScale();
    // Scales the cursor to nine tenths of the icon. A cursor 100 wide at scale 1 over an icon 150
    // wide gets 1.5, then 1.35, and is 135 wide. The corners include the current scale, so a
    // second call gives 150 / 135 * 1.35 * 0.9, again 1.35, and OnDragStarted can repeat it
    // without the cursor growing.
    scale.x *= (ic[2].x - ic[0].x) / cursorWidth;
    scale.y *= (ic[1].y - ic[0].y) / cursorHeight;
    cursorRect->SetLocalScale(scale * 0.9f);
}

void MergeArea::ClearCursorVisual() {
    if (engine::Image* c = cursor.Get()) {
        c->gameObject()->SetActive(false);
        c->transform()->SetLocalScale(defaultCursorScale);
    }
    for (const auto& ref : highlightableUIs)
        if (IHighlightableUI* ui = board::AsHighlightable(ref.Get())) ui->Unhighlight();
}

void MergeArea::UpdateCursorPosition() {
    // The board's widgets live in screen space, so the ray through the pointer starts at the pointer.
    if (engine::Image* c = cursor.Get()) {
        const engine::Vector3 mouse = engine::Input::mousePosition();
        engine::Transform* t = c->transform();
        // Only x and y follow the pointer; the cursor keeps its own depth.
        t->SetPosition(engine::Vector3(mouse.x, mouse.y, t->position().z));
    }
    UpdateHighlights();
}

void MergeArea::UpdateHighlights() {
    GetHighlightableUIOnMouse();
    engine::Component* ui = _highlightableUIOnMouse.Get();
    // The highlights are touched only when the component under the pointer changes, not on each
    // call.
    if (ui == _lastHighlightableUI.Get()) return;
    for (const auto& ref : highlightableUIs)
        if (IHighlightableUI* target = board::AsHighlightable(ref.Get())) target->Unhighlight();
    MergeSpace* source = sourceMergeSpace.Get();
    // Lights up only while a car is held, and not for the space it came from.
    if (ui && ui != source && source && source->IsOccupied()) board::AsHighlightable(ui)->Highlight();
    _lastHighlightableUI = Ref<engine::Component>(ui);
}

void MergeArea::HighlightCompatibleSpaces(MergeSpace* sourceSpace) {
    // A null or empty source switches the marks off on all spaces, which is how EndDrag clears
    // them.
    const bool off = !sourceSpace || !sourceSpace->IsOccupied();
    for (MergeSpace* space : Spaces()) {
        if (off)
            space->UnhighlightCompatible();
        else
            space->HighlightCompatible(sourceSpace);
    }
}

// Shrinks a copy, because the real cursor is hidden at the end of the drop and must be ready for
// the next drag.
engine::Routine MergeArea::ScaleOutCursor() {
    engine::Image* c = cursor.Get();
    if (!c) co_return;
    engine::RectTransform* from = c->rectTransform();
    engine::GameObject* copy = engine::GameObject::CreateWith<engine::RectTransform>(
        c->gameObject()->name() + "Copy", from->parent());
    auto* rect = static_cast<engine::RectTransform*>(copy->transform());
    rect->SetAnchors(from->anchorMin(), from->anchorMax());
    rect->SetPivot(from->pivot());
    rect->SetSizeDelta(from->sizeDelta());
    rect->SetPosition(from->position());
    rect->SetLocalScale(from->localScale());
    auto* image = copy->AddComponent<engine::Image>();
    image->SetSprite(c->sprite());
    image->SetColor(c->color());
    // The copy lies under the pointer; as a raycast target it would be among the hits of the next
    // look-up.
    image->SetRaycastTarget(false);
    const Ref<engine::GameObject> ref(copy);
    co_await engine::Wait::NextFrame();
    // Looked up afresh each frame, so the routine ends if something else destroys the copy between
    // frames.
    while (engine::GameObject* live = ref.Get()) {
        engine::Transform* t = live->transform();
        // The exact comparison works because MoveTowards stops on its target instead of passing
        // it.
        if (t->localScale() == engine::Vector3(0, 0, 0)) {
            engine::Destroy(live);
            co_return;
        }
        t->SetLocalScale(engine::MoveTowards(t->localScale(), engine::Vector3(0, 0, 0),
                                             CURSOR_SCALE_OUT_SPEED * engine::Time::deltaTime()));
        co_await engine::Wait::NextFrame();
    }
}

} // namespace pitlane::garage
