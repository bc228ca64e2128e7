#include "game/garage/MergeArea.h"

#include "engine/core/Dump.h"
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Log.h"
#include "game/core/GameEvents.h"
#include "game/core/Localizer.h"
#include "game/core/MusicManager.h"
#include "game/core/ObjectPoolManager.h"
#include "game/core/SoundManager.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "game/garage/ActionArea.h"
#include "game/garage/CarUpgradePopup.h"
#include "game/garage/MergeLayout.h"
#include "game/garage/MergeableObject.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/garage/NewTrackShim.h"
#include "game/garage/RaceArea.h"
#include "game/garage/TrashCan.h"
#include "game/guidance/CharacterOverlayController.h"
#include "game/guidance/TutorialManager.h"
#include "game/menus/CurrencyUI.h"
#include "game/menus/InfoAnimController.h"
#include "game/menus/SpeedBoostMenu.h"
#include "game/services/AdController.h"
#include "game/startup/LoadingScreen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

using engine::Ref;
using game::GameSound;
using game::SoundManager;
using game::Util;
using game::ZeltPlayerPrefs;
using guidance::TutorialManager;

bool MergeArea::allowInput = true;
bool MergeArea::startedMusic = false;
const bool MergeArea::_resetRegistered = engine::RegisterProcessReset([] {
    allowInput = true;
    startedMusic = false;
});

namespace {

IHighlightableUI* AsHighlightable(engine::Component* c) {
    return c ? dynamic_cast<IHighlightableUI*>(c) : nullptr;
}

// The first live component on the object or its parents that is a drop target.
engine::Component* HighlightableInParents(engine::GameObject* go) {
    for (engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components())
            if (c->IsAlive() && c->isActiveAndEnabled() && AsHighlightable(c.get())) return c.get();
    }
    return nullptr;
}

int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

int MaxCarLevel() {
    const MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
    return factory ? factory->MaxLevel() : -1;
}

MergeableObject* MakeCar(int level) {
    MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
    return factory ? factory->Create(level, false, false, false) : nullptr;
}

} // namespace

// ---- lifecycle ----

void MergeArea::Awake() {
    Singleton::Awake();
    if (isDuplicate()) return;
    ResumeInput();
    canvas = Ref<engine::Canvas>(GetComponentInParent<engine::Canvas>(true));
    if (engine::Canvas* c = canvas.Get()) {
        raycaster = Ref<engine::GraphicRaycaster>(c->GetComponent<engine::GraphicRaycaster>());
        _camera = Ref<engine::Camera>(c->worldCamera());
    }
    engine::EventSystem* events = GetComponentInParent<engine::EventSystem>(true);
    eventSystem = Ref<engine::EventSystem>(events ? events : engine::EventSystem::current());
    for (MergeLayout* layout : GetComponentsInChildren<MergeLayout>(true))
        layouts.emplace_back(layout);
    if (engine::Canvas* c = canvas.Get())
        for (engine::Component* comp : c->GetComponentsInChildren<engine::Component>(false))
            if (AsHighlightable(comp)) AddHighlightable(comp);
    if (engine::Image* c = cursor.Get()) defaultCursorScale = c->transform()->localScale();
    queue.Load();
    nextQueueService = engine::Time::time() + FIRST_QUEUE_SERVICE_SECONDS;
    engine::RegisterDumpSection("board", [](nlohmann::ordered_json& out) { out = DumpBoard(); });
}

void MergeArea::Start() {
    StartRoutine(StartUpTimeline());
}

engine::Routine MergeArea::StartUpTimeline() {
    SwitchToCurLayout();
    co_await engine::Wait::Frames(RESTORE_DELAY_FRAMES);
    LoadState();
    co_await engine::Wait::Seconds(MUSIC_DELAY_SECONDS);
    PlayGarageMusic(menus::SpeedBoostMenu::InBoostTime());
    startedMusic = true;
    co_await engine::Wait::Seconds(FIRST_CRATE_DELAY_SECONDS);
    while (true) {
        SpawnRandomMergeableObject();
        SaveState();
        co_await engine::Wait::Seconds(CRATE_PERIOD_SECONDS);
    }
}

