/*
 * Builds JSON snapshots of the live scene and answers where an object can be touched on screen.
 * The object tree is read from Runtime on each call, by recursion from the live objects that have
 * no parent. Named sections and screen points come instead from callbacks registered beforehand,
 * held in two static containers.
 */
#include "engine/core/Dump.h"

#include "engine/core/Runtime.h"

#include <map>
#include <vector>

namespace pitlane::engine {

namespace {
// A static inside a function is built on first use, so registering from another file's static
// initialiser finds the map ready.
std::map<std::string, DumpSection>& Sections() {
    static std::map<std::string, DumpSection> sections;
    return sections;
}
std::vector<ScreenPointResolver>& Resolvers() {
    static std::vector<ScreenPointResolver> resolvers;
    return resolvers;
}

nlohmann::ordered_json DumpObject(const GameObject* go) {
    nlohmann::ordered_json node;
    node["name"] = go->name();
    node["active"] = go->activeInHierarchy();
    nlohmann::ordered_json comps = nlohmann::ordered_json::array();
    for (const auto& c : go->components()) {
        if (!c->IsAlive()) continue;
        nlohmann::ordered_json entry;
        entry["type"] = c->TypeName();
        // Written only when false, so a missing key means enabled.
        if (!c->enabled()) entry["enabled"] = false;
        c->Describe(entry);
        comps.push_back(std::move(entry));
    }
    node["components"] = std::move(comps);
    // A leaf gets no "children" key, while an object whose children are all dead gets an empty
    // array.
    if (go->transform()->childCount() > 0) {
        nlohmann::ordered_json children = nlohmann::ordered_json::array();
        for (Transform* child : go->transform()->children())
            if (child->gameObject()->IsAlive()) children.push_back(DumpObject(child->gameObject()));
        node["children"] = std::move(children);
    }
    return node;
}
} // namespace

void RegisterDumpSection(const std::string& name, DumpSection section) {
    Sections()[name] = std::move(section);
}

nlohmann::ordered_json DumpObjectTree() {
    nlohmann::ordered_json roots = nlohmann::ordered_json::array();
    for (const auto& go : Runtime::Current().objects())
        if (go && go->IsAlive() && !go->transform()->parent()) roots.push_back(DumpObject(go.get()));
    return roots;
}

nlohmann::ordered_json DumpSections() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // The map iterates in name order, whatever order the sections were registered in.
    for (auto& [name, section] : Sections()) {
        nlohmann::ordered_json part;
        section(part);
        out[name] = std::move(part);
    }
    return out;
}

void AddScreenPointResolver(ScreenPointResolver resolver) {
    Resolvers().push_back(std::move(resolver));
}

std::optional<Vector2> ScreenPointOf(GameObject* go) {
    if (!go) return std::nullopt;
    for (auto& r : Resolvers())
        if (auto p = r(go)) return p;
    return std::nullopt;
}

} // namespace pitlane::engine
