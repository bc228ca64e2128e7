#include "game/garage/CarTemplates.h"

#include "engine/platform/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/core/GamePaths.h"
#include "game/track/Car.h"
#include "game/track/TrailEffect.h"

#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace pitlane::garage {

namespace {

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
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

// One record, or the reason it cannot be used.
std::optional<CarTemplateData> ParseRecord(const nlohmann::json& j, std::string& fault) {
    if (!j.is_object()) {
        fault = "is not an object";
        return std::nullopt;
    }
    CarTemplateData data;
    if (!j.contains("level") || !j["level"].is_number_integer()) {
        fault = "has no whole-number \"level\"";
        return std::nullopt;
    }
    data.level = j["level"].get<int>();
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        fault = "has no \"name\" text key";
        return std::nullopt;
    }
    data.nameKey = j["name"].get<std::string>();
    if (!j.contains("color") || !j["color"].is_string()) {
        fault = "has no \"color\"";
        return std::nullopt;
    }
    const auto color = ParseHexColor(j["color"].get<std::string>());
    if (!color) {
        fault = "has a \"color\" that is not #RRGGBB or #RRGGBBAA";
        return std::nullopt;
    }
    data.color = *color;
    if (!j.contains("icon") || !j["icon"].is_string() || j["icon"].get<std::string>().empty()) {
        fault = "has no \"icon\" sprite id";
        return std::nullopt;
    }
    data.icon = j["icon"].get<std::string>();
    if (j.contains("iconFade")) {
        if (!j["iconFade"].is_string() || j["iconFade"].get<std::string>().empty()) {
            fault = "has an \"iconFade\" that is not a sprite id";
            return std::nullopt;
        }
        data.iconFade = j["iconFade"].get<std::string>();
    } else {
        data.iconFade = data.icon + "_fade";
    }
    if (j.contains("box")) {
        const auto& box = j["box"];
        bool ok = box.is_array() && box.size() == 3;
        for (size_t i = 0; ok && i < 3; ++i)
            ok = box[i].is_number() && box[i].get<double>() > 0 && box[i].get<double>() < 100;
        if (!ok) {
            fault = "has a \"box\" that is not three sizes above 0";
            return std::nullopt;
        }
        data.boxSize = engine::Vector3(box[0].get<float>(), box[1].get<float>(), box[2].get<float>());
    }
    if (j.contains("tire")) {
        const auto& tire = j["tire"];
        bool ok = tire.is_array() && tire.size() == 2;
        for (size_t i = 0; ok && i < 2; ++i)
            ok = tire[i].is_number() && tire[i].get<double>() > 0 && tire[i].get<double>() <= MAX_TIRE_SIZE;
        if (!ok) {
            fault = "has a \"tire\" that is not a radius and a width above 0 and at most 2";
            return std::nullopt;
        }
        data.tireRadius = tire[0].get<float>();
        data.tireWidth = tire[1].get<float>();
    }
    if (j.contains("trail")) {
        const auto& trail = j["trail"];
        std::optional<engine::Color> head, tail;
        if (trail.is_array() && trail.size() == 2 && trail[0].is_string() && trail[1].is_string()) {
            head = ParseHexColor(trail[0].get<std::string>());
            tail = ParseHexColor(trail[1].get<std::string>());
        }
        if (!head || !tail) {
            fault = "has a \"trail\" that is not two colours (head, tail) as #RRGGBB or #RRGGBBAA";
            return std::nullopt;
        }
        data.trailHead = *head;
        data.trailTail = *tail;
    } else {
        data.trailHead = engine::Lerp(data.color, engine::Color::White(), TRAIL_HEAD_LIGHTEN).WithAlpha(1);
        data.trailTail = data.color.WithAlpha(0);
    }
    if (j.contains("spoiler")) {
        if (!j["spoiler"].is_boolean()) {
            fault = "has a \"spoiler\" that is not true or false";
            return std::nullopt;
        }
        data.spoiler = j["spoiler"].get<bool>();
    }
    return data;
}