void MergeArea::Update() {
    FollowMusic();
    if (allowInput && !game::LoadingScreen::IsLoadingScene()) {
        if (engine::Input::GetMouseButtonDown(0))
            OnMouseDown();
        else if (engine::Input::GetMouseButtonUp(0))
            OnMouseUp(false);
    }
    if (isDragging) UpdateCursorPosition();
    const float now = engine::Time::time();
    if (now > nextQueueService) {
        // Owed cars wait for the saved board, so that they never take a saved car's space.
        if (_stateLoaded && HasOpenSpace()) ServiceQueue();
        nextQueueService = now + QUEUE_SERVICE_PERIOD_SECONDS;
    }
}

// ---- music ----

void MergeArea::PlayGarageMusic(bool speedBoost) {
    game::MusicManager* music = game::MusicManager::Instance();
    if (!music) return;
    music->PlayTrack(speedBoost ? music->speedBoostMusic : music->mainMusic, 1.0f, true);
}

void MergeArea::FollowMusic() {
    if (!startedMusic) return;
    const bool boost = menus::SpeedBoostMenu::InBoostTime();
    const bool x5 = menus::SpeedBoostMenu::In5xTime();
    if (boost == speedBoostOn && x5 == x5On) return;
    speedBoostOn = boost;
    x5On = x5;
    PlayGarageMusic(boost || x5);
}

// ---- layouts ----

void MergeArea::SetLayout(int numSpaces) {
    ZeltPlayerPrefs::SetInt(game::keys::NUM_SPACES, numSpaces);
}

void MergeArea::SwitchToCurLayout() {
    SwitchLayout(ZeltPlayerPrefs::GetInt(game::keys::NUM_SPACES, 4));
}

MergeLayout* MergeArea::FindLayout(int numSpaces) const {
    for (const auto& ref : layouts)
        if (MergeLayout* layout = ref.Get(); layout && layout->numSpaces == numSpaces) return layout;
    return nullptr;
}

MergeLayout* MergeArea::NearestLayout(int numSpaces) const {
    MergeLayout* best = nullptr;
    for (const auto& ref : layouts) {
        MergeLayout* layout = ref.Get();
        if (!layout) continue;
        if (!best) {
            best = layout;
            continue;
        }
        const int d = std::abs(layout->numSpaces - numSpaces);
        const int bestD = std::abs(best->numSpaces - numSpaces);
        // On a tie the larger board, which keeps more cars.
        if (d < bestD || (d == bestD && layout->numSpaces > best->numSpaces)) best = layout;
    }
    return best;
}

void MergeArea::SwitchLayout(int numSpaces) {
    if (numSpaces <= 4) numSpaces = 4;
    MergeLayout* target = nullptr;
    if (numSpaces >= MAX_LAYOUT + 1) {
        Util::LogErrorFormat("Cannot switch layout to {0}; max is {1}", numSpaces, MAX_LAYOUT);
        // The board stays as it is; but a board without any layout would have no spaces at all.
        if (currentLayout) return;
        target = NearestLayout(numSpaces);
    } else {
        target = FindLayout(numSpaces);
        if (!target) target = NearestLayout(numSpaces);
    }
    if (!target) {
        engine::LogSink::Error(
            fmt::format("the garage board has no layout for {} spaces, nor any other", numSpaces));
        return;
    }
    if (target->numSpaces != numSpaces)
        engine::LogSink::Warning(
            fmt::format("No layout satisfies {} spaces; the board takes the {}-space layout", numSpaces,
                        target->numSpaces));
    ApplyLayout(target);
}

void MergeArea::ApplyLayout(MergeLayout* layout) {
    MergeLayout* old = currentLayout.Get();
    if (old) {
        for (const auto& ref : old->spaces) {
            MergeSpace* space = ref.Get();
            RemoveHighlightable(space);
            std::erase_if(mergeSpaces, [space](const Ref<MergeSpace>& s) { return !s || s.Get() == space; });
        }
    }
    for (const auto& ref : layouts)
        if (MergeLayout* other = ref.Get()) other->gameObject()->SetActive(other == layout);

    // The new spaces come on before the cars move in (a crate's timer needs an active space).
    const std::vector<MergeSpace*> counted = layout->CountedSpaces();
    for (MergeSpace* space : counted)
        space->gameObject()->SetActive(true);
    layout->Place();
    for (MergeSpace* space : counted) {
        mergeSpaces.emplace_back(space);
        AddHighlightable(space);
    }
    if (old) layout->ReceiveContents(old);

    // Spaces of other layouts that this one does not count go out once their cars have moved; the VIP
    // tile takes the slot it hides.
    for (const auto& ref : layouts) {
        const MergeLayout* other = ref.Get();
        if (!other) continue;
        for (const auto& spaceRef : other->spaces) {
            MergeSpace* space = spaceRef.Get();
            if (space && std::find(counted.begin(), counted.end(), space) == counted.end())
                space->gameObject()->SetActive(false);
        }
    }
    layout->SetUp(false);
    currentLayout = Ref<MergeLayout>(layout);
}

