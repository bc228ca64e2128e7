// Scene 1, the garage: a portrait canvas (camera mode, on the scene's world camera) holding the track's
// drop area, the board with its spaces, layouts, VIP tiles and trash can, and the drag cursor; the car
// factory with the catalogue's templates; an event system.
//
// Widget paths: Garage/Canvas/Board/Space0 .. Space14 (every layout uses the first spaces of this one
// row, so a space keeps its name whatever the board size), Garage/Canvas/Board/Layout4 .. Layout15 with
// their VIP tiles (Layout4/VIP), Garage/Canvas/Board/TrashCan, Garage/Canvas/TrackArea,
// Garage/Canvas/Cursor. The currency bar over it comes from the start-up scene (a canvas of its own, kept
// across scene loads: CurrencyUI/Bar/Coins, Bar/Gems, Bar/Ultra and the rest, game/menus/CurrencyBar.h).
//
// The earning track: the drop area Garage/Canvas/TrackArea carries the track (RaceArea) with its read-outs
// TrackArea/Earnings, TrackArea/ActiveCars, the badges TrackArea/SpeedBadge, EarningsBadge and X5Badge
// (with Timer), the slot icons TrackArea/Slots/Slot0 .., the cursor template TrackArea/CursorTemplate,
// the car list TrackArea/CarList, the challenge button TrackArea/ChallengeButton and the camera button
// TrackArea/CameraButton. The roads live in
// the world under Garage/Track (Track0 .. Track6, track index order, each with its Diorama: the finish
// line and the camera placements); the main camera carries the track camera; Garage/NewTrackShim plays
// the new-track reveal.

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/data/JsonReader.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/core/GameController.h"
#include "game/core/GamePaths.h"
#include "game/core/ImageChangeComponent.h"
#include "game/core/Localizer.h"
#include "game/core/Util.h"
#include "game/core/ZeltStandaloneInputModule.h"
#include "game/garage/ActionArea.h"
#include "game/garage/CarTemplates.h"
#include "game/garage/MergeArea.h"
#include "game/garage/MergeLayout.h"
#include "game/garage/MergeLayoutTable.h"
#include "game/garage/MergeSpace.h"
#include "game/garage/MergeableObjectFactory.h"
#include "game/garage/NewTrackShim.h"
#include "game/garage/RaceArea.h"
#include "game/garage/TrackCursor.h"
#include "game/garage/TrashCan.h"
#include "game/menus/CurrencyBar.h"
#include "game/scenes/CarShopWidgets.h"
#include "game/scenes/ExperienceWidgets.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/GarageMenus.h"
#include "game/scenes/OnboardingWidgets.h"
#include "game/scenes/GuidanceWidgets.h"
#include "game/scenes/Scenery.h"
#include "game/track/RaceTrack.h"
#include "game/track/TrackCamera.h"
#include "game/track/TrackData.h"
#include "game/ui/UiKit.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace pitlane::game {

using namespace pitlane::engine;
using garage::MergeSpace;

namespace {

// Controller names that tie the Animators built below to entries in the animation library.
// EnsureAnimationData probes the library for the first three.
constexpr const char* SPACE_CONTROLLER = "MergeSpace";
constexpr const char* TRASH_CONTROLLER = "TrashCan";
constexpr const char* SLOT_ICON_CONTROLLER = "ActiveCarIcon";
constexpr const char* CAR_ADDED_CONTROLLER = "CarAdded";
constexpr const char* NEW_TRACK_CONTROLLER = "NewTrackShim";
// Looked up in the assets directory by LoadTrackUi. It tunes the slot icons and the slot cursor;
// the other overlay sizes and positions are set in code.
constexpr const char* TRACK_UI_FILE = "track_ui.json";

namespace palette = ui::palette;
namespace sprites = ui::sprite;
using ui::AddImage;
using ui::AddLabel;
using ui::AddSprite;
using ui::Square;
using ui::Stretched;
using ui::Widget;

// Localisation ids of the garage's captions.
constexpr const char* DROP_HINT_TEXT = "qz_870";
constexpr const char* SELL_TEXT = "qz_871";
constexpr const char* VIP_TEXT = "qz_872";
constexpr const char* VIEW_TEXT = "qz_873";
constexpr const char* ON_TRACK_TEXT = "qz_885";

// Where the board's own layout leaves the floor: the garage floor runs from the bottom of the screen
// to just under the track's drop area.
constexpr float FLOOR_TOP = 1300;

// Follows whatever sprite the image shows: the picture in its own colours (a faded car's picture is
// faded already), and the car's level, counted from 1, on its badge; crates and empty spaces show
// no badge.
class SpriteTint : public Component {
  public:
    const char* TypeName() const override { return "SpriteTint"; }

    // The image is required. The label and the badge are optional: the merge picture and the drag
    // cursor leave them unset and use only the colour reset.
    Ref<Image> image;
    Ref<Text> label;
    Ref<GameObject> badge;

