/*
 * Reads car records from JSON and turns each into a prefab that builds a car from boxes and a set
 * of cylinders, with trail and dust effects attached. CarCatalogue::Read passes the JSON through
 * ReadCatalogue to ReadRecord; BuildPrefabs then gives each record to MakePrefab, whose builder
 * calls BuildCar. Records are kept as an unbroken run from level 0, so index and level agree in
 * both the catalogue and the prefab list. Catalogue, Prefabs and DustPrefab fill file-level caches
 * on first use, and the registered reset empties them.
 */
#include "game/garage/CarTemplates.h"

#include "engine/data/JsonReader.h"
#include "engine/platform/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/core/GamePaths.h"
#include "game/track/Car.h"
#include "game/track/TrailEffect.h"

#include <fmt/format.h>
#include <optional>

namespace pitlane::garage {

namespace {

// An empty optional means not loaded yet, which differs from a loaded catalogue that holds no
// cars.
std::optional<CarCatalogue> g_catalogue;
std::optional<std::vector<MergeablePrefab>> g_prefabs;
engine::Prefab g_dustPrefab;

const engine::Color TIRE_COLOR{0.08f, 0.08f, 0.09f, 1};
const engine::Color SPOILER_SHADE{0.55f, 0.55f, 0.6f, 1};
const engine::Color DUST_COLOR{0.62f, 0.6f, 0.56f, 0.55f};
const engine::Color SPARK_COLOR{1, 0.93f, 0.7f, 1};
// How much white the default trail head mixes into the body colour.
constexpr float TRAIL_HEAD_LIGHTEN = 0.35f;
constexpr float MAX_TIRE_SIZE = 2.0f;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
std::optional<engine::Color> ParseHexColor(const std::string& text) {
    // The length check comes first, so text[0] and the digit pairs below are within the string.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    // Alpha starts at 1 and is overwritten only by a fourth pair, so the six-digit form is opaque.
    float channels[4] = {0, 0, 0, 1};
    // Each step takes the two digits after i, skipping the '#': i = 0, 2, 4 read red, green and
    // blue, and i = 6 reads alpha in the longer form. The pair "8F" gives 8 * 16 + 15 = 143,
    // stored as 143 / 255, about 0.56.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

// A list of `count` numbers in (0, max]; the error names the field and what it must hold.
std::optional<std::vector<float>> ReadSizes(const engine::JsonEntry& e, const char* field, size_t count,
                                            double max, const char* what) {
    // The lookup is on a const value and can't add a missing key, so callers must check Has(field)
    // first.
    const engine::Json& v = e.value()[field];
    bool ok = v.is_array() && v.size() == count;
    // The ok in the loop condition stops at the first bad number and keeps v[i] from being touched
    // when v is no array or has the wrong length.
    for (size_t i = 0; ok && i < count; ++i)
        ok = v[i].is_number() && v[i].get<double>() > 0 && v[i].get<double>() <= max;
    if (!ok) {
        e.Error(fmt::format("'{}' must be {}", field, what));
        return std::nullopt;
    }
    std::vector<float> sizes;
    for (const auto& n : v)
        sizes.push_back(n.get<float>());
    return sizes;
}

// A missing or non-text field returns without another message here; only text that fails to parse
// gets the colour error, which keeps ReadRecord to one line per fault.
std::optional<engine::Color> ReadColor(const engine::JsonEntry& e, const char* field) {
    const auto text = e.Text(field);
    if (!text) return std::nullopt;
    const auto color = ParseHexColor(*text);
    if (!color) e.Error(fmt::format("'{}' must be #RRGGBB or #RRGGBBAA (is '{}')", field, *text));
    return color;
}

// One record; nullopt at its first fault, which is the one line reported for it.
std::optional<CarTemplateData> ReadRecord(const engine::JsonEntry& e) {
    if (!e.ExpectObject()) return std::nullopt;
    CarTemplateData data;
    const auto level = e.Integer("level", engine::Range::Between(0, 1e6));
    if (!level) return std::nullopt;
    // The range check above caps the level at a million, so the cast to int can't overflow.
    data.level = static_cast<int>(*level);
    const auto name = e.Text("name");
    if (!name) return std::nullopt;
    data.nameKey = *name;
    const auto color = ReadColor(e, "color");
    if (!color) return std::nullopt;
    data.color = *color;
    const auto icon = e.Text("icon");
    if (!icon) return std::nullopt;
    data.icon = *icon;
    // The default name is derived from the icon: "car_a" gives "car_a_fade". An explicit
    // "iconFade" replaces it, but one that can't be read rejects the record instead of falling
    // back.
    data.iconFade = data.icon + "_fade";
    if (e.Has("iconFade")) {
        const auto fade = e.Text("iconFade");
        if (!fade) return std::nullopt;
        data.iconFade = *fade;
    }
    if (e.Has("box")) {
        const auto box = ReadSizes(e, "box", 3, 99.999, "three sizes above 0 and below 100");
        if (!box) return std::nullopt;
        data.boxSize = engine::Vector3((*box)[0], (*box)[1], (*box)[2]);
    }
    if (e.Has("tire")) {
        const auto tire =
            ReadSizes(e, "tire", 2, MAX_TIRE_SIZE, "a radius and a width above 0 and at most 2");
        if (!tire) return std::nullopt;
        data.tireRadius = (*tire)[0];
        data.tireWidth = (*tire)[1];
    }
    if (e.Has("trail")) {
        const engine::Json& trail = e.value()["trail"];
        // Both stay empty when the list has the wrong shape, so a bad shape and a bad colour share
        // the single error below.
        std::optional<engine::Color> head, tail;
        if (trail.is_array() && trail.size() == 2 && trail[0].is_string() && trail[1].is_string()) {
            head = ParseHexColor(trail[0].get<std::string>());
            tail = ParseHexColor(trail[1].get<std::string>());
        }
        if (!head || !tail) {
            e.Error("'trail' must be two colours (head, tail) as #RRGGBB or #RRGGBBAA");
            return std::nullopt;
        }
        data.trailHead = *head;
        data.trailTail = *tail;
    } else {
        // Without a "trail" the head is the body colour moved 35% towards white, so a channel of
        // 0.2 becomes 0.48, and the tail is the body colour faded out. Alpha is set after the mix
        // because the body colour may bring its own.
        data.trailHead = engine::Lerp(data.color, engine::Color::White(), TRAIL_HEAD_LIGHTEN).WithAlpha(1);
        data.trailTail = data.color.WithAlpha(0);
    }
    const auto spoiler = e.Bool("spoiler", false);
    if (!spoiler) return std::nullopt;
    data.spoiler = *spoiler;
    // Comes last and its outcome isn't tested, so an extra key doesn't cost the car its template.
    e.OnlyKeys({"level", "name", "color", "icon", "iconFade", "box", "tire", "trail", "spoiler"});
    return data;
}

// The records in order; the first bad one ends the list (later levels would break "record i is level i").
void ReadCatalogue(const engine::JsonEntry& root, CarCatalogue& catalogue) {
    if (!root.IsObject() || !root.Has("cars") || !root.value()["cars"].is_array()) {
        root.Error("no \"cars\" list; no car templates loaded");
        return;
    }
    const engine::JsonEntry list(root.value()["cars"], "", root.report());
    for (const engine::JsonEntry& item : list.Items("template", true)) {
        // The number of cars kept so far is the level this record must have. With levels 0, 1, 3
        // the third record meets i = 2, is refused, and the catalogue keeps the first two.
        const size_t i = catalogue.cars.size();
        auto record = ReadRecord(item);
        if (record && record->level != static_cast<int>(i)) {
            item.Error(fmt::format("has level {} (template i must have level i)", record->level));
            // Dropping the record sends a wrong level down the same path as an unreadable one. In
            // both cases an error has just been reported, which is what makes errors.back() below
            // the line to extend.
            record.reset();
        }
        if (!record) {
            std::string& line = root.report().errors.back();
            line += fmt::format("; templates from {} on are not used", i);
            return;
        }
        catalogue.cars.push_back(std::move(*record));
    }
    // Reached with no cars only if the list itself had no items, since a bad first record has
    // already returned with its own error.
    if (catalogue.cars.empty()) root.Error("the \"cars\" list is empty");
}

engine::GameObject* AddPart(const std::string& name, engine::Transform* parent,
                            const engine::Vector3& position) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    return go;
}

// The mesh is returned so that the caller can add what only some parts need, such as the label on
// the body.
engine::MeshRenderer* AddMesh(engine::GameObject* go, const std::string& shape, const engine::Vector3& size,
                              const engine::Color& color) {
    auto* mesh = go->AddComponent<engine::MeshRenderer>();
    mesh->shape = shape;
    mesh->size = size;
    mesh->SetColor(color);
    return mesh;
}

// A car of one record, with the effect templates its rig attaches.
engine::GameObject* BuildCar(const CarTemplateData& data, const engine::Prefab& trailPrefab,
                             const engine::Prefab& dustPrefab, engine::Transform* parent) {
    // Built afresh for each instance under the given parent; the two effect prefabs are only
    // stored on the Car here, not instantiated.
    engine::GameObject* root = engine::GameObject::Create(CarTemplates::PrefabName(data.level), parent);
    auto* car = root->AddComponent<Car>();
    car->level = data.level;
    car->icon_full = data.icon;
    car->icon_fade = data.iconFade;
    car->displayName = data.nameKey;
    car->trailColor = engine::Gradient::Between(data.trailHead, data.trailTail);
    car->speedBoostTrailPrefab = trailPrefab;
    car->dustPrefab = dustPrefab;

    // The full visual: the body is the first mesh under the car and sits on a chassis of its own (with
    // the spoiler beside it), so that only it rumbles; the tires and the exhaust point are the chassis'
    // siblings.
    const engine::Vector3 box = data.boxSize;
    const float radius = data.tireRadius;
    engine::GameObject* visual = AddPart("Visual", root->transform(), {0, 0, 0});
    car->visual_full = engine::Ref<engine::GameObject>(visual);
    // The chassis origin is the middle of the body, lifted so that the underside lies 0.1 below
    // the axles. With a tire radius of 0.3 and a body height of 1 it sits at 0.7, and the body
    // reaches from 0.2 to 1.2.
    engine::GameObject* chassis =
        AddPart("Chassis", visual->transform(), {0, radius + box.y * 0.5f - 0.1f, 0});
    engine::GameObject* body = AddPart("Body", chassis->transform(), {0, 0, 0});
    // The label counts from 1, so the level 0 car shows "1". This mesh must be added before those
    // of the spoiler and tires to stay the first one under the car.
    AddMesh(body, "box", box, data.color)->label = std::to_string(data.level + 1);
    if (data.spoiler) {
        const engine::Vector3 wing{box.x * 0.9f, 0.06f, 0.32f};
        // Relative to the chassis, so to the body's middle: the wing floats 0.13 above the roof
        // (0.16 less half its thickness of 0.06) and lies just inside the rear end.
        const engine::Vector3 at{0, box.y * 0.5f + 0.16f, -box.z * 0.5f + 0.25f};
        AddMesh(AddPart("Spoiler", chassis->transform(), at), "box", wing,
                engine::Lerp(data.color, SPOILER_SHADE, 0.5f).WithAlpha(1));
    }

    // Puts each tire's outer face flush with the body's side: a body 2 wide with tires 0.3 wide
    // gives 0.85, and 0.85 + 0.15 is 1.
    const float tireX = box.x * 0.5f - data.tireWidth * 0.5f;
    // Leaves 0.25 between the tire and the end of the body. A length of 4 and a radius of 0.3 put
    // the axles at 1.45 and -1.45.
    const float axleZ = box.z * 0.5f - radius - 0.25f;
    const engine::Vector3 tireSize{data.tireWidth, radius * 2, radius * 2};
    const struct {
        const char* name;
        float x;
        float z;
    } tires[] = {{"TireFrontLeft", -tireX, axleZ},
                 {"TireFrontRight", tireX, axleZ},
                 {"TireRearLeft", -tireX, -axleZ},
                 {"TireRearRight", tireX, -axleZ}};
    // Each tire's centre is one radius up, so it touches the ground at the visual's height 0.
    // Tires hang from the visual, not the chassis, hence positions measured from the ground.
    for (const auto& tire : tires)
        AddMesh(AddPart(tire.name, visual->transform(), {tire.x, radius, tire.z}), "cylinder", tireSize,
                TIRE_COLOR);
    engine::GameObject* exhaust =
        AddPart("Exhaust", visual->transform(), {box.x * 0.25f, radius, -box.z * 0.5f});
    car->exhaustTransforms = {engine::Ref<engine::Transform>(exhaust->transform())};
    return root;
}

} // namespace

// Initialising this constant registers the callback. The reset destroys the stored catalogue and
// prefab list, so references or Find pointers taken from them must not be kept across it. All
// three caches go together, so the next use rebuilds the prefabs from a newly loaded catalogue.
const bool CarTemplates::_resetRegistered = engine::RegisterProcessReset([] {
    g_catalogue.reset();
    g_prefabs.reset();
    g_dustPrefab.reset();
});

// Returns a pointer into this catalogue's own vector, valid only while that vector lives
// unchanged, or null for a level it doesn't have.
const CarTemplateData* CarCatalogue::Find(int carLevel) const {
    for (const CarTemplateData& car : cars)
        if (car.level == carLevel) return &car;
    return nullptr;
}

CarCatalogue CarCatalogue::Parse(std::string_view jsonText, std::string_view sourceName) {
    engine::LoadReport report{std::string(sourceName)};
    const auto json = engine::ParseJsonText(jsonText, report);
    return Read(json, report);
}

CarCatalogue CarCatalogue::Load(const std::filesystem::path& file) {
    engine::LoadReport report{file.string()};
    const auto json = engine::ReadJsonFile(file.string(), report);
    return Read(json, report);
}

CarCatalogue CarCatalogue::Read(const std::optional<engine::Json>& json, engine::LoadReport& report) {
    CarCatalogue catalogue;
    if (json)
        ReadCatalogue(engine::RootEntry(*json, report), catalogue);
    else
        report.errors.back() += "; no car templates loaded";
    report.Log();
    catalogue.errors = report.errors;
    catalogue.errors.insert(catalogue.errors.end(), report.warnings.begin(), report.warnings.end());
    return catalogue;
}

std::string CarTemplates::PrefabName(int carLevel) {
    // Pads to two digits and doesn't cut longer numbers: 3 gives "Car03", 12 gives "Car12", 100
    // gives "Car100".
    return fmt::format("Car{:02}", carLevel);
}

// The trail is made per record because its place and width follow the body's size, while the dust
// is one shared prefab. The builder captures copies of the record and both prefabs, so it still
// works after the catalogue it came from is gone.
engine::Prefab CarTemplates::MakePrefab(const CarTemplateData& data) {
    engine::Prefab trailPrefab = MakeSpeedBoostTrailPrefab(data);
    engine::Prefab dustPrefab = DustPrefab();
    return engine::MakePrefab(PrefabName(data.level),
                              [data, trailPrefab, dustPrefab](engine::Transform* parent) {
                                  return BuildCar(data, trailPrefab, dustPrefab, parent);
                              });
}

engine::Prefab CarTemplates::MakeSpeedBoostTrailPrefab(const CarTemplateData& data) {
    // Just behind the rear bumper (the rig moves the visual back by its z offset), at half body height.
    const engine::Vector3 pose{0, data.tireRadius + data.boxSize.y * 0.25f,
                               -data.boxSize.z * 0.5f + Car::visualZOffsetZ};
    const float width = data.boxSize.x * 0.6f;
    return engine::MakePrefab("SpeedBoostTrail", [pose, width](engine::Transform* parent) {
        engine::GameObject* root = AddPart("SpeedBoostTrail", parent, pose);
        root->AddComponent<TrailEffect>();
        auto* trail = AddPart("Trail", root->transform(), {0, 0, 0})->AddComponent<engine::TrailRenderer>();
        // The trail and the sparks both start switched off, so a new instance shows neither until
        // something turns them on; the dust prefab, in contrast, plays at once.
        trail->emitting = false;
        trail->time = 1;
        trail->startWidth = width;
        trail->endWidth = 0;
        trail->minVertexDistance = 0.05f;
        engine::GameObject* sparksObject = AddPart("Sparks", root->transform(), {0, 0, 0});
        // Turns the emitter half way round the vertical axis, so the sparks leave towards the
        // rear.
        sparksObject->transform()->SetLocalRotation(engine::Euler(0, 180, 0));
        auto* sparks = sparksObject->AddComponent<engine::ParticleSystem>();
        sparks->playOnAwake = false;
        sparks->emissionRate = 30;
        sparks->startLifetime = 0.35f;
        sparks->startSpeed = 2;
        sparks->startSize = 0.08f;
        sparks->startColor = SPARK_COLOR;
        sparks->shapeAngle = 20;
        // A fixed seed makes the random spread repeatable from run to run.
        sparks->SetRandomSeed(7);
        return root;
    });
}

const engine::Prefab& CarTemplates::DustPrefab() {
    // Nothing in this prefab depends on a car, so one is built on first use and then handed to
    // every template.
    if (!g_dustPrefab)
        g_dustPrefab = engine::MakePrefab("ExhaustDust", [](engine::Transform* parent) {
            engine::GameObject* root = AddPart("ExhaustDust", parent, {0, 0, 0});
            root->AddComponent<TrailEffect>();
            engine::GameObject* dustObject = AddPart("Dust", root->transform(), {0, 0, 0});
            dustObject->transform()->SetLocalRotation(engine::Euler(0, 180, 0)); // puffs go backwards
            auto* dust = dustObject->AddComponent<engine::ParticleSystem>();
            dust->playOnAwake = true;
            dust->emissionRate = 6;
            dust->startLifetime = 0.6f;
            dust->startSpeed = 0.6f;
            dust->startSize = 0.12f;
            dust->startColor = DUST_COLOR;
            dust->shapeAngle = 15;
            // At 6 puffs a second living 0.6 s, about 4 exist at once, so the cap of 16 leaves
            // ample room.
            dust->maxParticles = 16;
            dust->SetRandomSeed(3);
            return root;
        });
    return g_dustPrefab;
}

std::vector<MergeablePrefab> CarTemplates::BuildPrefabs(const CarCatalogue& catalogue) {
    std::vector<MergeablePrefab> prefabs;
    prefabs.reserve(catalogue.cars.size());
    // Follows the catalogue's order, so for a catalogue read by Read the prefab at index i belongs
    // to level i.
    for (const CarTemplateData& data : catalogue.cars)
        prefabs.push_back(MergeablePrefab{MakePrefab(data), data.level, data.icon, data.iconFade});
    return prefabs;
}

const CarCatalogue& CarTemplates::Catalogue() {
    // A failed load is stored too, as a catalogue with its error lines and whatever cars were read
    // before the fault, so the file isn't tried again until the reset.
    if (!g_catalogue)
        g_catalogue = CarCatalogue::Load(game::GamePaths::AssetsDir() / CarCatalogue::FILE_NAME);
    return *g_catalogue;
}

const std::vector<MergeablePrefab>& CarTemplates::Prefabs() {
    // Asking for prefabs loads the catalogue when needed, so callers needn't call Catalogue first.
    if (!g_prefabs) g_prefabs = BuildPrefabs(Catalogue());
    return *g_prefabs;
}

} // namespace pitlane::garage