void MergeArea::AddHighlightable(engine::Component* c) {
    if (!c) return;
    for (const auto& ref : highlightableUIs)
        if (ref.Get() == c) return;
    highlightableUIs.emplace_back(c);
}

void MergeArea::RemoveHighlightable(const engine::Component* c) {
    std::erase_if(highlightableUIs,
                  [c](const Ref<engine::Component>& ref) { return !ref || ref.Get() == c; });
}

// ---- board queries ----

std::vector<MergeSpace*> MergeArea::Spaces() const {
    std::vector<MergeSpace*> spaces;
    for (const auto& ref : mergeSpaces)
        if (MergeSpace* space = ref.Get()) spaces.push_back(space);
    return spaces;
}

bool MergeArea::HasOpenSpace() const {
    for (MergeSpace* space : Spaces())
        if (space->isActiveAndEnabled() && !space->IsOccupied()) return true;
    return false;
}

MergeSpace* MergeArea::GetFirstOpenSpace() const {
    for (MergeSpace* space : Spaces())
        if (!space->IsOccupied()) return space;
    return nullptr;
}

int MergeArea::NumMergeableObjects(int level) const {
    int count = 0;
    for (MergeSpace* space : Spaces())
        if (space->IsOccupied() && (level == -1 || space->IsLevel(level))) ++count;
    return count;
}

bool MergeArea::ContainsTopObject(const MergeSpace* space) const {
    if (!space || !space->IsOccupied()) return false;
    int top = 0;
    for (MergeSpace* other : Spaces())
        if (other->IsOccupied()) top = std::max(top, other->Level());
    return space->Level() >= top;
}

bool MergeArea::RecallObject(MergeableObject* obj) {
    for (MergeSpace* space : Spaces()) {
        if (!space->ContainsRecallObject(obj)) continue;
        space->Recall(true);
        SaveState();
        return true;
    }
    return false;
}

void MergeArea::ShowNewSpace(bool show) {
    if (!show) return;
    const auto spaces = Spaces();
    if (!spaces.empty()) spaces.back()->DoNewAnimation();
}

void MergeArea::FlashVipSpaces() {
    const auto spaces = Spaces();
    if (!spaces.empty()) spaces.back()->DoNewAnimation();
    if (spaces.size() >= 2) spaces[spaces.size() - 2]->DoNewAnimation();
}

void MergeArea::GiveTimeWarpIAP(double duration) {
    std::vector<MergeableObject*> cars;
    for (MergeSpace* space : Spaces())
        if (space->IsOccupied() && !space->IsCrated()) cars.push_back(space->CurrentMergeableObject());
    std::stable_sort(cars.begin(), cars.end(),
                     [](const MergeableObject* a, const MergeableObject* b) { return a->level > b->level; });
    ActionArea* area = ActionArea::Instance();
    auto* track = dynamic_cast<RaceArea*>(area);
    const int capacity = track ? track->Capacity() : area ? area->capacity : static_cast<int>(cars.size());
    if (static_cast<int>(cars.size()) > capacity) cars.resize(static_cast<size_t>(std::max(0, capacity)));
    double perSecond = 0;
    for (const MergeableObject* car : cars)
        perSecond += car->EarningsPerSecond();
    const double amount = perSecond * (track ? track->CurrentEarningsMultiplier() : 1.0) * duration;
    if (menus::CurrencyUI::Exists())
        menus::CurrencyUI::GiveRewardedCoins(amount, menus::flyins::TIME_WARP_COINS);
}

// ---- input ----

void MergeArea::PauseInput() {
    allowInput = false;
    if (MergeArea* board = Instance()) board->OnMouseUp(true);
}