engine::GameObject* AddPart(const std::string& name, engine::Transform* parent,
                            const engine::Vector3& position) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    return go;
}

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
    engine::GameObject* chassis =
        AddPart("Chassis", visual->transform(), {0, radius + box.y * 0.5f - 0.1f, 0});
    engine::GameObject* body = AddPart("Body", chassis->transform(), {0, 0, 0});
    AddMesh(body, "box", box, data.color)->label = std::to_string(data.level + 1);
    if (data.spoiler) {
        const engine::Vector3 wing{box.x * 0.9f, 0.06f, 0.32f};
        const engine::Vector3 at{0, box.y * 0.5f + 0.16f, -box.z * 0.5f + 0.25f};
        AddMesh(AddPart("Spoiler", chassis->transform(), at), "box", wing,
                engine::Lerp(data.color, SPOILER_SHADE, 0.5f).WithAlpha(1));
    }

    const float tireX = box.x * 0.5f - data.tireWidth * 0.5f;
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
    for (const auto& tire : tires)
        AddMesh(AddPart(tire.name, visual->transform(), {tire.x, radius, tire.z}), "cylinder", tireSize,
                TIRE_COLOR);
    engine::GameObject* exhaust =
        AddPart("Exhaust", visual->transform(), {box.x * 0.25f, radius, -box.z * 0.5f});
    car->exhaustTransforms = {engine::Ref<engine::Transform>(exhaust->transform())};
    return root;
}

} // namespace

const bool CarTemplates::_resetRegistered = engine::RegisterProcessReset([] {
    g_catalogue.reset();
    g_prefabs.reset();
    g_dustPrefab.reset();
});

const CarTemplateData* CarCatalogue::Find(int carLevel) const {
    for (const CarTemplateData& car : cars)
        if (car.level == carLevel) return &car;
    return nullptr;
}

CarCatalogue CarCatalogue::Parse(std::string_view jsonText, std::string_view sourceName) {
    CarCatalogue catalogue;
    auto fail = [&](std::string line) {
        line = fmt::format("{}: {}", sourceName, line);
        engine::LogSink::Error(line);
        catalogue.errors.push_back(std::move(line));
    };

    nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, false);
    if (root.is_discarded()) {
        fail("not valid JSON; no car templates loaded");
        return catalogue;
    }
    const nlohmann::json* list = nullptr;
    if (root.is_object() && root.contains("cars")) list = &root["cars"];
    if (!list || !list->is_array()) {
        fail("no \"cars\" list; no car templates loaded");
        return catalogue;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        std::string fault;
        auto record = ParseRecord((*list)[i], fault);
        if (record && record->level != static_cast<int>(i))
            fault = fmt::format("has level {} (template i must have level i)", record->level);
        if (!fault.empty()) {
            fail(fmt::format("template {} {}; templates from {} on are not used", i, fault, i));
            break;
        }
        catalogue.cars.push_back(std::move(*record));
    }
    if (catalogue.cars.empty() && catalogue.errors.empty()) fail("the \"cars\" list is empty");
    return catalogue;
}

CarCatalogue CarCatalogue::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        CarCatalogue catalogue;
        std::string line = fmt::format("{}: cannot be read; no car templates loaded", file.string());
        engine::LogSink::Error(line);
        catalogue.errors.push_back(std::move(line));
        return catalogue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

std::string CarTemplates::PrefabName(int carLevel) {
    return fmt::format("Car{:02}", carLevel);
}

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
        trail->emitting = false;
        trail->time = 1;
        trail->startWidth = width;
        trail->endWidth = 0;
        trail->minVertexDistance = 0.05f;
        engine::GameObject* sparksObject = AddPart("Sparks", root->transform(), {0, 0, 0});
        sparksObject->transform()->SetLocalRotation(engine::Euler(0, 180, 0));
        auto* sparks = sparksObject->AddComponent<engine::ParticleSystem>();
        sparks->playOnAwake = false;
        sparks->emissionRate = 30;
        sparks->startLifetime = 0.35f;
        sparks->startSpeed = 2;
        sparks->startSize = 0.08f;
        sparks->startColor = SPARK_COLOR;
        sparks->shapeAngle = 20;
        sparks->SetRandomSeed(7);
        return root;
    });
}

const engine::Prefab& CarTemplates::DustPrefab() {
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
            dust->maxParticles = 16;
            dust->SetRandomSeed(3);
            return root;
        });
    return g_dustPrefab;
}

std::vector<MergeablePrefab> CarTemplates::BuildPrefabs(const CarCatalogue& catalogue) {
    std::vector<MergeablePrefab> prefabs;
    prefabs.reserve(catalogue.cars.size());
    for (const CarTemplateData& data : catalogue.cars)
        prefabs.push_back(MergeablePrefab{MakePrefab(data), data.level, data.icon, data.iconFade});
    return prefabs;
}

const CarCatalogue& CarTemplates::Catalogue() {
    if (!g_catalogue)
        g_catalogue = CarCatalogue::Load(game::GamePaths::AssetsDir() / CarCatalogue::FILE_NAME);
    return *g_catalogue;
}

const std::vector<MergeablePrefab>& CarTemplates::Prefabs() {
    if (!g_prefabs) g_prefabs = BuildPrefabs(Catalogue());
    return *g_prefabs;
}

} // namespace pitlane::garage