    // The colour is written again on each pass, so a tint put on this image elsewhere lasts only
    // until the next LateUpdate. To colour a car's picture, use a different sprite.
    void LateUpdate() override {
        Image* target = image.Get();
        if (!target) return;
        target->SetColor(Color::White());
        const std::string& number = LevelOf(target->sprite());
        // Both tests are needed. A disabled image can still hold the sprite of the last car, and
        // an enabled one can show a crate, which has no entry in the level table.
        const bool show = target->enabled() && !number.empty();
        if (Text* text = label.Get()) text->SetText(show ? number : std::string());
        // The state is compared first, so SetActive is called only when the badge really has to
        // appear or disappear, not on each frame.
        if (GameObject* tag = badge.Get())
            if (tag->activeSelf() != show) tag->SetActive(show);
    }

  private:
    // Turns a sprite name into the number on the badge. The table is built from the catalogue on
    // the first call and kept for the whole run, so later changes to the catalogue do not reach
    // it. The returned reference points into static storage and stays valid after the call. An
    // unknown sprite gives the empty string, which hides the badge.
    static const std::string& LevelOf(const std::string& sprite) {
        static const std::map<std::string, std::string> levels = [] {
            std::map<std::string, std::string> table;
            for (const garage::CarTemplateData& car : garage::CarTemplates::Catalogue().cars) {
                // Catalogue levels count from 0, so a car of level 0 is shown as "1" and one of
                // level 11 as "12". The normal and the faded picture lead to the same number,
                // which keeps the badge unchanged when a car fades.
                table[car.icon] = std::to_string(car.level + 1);
                table[car.iconFade] = std::to_string(car.level + 1);
            }
            return table;
        }();
        static const std::string none;
        auto it = levels.find(sprite);
        return it == levels.end() ? none : it->second;
    }
};

// The track's slot icons: the lent car's own picture on a lit bay while a slot is taken, an empty bay
// otherwise, lit yellow while a dragged car could take it. Follows each slot's animator.
class SlotIconsLook : public Component {
  public:
    const char* TypeName() const override { return "SlotIconsLook"; }

    struct Slot {
        Ref<Image> bay;
        Ref<Image> car;
        Ref<Animator> animator;
    };
    // Filled by BuildRaceArea in the same order as the area's activeCarIcons. The index matters:
    // slot i shows the car at position i of LentCars.
    std::vector<Slot> slots;
    Ref<garage::ActionArea> track;

    // Reads the state and never changes it: the animator decides whether a slot is empty, full or
    // highlighted, the area says which cars are lent, and this method only turns the two into
    // sprites.
    void LateUpdate() override {
        garage::ActionArea* area = track.Get();
        if (!area || slots.empty()) return;
        const std::vector<garage::MergeableObject*> lent = area->LentCars();
        for (size_t i = 0; i < slots.size(); ++i) {
            Image* bay = slots[i].bay.Get();
            Animator* anim = slots[i].animator.Get();
            // Slot icons start inactive. An icon that is switched off, or whose animator is
            // disabled, has no state worth reading and keeps its last look.
            if (!bay || !anim || !anim->isActiveAndEnabled()) continue;
            // "Add" counts as full, so the car's picture is there while the slot is still in its
            // adding state and does not wait for "Full".
            const bool full = anim->IsInState("Full") || anim->IsInState("Add");
            bay->SetSprite(full ? sprites::SLOT_FULL : sprites::SLOT_EMPTY);
            bay->SetColor(anim->IsInState("Highlight") ? Color{1, 0.9f, 0.4f, 1} : Color::White());
            if (Image* picture = slots[i].car.Get()) {
                // The animator and the list of lent cars can disagree for a while. With three cars
                // lent and slot 3 still in "Full", index 3 is past the end of the list, so the car
                // is null and the picture is switched off, while the bay stays lit.
                const garage::MergeableObject* car = full && i < lent.size() ? lent[i] : nullptr;
                const std::string& sprite = car ? car->icon_full : NONE;
                if (picture->sprite() != sprite) picture->SetSprite(sprite);
                picture->SetEnabled(!sprite.empty());
            }
        }
    }