void MergeArea::ResumeInput() {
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

std::vector<engine::RaycastResult> MergeArea::RaycastPointer() {
    const engine::Vector3 mouse = engine::Input::mousePosition();
    pointerEventData = engine::PointerEventData{};
    pointerEventData.position = engine::Vector2(mouse.x, mouse.y);
    if (engine::GraphicRaycaster* r = raycaster.Get()) return r->Raycast(pointerEventData.position);
    return engine::EventSystem::RaycastAll(pointerEventData.position);
}

MergeSpace* MergeArea::GetMergeSpaceOnMouse() {
    _mergeSpaceOnMouse.Reset();
    for (const engine::RaycastResult& hit : RaycastPointer()) {
        engine::GameObject* go = hit.gameObject.Get();
        if (!go) continue;
        if (MergeSpace* space = go->GetComponentInParent<MergeSpace>()) {
            _mergeSpaceOnMouse = Ref<MergeSpace>(space);
            break;
        }
    }
    return _mergeSpaceOnMouse.Get();
}

ActionArea* MergeArea::GetActionAreaOnMouse() {
    _actionAreaOnMouse.Reset();
    if (!_allowActionInteractions || NewTrackShim::disableInput) return nullptr;
    for (const engine::RaycastResult& hit : RaycastPointer()) {
        engine::GameObject* go = hit.gameObject.Get();
        if (!go) continue;
        if (ActionArea* area = go->GetComponent<ActionArea>()) {
            _actionAreaOnMouse = Ref<ActionArea>(area);
            break;
        }
    }
    return _actionAreaOnMouse.Get();
}

IHighlightableUI* MergeArea::GetHighlightableUIOnMouse() {
    _highlightableUIOnMouse.Reset();
    for (const engine::RaycastResult& hit : RaycastPointer()) {
        if (engine::Component* c = HighlightableInParents(hit.gameObject.Get())) {
            _highlightableUIOnMouse = Ref<engine::Component>(c);
            break;
        }
    }
    return AsHighlightable(_highlightableUIOnMouse.Get());
}

void MergeArea::OnMouseDown() {
    MergeSpace* source = GetMergeSpaceOnMouse();
    if (source && (!source->IsInteractable() || !CanInteract(source))) source = nullptr;
    sourceMergeSpace = Ref<MergeSpace>(source);
    if (source && source->IsCrated()) {
        source->Open();
        sourceMergeSpace.Reset();
        SaveState();
        return;
    }
    if (source && source->HasRecallObject()) {
        source->Recall(false);
        sourceMergeSpace.Reset();
        SaveState();
        return;
    }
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
    MergeSpace* dest = GetMergeSpaceOnMouse();
    if (dest && (!dest->IsInteractable() || !CanInteract(dest))) dest = nullptr;
    destMergeSpace = Ref<MergeSpace>(dest);
    MergeSpace* source = sourceMergeSpace.Get();

    if (!cancel && source) {
        auto* trash = dynamic_cast<TrashCan*>(dest);
        if (dest && !trash) {
            bool isNewUnlock = false;
            if (MergeableObject* merged = source->MergeSpaces(dest, isNewUnlock)) {
                DoMerge(source, dest, merged, isNewUnlock);
            } else if (!dest->IsOccupied()) {
                if (MergeableObject* car = source->Vacate()) {
                    dest->ParkMergeableObject(car, E_MERGESPACECRATESTATE::NORMAL);
                    SaveState();
                }
            }
        } else if (trash) {
            if (ContainsTopObject(source)) {
                SoundManager::PlaySound2D(GameSound::ErrorParking, 1.0f);
            } else {
                StartRoutine(ScaleOutCursor());
                if (source->IsOccupied()) trash->PlayTrashEffect();
                source->Purge();
                SaveState();
            }
        } else if (ActionArea* area = GetActionAreaOnMouse()) {
            if (area->HasSpace()) {
                if (MergeableObject* car = source->Vacate()) {
                    area->AddMergeableObject(car, false);
                    if (auto* haptics = engine::Runtime::Current().GetService<engine::Haptics>())
                        haptics->Light();
                    if (auto* track = dynamic_cast<RaceArea*>(area))
                        if (engine::Image* c = cursor.Get())
                            track->DoNewCarCursor(c->transform()->position());
                    StartRoutine(ScaleOutCursor());
                    source->ParkRecallObject(car);
                    TutorialManager::DroppedOnElement(area->gameObject());
                    SaveState();
                }
            } else {
                menus::InfoAnimController::ShowInfo(game::Localizer::String(TRACK_FULL_TEXT_ID));
                SoundManager::PlaySound2D(GameSound::ErrorRacing, 1.0f);
            }
        }
    }

    if (source) TutorialManager::DroppedOnElement(dest ? dest->gameObject() : nullptr);
    ClearCursorVisual();
    isDragging = false;
    HighlightCompatibleSpaces(nullptr);
    if (MergeSpace* remembered = sourceMergeSpace.Get()) remembered->SetFullVisual();
}

void MergeArea::DoMerge(MergeSpace* source, MergeSpace* dest, MergeableObject* merged, bool isNewUnlock) {
    const MergeableObject* oldCar = source->currentMergeableObject.Get();
    const std::string oldSprite = oldCar ? oldCar->icon_full : std::string();
    source->Purge();
    dest->Purge();
    dest->ParkMergeableObject(merged, E_MERGESPACECRATESTATE::NORMAL);
    dest->DoMergeEffect(oldSprite, isNewUnlock);
    SaveState();
    if (isNewUnlock) ZeltPlayerPrefs::SaveAfter("a merge to a new level");
    game::events::mergeMade.Emit({merged->level, isNewUnlock, dest->gameObject()});
}

// ---- cursor and highlights ----

void MergeArea::SetCursorVisual() {
    MergeSpace* source = sourceMergeSpace.Get();
    engine::Image* c = cursor.Get();
    if (!source || !c) return;
    const std::string sprite = source->GetSprite();
    c->SetSprite(sprite);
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
    if (cursorWidth <= 0 || cursorHeight <= 0) return;
    engine::Vector3 scale = cursorRect->localScale();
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
        if (IHighlightableUI* ui = AsHighlightable(ref.Get())) ui->Unhighlight();
}

void MergeArea::UpdateCursorPosition() {
    // The board's widgets live in screen space, so the ray through the pointer starts at the pointer.
    if (engine::Image* c = cursor.Get()) {
        const engine::Vector3 mouse = engine::Input::mousePosition();
        engine::Transform* t = c->transform();
        t->SetPosition(engine::Vector3(mouse.x, mouse.y, t->position().z));
    }
    UpdateHighlights();
}

void MergeArea::UpdateHighlights() {
    GetHighlightableUIOnMouse();
    engine::Component* ui = _highlightableUIOnMouse.Get();
    if (ui == _lastHighlightableUI.Get()) return;
    for (const auto& ref : highlightableUIs)
        if (IHighlightableUI* target = AsHighlightable(ref.Get())) target->Unhighlight();
    MergeSpace* source = sourceMergeSpace.Get();
    if (ui && ui != source && source && source->IsOccupied()) AsHighlightable(ui)->Highlight();
    _lastHighlightableUI = Ref<engine::Component>(ui);
}

void MergeArea::HighlightCompatibleSpaces(MergeSpace* sourceSpace) {
    const bool off = !sourceSpace || !sourceSpace->IsOccupied();
    for (MergeSpace* space : Spaces()) {
        if (off)
            space->UnhighlightCompatible();
        else
            space->HighlightCompatible(sourceSpace);
    }
}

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
    image->SetRaycastTarget(false);
    const Ref<engine::GameObject> ref(copy);
    co_await engine::Wait::NextFrame();
    while (engine::GameObject* live = ref.Get()) {
        engine::Transform* t = live->transform();
        if (t->localScale() == engine::Vector3(0, 0, 0)) {
            engine::Destroy(live);
            co_return;
        }
        t->SetLocalScale(engine::MoveTowards(t->localScale(), engine::Vector3(0, 0, 0),
                                             CURSOR_SCALE_OUT_SPEED * engine::Time::deltaTime()));
        co_await engine::Wait::NextFrame();
    }
}

// ---- locks and onboarding ----

void MergeArea::LockInteractions(int mergeableObjectMask, bool allowActionInteractions) {
    Util::LogFormat("Locking interactions with {0}", mergeableObjectMask);
    _interactionMask = mergeableObjectMask;
    _allowActionInteractions = allowActionInteractions;
}

void MergeArea::ReportState() {
    TutorialManager::ReportMergeStates(Spaces());
}

void MergeArea::SpawnMergeableObject(int lvl) {
    MergeSpace* space = GetFirstOpenSpace();
    if (!space) return;
    if (MergeableObject* car = MakeCar(lvl))
        space->ParkMergeableObject(car, E_MERGESPACECRATESTATE::BOX_RANDOM);
}

void MergeArea::TryPutHighestCarOnTrack() {
    MergeSpace* best = nullptr;
    for (MergeSpace* space : Spaces())
        if (space->IsOccupied() && (!best || space->Level() > best->Level())) best = space;
    ActionArea* area = ActionArea::Instance();
    if (!best || best->HasRecallObject() || !area || !area->HasSpace()) return;
    MergeableObject* car = best->Vacate();
    if (!car) return;
    area->AddMergeableObject(car, false);
    best->ParkRecallObject(car);
    SaveState();
    best->SetFullVisual();
}