  private:
    // A named empty string, so that the reference in LateUpdate has an object to bind to when a
    // slot has no car.
    static inline const std::string NONE;
};

// A one-shot effect: the emission rate is 0 and a single burst of 12 particles at time 0 does all
// the work. With playOnAwake off nothing is seen until the owner plays it through the returned
// reference.
Ref<ParticleSystem> AddBurst(const std::string& name, Transform* parent) {
    auto* particles = Widget(name, parent)->gameObject()->AddComponent<ParticleSystem>();
    particles->playOnAwake = false;
    particles->loop = false;
    particles->duration = 0.5f;
    particles->emissionRate = 0;
    particles->bursts = {ParticleSystem::Burst{0, 12}};
    particles->startLifetime = 0.5f;
    particles->startSpeed = 200;
    particles->startSize = 12;
    particles->shapeAngle = 180;
    return Ref<ParticleSystem>(particles);
}

// Builds a coloured panel filling its parent, less the margin. It starts inactive, and the
// returned object is what the owner switches on and off to show the highlight.
GameObject* Marker(const std::string& name, Transform* parent, const Color& color, float margin) {
    RectTransform* rect = Stretched(name, parent, margin);
    AddImage(rect, color, false);
    rect->gameObject()->SetActive(false);
    return rect->gameObject();
}

// One board space; its layout places and shows it.
MergeSpace* BuildSpace(int index, Transform* board) {
    // The position and the size of 200 are placeholders. The layouts carry their own slot
    // positions and space size for these same objects.
    RectTransform* rect = Square("Space" + std::to_string(index), board, Vector2(0, 0), 200);
    AddSprite(rect, sprites::SPACE, true);
    rect->gameObject()->AddComponent<Animator>()->controller = SPACE_CONTROLLER;
    auto* space = rect->gameObject()->AddComponent<MergeSpace>();
    // Later siblings are drawn over earlier ones, so the order of creation is the drawing order:
    // the two highlights lie under the car's picture, and the level badge and the lent marker come
    // on top. Keep new children in the right place in this sequence.
    space->compatibleHighlightObj = Marker("Compatible", rect, palette::COMPATIBLE, 0);
    space->highlightObj = Marker("Highlight", rect, palette::HIGHLIGHT, 0);
    Image* icon = AddImage(Stretched("Icon", rect, 10), Color::White(), false);
    // The Image is disabled, not its object. The SpriteTint added to the same object below
    // therefore keeps running while the space is empty, and that is what lets it hide the level
    // badge.
    icon->SetEnabled(false);
    space->icon_foreground = icon;
    Image* merge = AddImage(Stretched("MergeIcon", rect, 10), Color::White(), false);
    merge->SetEnabled(false);
    space->icon_merge = merge;
    // The level badge in the top-left corner.
    RectTransform* badge = Widget("LevelBadge", rect);
    badge->SetAnchors(Vector2(0, 1), Vector2(0, 1));
    badge->SetSizeDelta(Vector2(64, 64));
    // Measured from the parent's top-left corner, where both anchors sit; y grows upwards, so the
    // negative value moves the badge down into the space.
    badge->SetAnchoredPosition(Vector2(34, -34));
    AddSprite(badge, sprites::LEVEL_BADGE);
    Text* label = AddLabel(Stretched("Label", badge), ui::type::CAPTION, palette::TEXT);
    badge->gameObject()->SetActive(false);
    // Reads the sprite from the icon and writes to the badge, so code that puts a car on the space
    // has to set only the icon; the number follows in the next LateUpdate.
    auto* tint = icon->gameObject()->AddComponent<SpriteTint>();
    tint->image = icon;
    tint->label = label;
    tint->badge = badge->gameObject();
    // No label or badge here: the merge picture gets its plain colours back but leaves the number
    // to the icon's own SpriteTint.
    merge->gameObject()->AddComponent<SpriteTint>()->image = merge;
    // The lent car's marker: a flag in the corner and the caption under it.
    RectTransform* recall = Stretched("Recall", rect);
    AddSprite(ui::Placed("Flag", recall, Vector2(1, 1), Vector2(-36, -36), Vector2(64, 64)), sprites::LENT);
    RectTransform* onTrack =
        ui::Placed("OnTrack", recall, Vector2(0.5f, 0), Vector2(0, 26), Vector2(180, 40));
    AddImage(onTrack, Color{0.18f, 0.5f, 0.88f, 0.9f});
    AddLabel(onTrack, ui::type::CAPTION, palette::TEXT)->SetText(Localizer::String(ON_TRACK_TEXT));
    // The flag and the caption share this parent, so one switch through recallHighlightObj shows
    // or hides them together.
    recall->gameObject()->SetActive(false);
    space->recallHighlightObj = recall->gameObject();
    space->crateSprite_random = sprites::CRATE_RANDOM;
    space->crateSprite_purchase = sprites::CRATE_PURCHASE;
    space->crateSprite_prize = sprites::CRATE_PRIZE;
    space->mergeParticles = AddBurst("MergeParticles", rect);
    space->openBoxParticles = AddBurst("OpenBoxParticles", rect);
    space->newSpotParticles = AddBurst("NewSpotParticles", rect);
    // Off until a layout counts it.
    rect->gameObject()->SetActive(false);
    return space;
}

// Creates one MergeLayout per table entry. The spaces, the trash can and the track area exist once
// and are shared by the layouts; a layout owns only its numbers and, where the table asks for it,
// its VIP tile. A change made to a shared object therefore shows in whichever layout is used next.
void BuildLayouts(const garage::MergeLayoutTable& table, const std::vector<MergeSpace*>& spaces,
                  Transform* board, RectTransform* trashCan, RectTransform* trackArea) {
    for (const garage::MergeLayoutDef& def : table.layouts) {
        RectTransform* rect = Stretched("Layout" + std::to_string(def.numSpaces), board);
        auto* layout = rect->gameObject()->AddComponent<garage::MergeLayout>();
        layout->numSpaces = def.numSpaces;
        // Takes spaces from the front of the common row: a layout with four slots gets Space0 to
        // Space3. The second bound stops the loop if the table lists more slots than there are
        // spaces.
        for (size_t i = 0; i < def.slots.size() && i < spaces.size(); ++i)
            layout->spaces.emplace_back(spaces[i]);
        layout->spacePositions = def.slots;
        layout->spaceSize = def.spaceSize;
        layout->trashCan = trashCan;
        layout->trashCanPosition = def.trashCanPosition;
        layout->trashCanSize = def.trashCanSize;
        layout->trackArea = trackArea;
        layout->trackAreaRect = def.trackArea;
        // The tile sits on the layout's last slot, so with four slots it takes the position at
        // index 3. The test for an empty list is needed because back() on an empty vector is
        // undefined.
        if (def.vip && !def.slots.empty()) {
            RectTransform* tile = Square("VIP", rect, def.slots.back(), def.spaceSize);
            AddSprite(tile, sprites::VIP, true);
            AddLabel(
                ui::Placed("Caption", tile, Vector2(0.5f, 0), Vector2(0, 44), Vector2(def.spaceSize, 48)),
                ui::type::LABEL, palette::ACCENT)
                ->SetText(Localizer::String(VIP_TEXT));
            tile->gameObject()->AddComponent<Button>();
            layout->vipSpace = tile->gameObject()->AddComponent<garage::MergeSpaceVIP>();
            tile->gameObject()->SetActive(false);
        }
        // Layouts are left inactive here, with their numbers already filled in. Choosing the one
        // that fits the current board size is not done in this function.
        rect->gameObject()->SetActive(false);
    }
}

// Loads the library from the assets only if one of three probed controllers is missing, so
// building the garage again does not read the data again. It has to run before the widgets are
// built, since their Animators refer to controllers by name.
void EnsureAnimationData() {
    auto library = AnimationLibrary::Default();
    if (library->FindController(SPACE_CONTROLLER) && library->FindController(TRASH_CONTROLLER) &&
        library->FindController(SLOT_ICON_CONTROLLER))
        return;
    AnimationLibrary::LoadDefault(GamePaths::AssetsDir());
}

// The track overlay's editor data; a missing or malformed file keeps these values, with a log line.
struct TrackUiData {
    // The initialisers are the built-in look. LoadTrackUi overwrites them field by field, so a
    // value absent from the file keeps the one given here.
    int slotIcons = 10;
    float slotIconSize = 54;
    float slotIconSpacing = 62;
    float cursorSize = 64;
    Color cursorColor{1.0f, 0.85f, 0.3f, 1};
    float trailTime = 0.45f;
    float trailWidth = 18;
    Color trailHead{1.0f, 0.95f, 0.6f, 1};
    // The alpha of 0 makes the trail fade out completely towards its end, in addition to
    // narrowing.
    Color trailTail{1.0f, 0.6f, 0.1f, 0};
    int sparkles = 14;
};

// Four numbers 0..1 (r, g, b, a); a missing or malformed field keeps the fallback with a warning.
Color ColorOr(const engine::JsonEntry& e, const char* field, const Color& fallback) {
    // An absent field is normal and returns the fallback silently; the warning below is for a
    // field that is present but malformed.
    if (!e.Has(field)) return fallback;
    const engine::Json& value = e.value()[field];
    // Once ok is false the loop stops, so a value that is not an array of four is never indexed.
    // [1, 0.85, 0.3] fails because it has three numbers, and [255, 0, 0, 1] fails at its first
    // number, as channels run from 0 to 1. One bad channel rejects the whole colour.
    bool ok = value.is_array() && value.size() == 4;
    for (size_t i = 0; ok && i < 4; ++i)
        ok = value[i].is_number() && value[i].get<double>() >= 0 && value[i].get<double>() <= 1;
    if (!ok) {
        e.Warning(
            fmt::format("'{}' must be four numbers 0..1 (r, g, b, a); using the built-in colour", field));
        return fallback;
    }
    return Color{value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value[3].get<float>()};
}

// Works in two stages. A file that cannot be read or is not an object gives up at once and returns
// the defaults; after that, each field is read on its own, with the built-in value as its
// fallback.
TrackUiData LoadTrackUi() {
    TrackUiData data;
    const auto file = GamePaths::AssetsDir() / TRACK_UI_FILE;
    engine::LoadReport report{file.string()};
    // When reading fails, an empty value takes the place of the document so that the root entry
    // can still be made; the error itself is already in the report.
    const engine::Json json = engine::ReadJsonFile(file.string(), report).value_or(engine::Json());
    const engine::JsonEntry root = engine::RootEntry(json, report);
    // Checked only when reading succeeded, so that an unreadable file is not also reported as not
    // being an object.
    if (report.ok() && !root.IsObject()) root.Error("is not a JSON object");
    if (!report.ok()) {
        // Extends the last recorded error instead of adding one, so the log line names both the
        // problem and its consequence. It relies on a report that is not ok holding at least one
        // error.
        report.errors.back() += "; the track overlay takes its built-in look";
        report.Log();
        return data;
    }
    // Reads a number with the field's current value as fallback and converts it to the field's own
    // type. The reference has to be stripped because out is a reference, so decltype gives int& or
    // float&. For an int field the cast drops any fraction: 10.7 would become 10.
    auto number = [](const engine::JsonEntry& e, const char* field, auto& out, engine::Range range) {
        out = static_cast<std::remove_reference_t<decltype(out)>>(e.NumberOr(field, out, range));
    };
    // The keys are listed here as well as in the reads below; a new setting has to be added in
    // both places.
    root.OnlyKeys({"slotIcons", "slotIconSize", "slotIconSpacing", "cursor"});
    number(root, "slotIcons", data.slotIcons, engine::Range::Between(0, 32));
    number(root, "slotIconSize", data.slotIconSize, engine::Range::Above0());
    number(root, "slotIconSpacing", data.slotIconSpacing, engine::Range::AtLeast(0));
    // Without a "cursor" object this whole block is skipped and the cursor and its trail keep
    // their built-in look.
    if (const auto cursor = root.OptionalObject("cursor")) {
        const engine::JsonEntry& c = *cursor;
        c.OnlyKeys({"size", "color", "trailTime", "trailWidth", "trailHead", "trailTail", "sparkles"});
        number(c, "size", data.cursorSize, engine::Range::Above0());
        data.cursorColor = ColorOr(c, "color", data.cursorColor);
        number(c, "trailTime", data.trailTime, engine::Range::AtLeast(0));
        number(c, "trailWidth", data.trailWidth, engine::Range::AtLeast(0));
        data.trailHead = ColorOr(c, "trailHead", data.trailHead);
        data.trailTail = ColorOr(c, "trailTail", data.trailTail);
        number(c, "sparkles", data.sparkles, engine::Range::Between(0, 200));
    }
    // The report was still ok above, so this call is for what the field reads have added since,
    // such as the warnings from ColorOr.
    report.Log();
    return data;
}

// The slot cursor: a small dot with a trail and a sparkle burst.
Prefab CursorPrefab(const TrackUiData& ui) {
    // The settings are captured by value because the prefab keeps this function and can run it
    // after BuildRaceArea has returned, when its local TrackUiData no longer exists.
    return MakePrefab("TrackCursor", [ui](Transform* parent) {
        RectTransform* rect = Square("TrackCursor", parent, Vector2(0, 0), ui.cursorSize);
        AddImage(rect, ui.cursorColor, false)->SetSprite(sprites::TRACK_CURSOR);
        auto* trail = rect->gameObject()->AddComponent<TrailRenderer>();
        trail->time = ui.trailTime;
        trail->startWidth = ui.trailWidth;
        // From the configured start width the trail narrows to a point at its end.
        trail->endWidth = 0;
        trail->minVertexDistance = 2;
        trail->colorGradient = Gradient::Between(ui.trailHead, ui.trailTail);
        auto* sparkles = Widget("Sparkles", rect)->gameObject()->AddComponent<ParticleSystem>();
        sparkles->playOnAwake = false;
        sparkles->loop = false;
        sparkles->duration = 0.3f;
        sparkles->emissionRate = 0;
        // With no steady emission the count set in the file is the whole effect; a value of 0
        // gives a cursor without sparkles.
        sparkles->bursts = {ParticleSystem::Burst{0, ui.sparkles}};
        sparkles->startLifetime = 0.6f;
        sparkles->startSpeed = 160;
        sparkles->startSize = 8;
        sparkles->shapeAngle = 180;
        rect->gameObject()->AddComponent<garage::ActiveCarCursor>();
        return rect->gameObject();
    });
}

// Both anchors get the same point, so the label keeps its fixed 320 by 60 size when the parent is
// resized, and the offset is measured from that point. It need not be at the top: Earnings passes
// the top-left corner (0, 1), ActiveCars the bottom-left (0, 0).
Text* TopLabel(const std::string& name, Transform* parent, Vector2 anchor, Vector2 offset, int fontSize) {
    RectTransform* rect = Widget(name, parent);
    rect->SetAnchors(anchor, anchor);
    rect->SetSizeDelta(Vector2(320, 60));
    rect->SetAnchoredPosition(offset);
    return AddLabel(rect, fontSize);
}

// The paint of an earning track's road: two lanes, kerbs along the stretch the garage shows, the
// checkered lap line.
RoadMarkings EarningRoad(const garage::TrackData& data) {
    // The widths and dash lengths are fractions of the road's width, so the markings keep their
    // proportions on wider and narrower tracks. A road 10 wide gets kerbs 1 wide, lane dashes of
    // 4.5 and gaps of 4.5.
    RoadMarkings road;
    const float w = data.roadWidth;
    road.lanes = 2;
    road.edgeWidth = w * 0.035f;
    road.lineWidth = w * 0.03f;
    road.dashLength = w * 0.45f;
    road.gapLength = w * 0.45f;
    road.kerbWidth = w * 0.1f;
    road.kerbs = {{data.dioramaEnterArcLength, data.dioramaExitArcLength}};
    // The track is a closed lap, so the shown stretch can run across the point where arc length
    // starts again at 0. On a lap of 100 with entry at 80 and exit at 20, the single range 80 to
    // 20 would run backwards; it becomes 80 to 100 and 0 to 20.
    if (data.dioramaExitArcLength < data.dioramaEnterArcLength)
        road.kerbs = {{data.dioramaEnterArcLength, data.TotalArcLength()}, {0, data.dioramaExitArcLength}};
    road.marks = {{data.lapLineArcLength, w * 0.25f, true}};
    return road;
}

// The roads in the world, each with its diorama and its scenery; returns their parent.
Transform* BuildTracks(Transform* root) {
    // Builds the roads of all tracks up front as children of one object. RaceArea receives that
    // parent as its trackParent and reaches the tracks through it.
    Transform* parent = GameObject::Create("Track", root)->transform();
    LoadReport sceneryReport;
    const SceneryTable scenery =
        SceneryTable::Load(GamePaths::AssetsDir() / SceneryTable::FILE_NAME, sceneryReport);
    // Problems in the scenery file are logged and do not stop the garage: the roads are built with
    // whatever the table holds.
    sceneryReport.Log();
    for (const garage::TrackData& data : garage::TrackLibrary::Tracks()) {
        garage::RaceTrack* track = garage::RaceTrack::Create(data, parent);
        // Named after the index in the data, not after the position in this loop, so the name
        // still matches if the library lists the tracks in another order.
        track->gameObject()->SetName("Track" + std::to_string(data.index));
        // The road the cars drive on, drawn along the baked centre line.
        auto* road = GameObject::Create("Road", track->transform())->AddComponent<MeshRenderer>();
        road->shape = "ribbon";
        road->points = data.forward.points;
        road->size = Vector3(data.roadWidth, 0.1f, 1);
        road->SetColor(palette::ASPHALT);
        road->road = EarningRoad(data);
        BuildScenery(data, scenery.ForTrack(data.index), track->transform());
        GameObject* dioramaObject = GameObject::Create("Diorama", track->transform());
        auto* diorama = dioramaObject->AddComponent<garage::Diorama>();
        Transform* line = GameObject::Create("FinishLine", dioramaObject->transform())->transform();
        // A local pose: the Diorama is created without an offset, so the data's coordinates are in
        // effect relative to the track.
        line->SetLocalPosition(data.finishLine.position);
        line->SetLocalRotation(data.finishLine.rotation);
        diorama->finishLine = line;
        for (size_t i = 0; i < data.cameraAngles.size(); ++i) {
            const garage::TrackCameraAngle& angle = data.cameraAngles[i];
            // Unnamed placements are called by their position in the list, Angle0, Angle1 and so
            // on. They are appended in the data's order, so index i in the diorama is index i in
            // the track's data.
            Transform* t = GameObject::Create(angle.name.empty() ? "Angle" + std::to_string(i) : angle.name,
                                              dioramaObject->transform())
                               ->transform();
            t->SetLocalPosition(angle.pose.position);
            t->SetLocalRotation(angle.pose.rotation);
            diorama->cameraAngles.emplace_back(t);
        }
        // Each track is finished first and then switched off, so no road shows until one of them
        // is activated.
        track->gameObject()->SetActive(false);
    }
    return parent;
}

// The track's overlay on its drop area and the track itself.
void BuildRaceArea(RectTransform* trackArea, Transform* trackParent) {
    // Adds the RaceArea to the drop area and fills in its references as the widgets are made. The
    // pointers stored in the area are how it finds its widgets, so a new read-out needs both a
    // widget and an assignment here.
    const TrackUiData ui = LoadTrackUi();
    auto* area = trackArea->gameObject()->AddComponent<garage::RaceArea>();
    area->trackParent = trackParent;
    area->earningsPerSecondText = TopLabel("Earnings", trackArea, Vector2(0, 1), Vector2(180, -40), 40);
    area->activeCarsText = TopLabel("ActiveCars", trackArea, Vector2(0, 0), Vector2(180, 40), 40);
    // One variable serves three badges. AddBadge takes it by reference and puts the new badge's
    // text in it, so it must be copied to its field before the next AddBadge call overwrites it.
    Text* label = nullptr;
    area->speedMultiplierObj = ui::AddBadge("SpeedBadge", trackArea, Vector2(1, 1), Vector2(-70, -40),
                                            Vector2(120, 52), palette::SPEED, label);
    area->speedMultiplierText = label;
    area->earningsMultiplierObj = ui::AddBadge("EarningsBadge", trackArea, Vector2(1, 1), Vector2(-200, -40),
                                               Vector2(120, 52), palette::EARNINGS, label);
    area->earningsMultiplierText = label;
    GameObject* x5 = ui::AddBadge("X5Badge", trackArea, Vector2(1, 1), Vector2(-330, -40), Vector2(120, 52),
                                  palette::X5, label);
    area->x5MultiplierObj = x5;
    area->x5MultiplierText = label;
    // The timer is a child of the badge, so it appears and disappears with it and needs no switch
    // of its own.
    RectTransform* timer = Widget("Timer", x5->transform());
    timer->SetAnchors(Vector2(0.5f, 0), Vector2(0.5f, 0));
    timer->SetSizeDelta(Vector2(160, 40));
    timer->SetAnchoredPosition(Vector2(0, -24));
    area->x5MultiplierTimerText = AddLabel(timer, ui::type::CAPTION);

    RectTransform* slots = Widget("Slots", trackArea);
    slots->SetAnchors(Vector2(1, 0), Vector2(1, 0));
    // The container has no size; it is just a point near the drop area's bottom-right corner from
    // which the icons are placed.
    slots->SetSizeDelta(Vector2(0, 0));
    slots->SetAnchoredPosition(Vector2(-40, 40));
    auto* slotLooks = slots->gameObject()->AddComponent<SlotIconsLook>();
    slotLooks->track = Ref<garage::ActionArea>(area);
    // The row grows to the left. With the built-in spacing of 62, Slot0 is at 0, Slot1 at -62 and
    // Slot9 at -558; icons 54 wide leave a gap of 8. With a count of 0 nothing is built, and
    // SlotIconsLook returns early on its empty list.
    for (int i = 0; i < ui.slotIcons; ++i) {
        RectTransform* icon =
            Square("Slot" + std::to_string(i), slots, Vector2(-ui.slotIconSpacing * static_cast<float>(i), 0),
                   ui.slotIconSize);
        Image* picture = AddSprite(icon, sprites::SLOT_EMPTY);
        Image* car = AddImage(Stretched("Car", icon, 2), Color::White());
        car->SetEnabled(false);
        auto* slotAnimator = icon->gameObject()->AddComponent<Animator>();
        slotAnimator->controller = SLOT_ICON_CONTROLLER;
        // Pushed in the same pass as the entry in activeCarIcons below, which keeps the two lists
        // index for index in step.
        slotLooks->slots.push_back({Ref<Image>(picture), Ref<Image>(car), Ref<Animator>(slotAnimator)});
        icon->gameObject()->SetActive(false);
        area->activeCarIcons.emplace_back(icon->gameObject());
    }
    area->carAdded = trackArea->gameObject()->AddComponent<Animator>();
    area->carAdded->controller = CAR_ADDED_CONTROLLER;

    RectTransform* cursorTemplate = Square("CursorTemplate", trackArea, Vector2(0, 0), ui.cursorSize);
    // The template is kept in the hierarchy but never shown by this code; the visible cursor comes
    // from the prefab assigned below, which uses the same size setting.
    cursorTemplate->gameObject()->SetActive(false);
    area->cursorTemplate = cursorTemplate->gameObject();
    area->_proto_cursor = CursorPrefab(ui);

    RectTransform* list = Widget("CarList", trackArea);
    list->SetAnchors(Vector2(0, 0.5f), Vector2(0, 0.5f));
    list->SetSizeDelta(Vector2(300, 300));
    list->SetAnchoredPosition(Vector2(170, 0));
    area->carListParent = list;

    RectTransform* challenge = Widget("ChallengeButton", trackArea);
    challenge->SetAnchors(Vector2(0.5f, 1), Vector2(0.5f, 1));
    challenge->SetSizeDelta(Vector2(220, 80));
    challenge->SetAnchoredPosition(Vector2(0, -50));
    AddImage(challenge, Color::White(), true)->SetSprite("challenge_off");
    // The button starts in its off state: the "challenge_off" picture, which is also the Type_2
    // item below, and no reaction to presses. Picture and interactability are set separately, so
    // code that turns the button on has to change both.
    challenge->gameObject()->AddComponent<Button>()->SetInteractable(false);
    auto* images = challenge->gameObject()->AddComponent<ImageChangeComponent>();
    images->imageItems = {ImageItem{ImageType::Type_1, "challenge_on"},
                          ImageItem{ImageType::Type_2, "challenge_off"}};
    AddLabel(ui::Placed("Label", challenge, Vector2(0.5f, 0.5f), Vector2(30, 0), Vector2(150, 70)),
             ui::type::LABEL);

    // The camera button flies the track camera to the next view of the current track.
    RectTransform* cameraButton = Square("CameraButton", trackArea, Vector2(0, 0), 96);
    // Square places the button relative to its default anchors, so the anchors are moved to the
    // top-right corner first and the offset from that corner is set afterwards.
    cameraButton->SetAnchors(Vector2(1, 1), Vector2(1, 1));
    cameraButton->SetAnchoredPosition(Vector2(-64, -64));
    AddSprite(cameraButton, ui::FindGarageButton("Camera")->sprite, true);
    ui::AddCaption(cameraButton, VIEW_TEXT);
    Ref<garage::RaceArea> areaRef(area);
    // The handler holds a Ref and tests it before use, so a press after the area has been
    // destroyed does nothing. A plain pointer captured here would dangle.
    cameraButton->gameObject()->AddComponent<Button>()->onClick.AddListener([areaRef] {
        if (areaRef) areaRef->CycleCameraAngle();
    });
    // BuildGarageScene reads this field back to hand the button to the menus, so it has to be set
    // before BuildGarageMenus is called.
    area->challengeBtn = challenge->gameObject();
}

} // namespace