// ---- save and restore ----

void MergeArea::Serializer::SetSpaceStates(const std::vector<MergeSpace*>& spaces) {
    if (!spaceStates || spaceStates->size() != spaces.size())
        spaceStates = std::vector<MergeSpace::State>(spaces.size());
    for (size_t i = 0; i < spaces.size(); ++i)
        (*spaceStates)[i] = spaces[i]->GetState();
}

std::string MergeArea::Serializer::ToJson() const {
    nlohmann::ordered_json states = nlohmann::ordered_json::array();
    if (spaceStates)
        for (const MergeSpace::State& s : *spaceStates)
            states.push_back(nlohmann::ordered_json{
                {"lvl", s.lvl}, {"recall", s.recall}, {"crateState", static_cast<int>(s.crateState)}});
    nlohmann::ordered_json root;
    root["spaceStates"] = std::move(states);
    return root.dump();
}

bool MergeArea::Serializer::FromJson(std::string_view text, Serializer& out, std::string& error) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
        return false;
    }
    if (!root.is_object() || !root.contains("spaceStates") || !root["spaceStates"].is_array()) {
        error = "no \"spaceStates\" array";
        return false;
    }
    std::vector<MergeSpace::State> states;
    for (const nlohmann::json& entry : root["spaceStates"]) {
        MergeSpace::State state;
        if (entry.is_object()) {
            if (auto it = entry.find("lvl"); it != entry.end() && it->is_number_integer())
                state.lvl = ClampToInt(it->get<std::int64_t>());
            if (auto it = entry.find("recall"); it != entry.end() && it->is_boolean())
                state.recall = it->get<bool>();
            if (auto it = entry.find("crateState"); it != entry.end() && it->is_number_integer())
                state.crateState = static_cast<E_MERGESPACECRATESTATE>(ClampToInt(it->get<std::int64_t>()));
        }
        states.push_back(state);
    }
    out.spaceStates = std::move(states);
    return true;
}

void MergeArea::SaveState() {
    // Before the restore the board is not what was saved, and without a layout it has no spaces: a save
    // then would overwrite the stored cars.
    if (!_stateLoaded || !currentLayout) {
        Util::Log("Board not saved: the saved state is not restored yet or no layout is current");
        return;
    }
    serializer.SetSpaceStates(Spaces());
    ZeltPlayerPrefs::SetString(game::keys::MERGE_AREA_STATE, serializer.ToJson());
    ReportState();
}

void MergeArea::LoadState() {
    if (!currentLayout) {
        engine::LogSink::Error("the garage board has no layout; the saved board is not restored");
        return;
    }
    const std::string text = ZeltPlayerPrefs::GetString(game::keys::MERGE_AREA_STATE, "");
    if (!text.empty()) {
        Serializer parsed;
        std::string error;
        if (Serializer::FromJson(text, parsed, error)) {
            serializer = parsed;
            RestoreEntries(*serializer.spaceStates);
        } else {
            engine::LogSink::Warning(
                fmt::format("stored \"{}\" is not a saved board ({}); the board starts empty",
                            game::keys::MERGE_AREA_STATE.name, error));
        }
    }
    _stateLoaded = true;
    HandleOfflineEarnings();
    if (auto* track = dynamic_cast<RaceArea*>(ActionArea::Instance())) track->RefreshActiveCarsCapacity();
}

void MergeArea::RestoreEntries(std::vector<MergeSpace::State> entries) {
    const int top = MaxCarLevel();
    for (size_t i = 0; i < entries.size(); ++i) {
        MergeSpace::State& e = entries[i];
        if (e.lvl < -1 || (top >= 0 && e.lvl > top)) {
            const int clamped = e.lvl < -1 ? -1 : top;
            engine::LogSink::Warning(
                fmt::format("saved board entry {} has level {}; taken as {}", i, e.lvl, clamped));
            e.lvl = clamped;
        }
        E_MERGESPACECRATESTATE state;
        if (!CrateStateFromInt(static_cast<int>(e.crateState), state)) {
            engine::LogSink::Warning(fmt::format("saved board entry {} has crate state {}; taken as NORMAL",
                                                 i, static_cast<int>(e.crateState)));
            e.crateState = E_MERGESPACECRATESTATE::NORMAL;
        }
    }
    const std::vector<MergeSpace*> spaces = Spaces();
    // More entries than spaces: the highest cars go first, so that the ones read are the ones kept.
    if (entries.size() > spaces.size())
        std::stable_sort(
            entries.begin(), entries.end(),
            [](const MergeSpace::State& a, const MergeSpace::State& b) { return a.lvl > b.lvl; });
    ActionArea* area = ActionArea::Instance();
    for (size_t i = 0; i < entries.size() && i < spaces.size(); ++i) {
        const MergeSpace::State& e = entries[i];
        if (e.lvl < 0) continue;
        MergeableObject* car = MakeCar(e.lvl);
        if (!car) continue;
        MergeSpace* space = spaces[i];
        // A space taken before the restore sends the saved car to the first free one (else it is owed).
        if (space->IsOccupied()) space = GetFirstOpenSpace();
        if (!space) {
            engine::LogSink::Warning(
                fmt::format("saved car of level {} finds the board full; it is owed", e.lvl));
            game::ObjectPoolManager::DestroyPooled(car);
            QueueObject(e.lvl, e.recall ? E_MERGESPACECRATESTATE::NORMAL : e.crateState);
            continue;
        }
        // A saved lent car goes back on the track only while it has room (a lower "trackCapacity" since
        // the save); otherwise it is parked here as a normal car, never left as a placeholder of nothing.
        if (e.recall && area && area->HasSpace()) {
            space->ParkRecallObject(car);
            area->AddMergeableObject(car, true);
        } else if (e.recall) {
            engine::LogSink::Warning(fmt::format(
                "saved lent car of level {} finds the track full; it is parked on the board", e.lvl));
            space->ParkMergeableObject(car, E_MERGESPACECRATESTATE::NORMAL);
        } else {
            space->ParkMergeableObject(car, e.crateState);
        }
    }
}

void MergeArea::HandleOfflineEarnings() {
    // The offline earnings (their gates, the amount since "lastEarnTime" and the popup) are built on this
    // call; until then the board credits nothing here.
}

// ---- owed cars and crates ----

std::string MergeArea::MergeableObjectQueue::ToJson(const std::vector<QueuedObject>& objects) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QueuedObject& q : objects)
        list.push_back(nlohmann::ordered_json{{"level", q.level}, {"state", static_cast<int>(q.state)}});
    nlohmann::ordered_json root;
    root["queuedObjects"] = std::move(list);
    return root.dump();
}

void MergeArea::MergeableObjectQueue::PushObject(int level, E_MERGESPACECRATESTATE state) {
    queuedObjectsList.push_back(QueuedObject{level, state});
    Save();
}

bool MergeArea::MergeableObjectQueue::PopNextObject(QueuedObject& obj) {
    if (queuedObjectsList.empty()) {
        obj = QueuedObject{};
        return false;
    }
    obj = queuedObjectsList.front();
    queuedObjectsList.erase(queuedObjectsList.begin());
    Save();
    return true;
}

void MergeArea::MergeableObjectQueue::Save() {
    queuedObjects = queuedObjectsList;
    const std::string text = ToJson(queuedObjects);
    if (!text.empty()) ZeltPlayerPrefs::SetString(game::keys::QUEUED_OBJECTS, text);
}