void BuildGarageScene(const Scene&) {
    // Goes first, because the tracks, spaces and overlay built below contain Animators that name
    // their controllers.
    EnsureAnimationData();
    GameObject* root = GameObject::Create("Garage");

    GameObject* cameraObject = GameObject::Create("MainCamera", root->transform());
    cameraObject->SetTag(Camera::MAIN_CAMERA_TAG);
    cameraObject->transform()->SetPosition(Vector3(0, 6, -12));
    cameraObject->transform()->SetEulerAngles(Vector3(20, 0, 0));
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->clearFlags = Camera::ClearFlags::SOLID_COLOR;
    camera->backgroundColor = palette::GROUND; // the grass the roads lie on
    cameraObject->AddComponent<garage::TrackCamera>();
    Transform* trackParent = BuildTracks(root->transform());

    GameObject* shim = GameObject::Create("NewTrackShim", root->transform());
    shim->AddComponent<Animator>()->controller = NEW_TRACK_CONTROLLER;
    shim->AddComponent<garage::NewTrackShim>();

    auto* factory =
        GameObject::Create("CarFactory", root->transform())->AddComponent<garage::MergeableObjectFactory>();
    // The factory gets the catalogue's templates here, before the board and its MergeArea are
    // built.
    factory->mergeablePrefabs = garage::CarTemplates::Prefabs();

    GameObject::Create("EventSystem", root->transform())->AddComponent<ZeltStandaloneInputModule>();

    Canvas* canvas = Canvas::Create("Canvas", 0, RenderMode::SCREEN_SPACE_CAMERA);
    // The canvas is in camera mode, so it needs this camera, which is why the camera is created
    // before the canvas.
    canvas->SetWorldCamera(Ref<Camera>(camera));
    canvas->rectTransform()->SetParent(root->transform(), true);
    Transform* canvasRoot = canvas->transform();

    // The garage floor under the board; the world (roads on grass) shows above it.
    RectTransform* floor = ui::Placed("Floor", canvasRoot, Vector2(0.5f, 0), Vector2(0, FLOOR_TOP / 2),
                                      Vector2(Canvas::REFERENCE_WIDTH, FLOOR_TOP));
    // The first child of the canvas, so the track area, the board and the rest are drawn over it.
    // Its centre is at half of 1300, that is 650, which makes it reach from 0 to 1300.
    AddImage(floor, palette::FLOOR);

    // No position or size is set here; the layouts carry a rectangle for this area along with the
    // reference to it.
    RectTransform* trackArea = Widget("TrackArea", canvasRoot);
    AddImage(trackArea, palette::TRACK_TINT, true);
    BuildRaceArea(trackArea, trackParent);
    BuildXPBadge(trackArea);
    // What the area is for, at its bottom edge.
    RectTransform* hint =
        ui::Placed("DropHint", trackArea, Vector2(0.5f, 0), Vector2(80, 36), Vector2(440, 56));
    AddImage(hint, Color{0.05f, 0.06f, 0.08f, 0.6f});
    AddSprite(ui::Placed("Icon", hint, Vector2(0, 0.5f), Vector2(32, 0), Vector2(44, 44)),
              sprites::TRACK_DROP);
    AddLabel(ui::Placed("Label", hint, Vector2(0.5f, 0.5f), Vector2(22, 0), Vector2(390, 56)),
             ui::type::CAPTION)
        ->SetText(Localizer::String(DROP_HINT_TEXT));

    // Created after the track area, so the board and its spaces are drawn over it where they
    // overlap.
    RectTransform* board = Stretched("Board", canvasRoot);
    const garage::MergeLayoutTable table =
        garage::MergeLayoutTable::Load(GamePaths::AssetsDir() / garage::MergeLayoutTable::FILE_NAME);
    std::vector<MergeSpace*> spaces;
    // Makes as many spaces as the table's MaxSlots asks for, once. Changing the board size later
    // reuses these objects and creates no new ones.
    for (int i = 0; i < table.MaxSlots(); ++i)
        spaces.push_back(BuildSpace(i, board));

    // A starting place only: each layout brings its own position and size for the trash can.
    RectTransform* trash = Square("TrashCan", board, Vector2(950, 200), 160);
    AddSprite(trash, sprites::TRASH, true);
    ui::AddCaption(trash, SELL_TEXT, ui::type::LABEL);
    trash->gameObject()->AddComponent<Animator>()->controller = TRASH_CONTROLLER;
    auto* trashCan = trash->gameObject()->AddComponent<garage::TrashCan>();
    trashCan->highlightObj = Marker("Highlight", trash, palette::HIGHLIGHT, 0);
    trashCan->trashParticles = AddBurst("TrashParticles", trash);

    // Needs the spaces, the trash can and the track area to exist already, since the layouts store
    // references to them.
    BuildLayouts(table, spaces, board, trash, trackArea);

    // The drag icon, drawn above everything else on the canvas.
    RectTransform* cursorRect = Square("Cursor", canvasRoot, Vector2(540, 960), 200);
    Image* cursor = AddImage(cursorRect, Color::White(), false);
    // The component sits on the cursor's own object, so it does not run while the cursor is hidden
    // and starts working when a drag shows it.
    cursorRect->gameObject()->AddComponent<SpriteTint>()->image = cursor;
    cursorRect->gameObject()->SetActive(false);

    // Added to the board once the spaces and layouts are in place beneath it, and given the cursor
    // image it uses for dragging.
    auto* mergeArea = board->gameObject()->AddComponent<garage::MergeArea>();
    mergeArea->cursor = cursor;

    BuildCarShop(canvasRoot);
    // The challenge button is read back from the RaceArea, so BuildRaceArea must have run before
    // this. The menus hang under the root, while the canvas is passed separately for the race
    // button.
    BuildGarageMenus(root->transform(), canvasRoot,
                     trackArea->gameObject()->GetComponent<garage::RaceArea>()->challengeBtn.Get());
    BuildOnboarding(root->transform());
    // Its canvas also hangs under the garage's root, like the other objects built here, so the
    // whole scene can be found beneath one object.
    BuildGuidanceOverlay(root->transform());
}

} // namespace pitlane::game