void MergeArea::MergeableObjectQueue::Load() {
    const std::string text = ZeltPlayerPrefs::GetString(game::keys::QUEUED_OBJECTS, "");
    if (!text.empty()) {
        auto warn = [](const std::string& what) {
            engine::LogSink::Warning(fmt::format("stored \"{}\" {}", game::keys::QUEUED_OBJECTS.name, what));
        };
        nlohmann::json root;
        bool ok = true;
        try {
            root = nlohmann::json::parse(text);
        } catch (const std::exception& e) {
            warn(std::string("is not valid JSON (") + e.what() + "); no car is owed");
            ok = false;
        }
        if (ok &&
            (!root.is_object() || !root.contains("queuedObjects") || !root["queuedObjects"].is_array())) {
            warn("has no \"queuedObjects\" array; no car is owed");
            ok = false;
        }
        queuedObjects.clear();
        if (ok) {
            const int top = MaxCarLevel();
            size_t index = 0;
            for (const nlohmann::json& entry : root["queuedObjects"]) {
                const size_t i = index++;
                if (!entry.is_object() || !entry.contains("level") || !entry["level"].is_number_integer()) {
                    warn(fmt::format("entry {} is not an owed car; left out", i));
                    continue;
                }
                QueuedObject q;
                q.level = ClampToInt(entry["level"].get<std::int64_t>());
                if (q.level < 0 || (top >= 0 && q.level > top)) {
                    const int clamped = q.level < 0 ? 0 : top;
                    warn(fmt::format("entry {} has level {}; taken as {}", i, q.level, clamped));
                    q.level = clamped;
                }
                int stateValue = 0;
                if (auto it = entry.find("state"); it != entry.end() && it->is_number_integer())
                    stateValue = ClampToInt(it->get<std::int64_t>());
                if (!CrateStateFromInt(stateValue, q.state)) {
                    warn(fmt::format("entry {} has crate state {}; taken as NORMAL", i, stateValue));
                    q.state = E_MERGESPACECRATESTATE::NORMAL;
                }
                queuedObjects.push_back(q);
            }
        }
    }
    queuedObjectsList = queuedObjects;
}

void MergeArea::ServiceQueue() {
    // Taken off the queue only when there is a space for it: a car popped onto a full board is lost.
    MergeSpace* space = GetFirstOpenSpace();
    if (!space || !queue.PopNextObject(qObj)) return;
    if (MergeableObject* car = MakeCar(qObj.level)) {
        space->ParkMergeableObject(car, qObj.state);
        // The car has left the stored queue; the board must hold it before an abrupt exit.
        SaveState();
    }
}

void MergeArea::SpawnRandomMergeableObject() {
    if (!TutorialManager::AllowDrops() || services::AdController::InAd() || CarUpgradePopup::IsOpen()) return;
    MergeSpace* space = GetFirstOpenSpace();
    if (!space) return;
    MergeableObjectFactory* factory = MergeableObjectFactory::Instance();
    if (MergeableObject* car = factory ? factory->CreateRandom() : nullptr)
        space->ParkMergeableObject(car, E_MERGESPACECRATESTATE::BOX_RANDOM);
}

// ---- dumps ----

void MergeArea::Describe(nlohmann::ordered_json& out) const {
    const MergeLayout* layout = currentLayout.Get();
    out["numSpaces"] = layout ? layout->numSpaces : -1;
    out["loaded"] = _stateLoaded;
    out["queued"] = queue.queuedObjectsList.size();
}

nlohmann::ordered_json MergeArea::DumpBoard() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    const MergeArea* board = Instance();
    if (!board) {
        out["present"] = false;
        return out;
    }
    out["present"] = true;
    const MergeLayout* layout = board->currentLayout.Get();
    out["numSpaces"] = layout ? layout->numSpaces : -1;
    out["loaded"] = board->_stateLoaded;
    out["highestMergeUnlock"] = MergeableObject::HighestUnlockLevel();
    nlohmann::ordered_json spaces = nlohmann::ordered_json::array();
    for (const MergeSpace* space : board->Spaces()) {
        nlohmann::ordered_json s;
        s["path"] = space->transform()->Path();
        s["level"] = space->Level();
        s["recall"] = space->HasRecallObject();
        s["crateState"] = CrateStateName(space->crateState);
        s["busy"] = !space->IsInteractable();
        const engine::Image* icon = space->GetMainImage();
        s["icon"] = icon && icon->hasSprite() && icon->enabled() ? icon->sprite() : std::string();
        spaces.push_back(std::move(s));
    }
    out["spaces"] = std::move(spaces);
    nlohmann::ordered_json owed = nlohmann::ordered_json::array();
    for (const auto& q : board->queue.queuedObjectsList)
        owed.push_back(nlohmann::ordered_json{{"level", q.level}, {"state", CrateStateName(q.state)}});
    out["queue"] = std::move(owed);
    if (const ActionArea* area = ActionArea::Instance()) {
        nlohmann::ordered_json track;
        area->Describe(track);
        out["track"] = std::move(track);
    }
    return out;
}

} // namespace pitlane::garage
