// The garage board's stored formats ("mergeAreaState", "queuedObjects") and the owed-car queue's list
// operations: pure functions over texts and records, used without a runtime.

#include "engine/data/JsonReader.h"
#include "game/garage/MergeArea.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::garage {

namespace {

// The clamp comes before the cast, so a stored 3000000000 becomes 2147483647 instead of wrapping
// to a negative level.
int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A whole number under `field` of an object entry, else nullopt. Damaged fields are expected in old or
// broken saves and are read as missing: the report goes nowhere.
std::optional<int> WholeNumber(const engine::JsonEntry& entry, std::string_view field) {
    // Has must come first, because at() throws on a missing key. The type test then turns away
    // strings and fractions, and also 3.0, which JSON holds as a floating-point number.
    if (!entry.Has(field) || !entry.value().at(std::string(field)).is_number_integer()) return std::nullopt;
    if (auto v = entry.Integer(field)) return ClampToInt(*v);
    return std::nullopt;
}

} // namespace

// ---- "mergeAreaState" ----

std::string MergeArea::Serializer::ToJson() const {
    // Unset states are written as an empty array, which FromJson accepts as a board with no
    // entries.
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
    engine::LoadReport report;
    const std::optional<engine::Json> root = engine::ParseJsonText(text, report);
    if (!root) {
        // The parse report stays local; only its first error reaches the caller.
        error = report.errors.empty() ? std::string("not valid JSON") : report.errors.front();
        return false;
    }
    const engine::JsonEntry board = engine::RootEntry(*root, report);
    if (!board.IsObject() || !board.Has("spaceStates") || !root->at("spaceStates").is_array()) {
        error = "no \"spaceStates\" array";
        return false;
    }
    // Entries are collected aside and moved into out at the end, so a failed read leaves out as it
    // was.
    std::vector<MergeSpace::State> states;
    for (const engine::JsonEntry& entry : board.List("spaceStates")->Items("space", true)) {
        // An entry that is not an object still adds a default state. Skipping it would shift every
        // later entry to the wrong space.
        MergeSpace::State state;
        if (entry.IsObject()) {
            if (auto lvl = WholeNumber(entry, "lvl")) state.lvl = *lvl;
            if (entry.Has("recall") && entry.value().at("recall").is_boolean())
                state.recall = *entry.Bool("recall");
            // The number is cast unchecked and may lie outside the enum, so ClampEntries has to
            // run before the state is used.
            if (auto crate = WholeNumber(entry, "crateState"))
                state.crateState = static_cast<E_MERGESPACECRATESTATE>(*crate);
        }
        states.push_back(state);
    }
    out.spaceStates = std::move(states);
    return true;
}

std::vector<std::string> MergeArea::Serializer::ClampEntries(std::vector<MergeSpace::State>& entries,
                                                             int top) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < entries.size(); ++i) {
        MergeSpace::State& e = entries[i];
        // With top 30, a level of 45 becomes 30 and -7 becomes -1, while -1 stays as an empty
        // space. A negative top switches off the upper limit only.
        if (e.lvl < -1 || (top >= 0 && e.lvl > top)) {
            const int clamped = e.lvl < -1 ? -1 : top;
            lines.push_back(fmt::format("saved board entry {} has level {}; taken as {}", i, e.lvl, clamped));
            e.lvl = clamped;
        }
        E_MERGESPACECRATESTATE state;
        // The converted value is not used; the call only tests whether the number belongs to the
        // enum.
        if (!CrateStateFromInt(static_cast<int>(e.crateState), state)) {
            lines.push_back(fmt::format("saved board entry {} has crate state {}; taken as NORMAL", i,
                                        static_cast<int>(e.crateState)));
            e.crateState = E_MERGESPACECRATESTATE::NORMAL;
        }
    }
    return lines;
}

void MergeArea::Serializer::OrderForSpaces(std::vector<MergeSpace::State>& entries, size_t spaceCount) {
    // While the entries fit, their order is left alone, since an entry's position says which space
    // it belongs to.
    if (entries.size() <= spaceCount) return;
    // For two spaces, levels -1, 5 and 2 become 5, 2 and -1, so the entry left over is the empty
    // one. Nothing is cut off here; the caller gets the whole list.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MergeSpace::State& a, const MergeSpace::State& b) { return a.lvl > b.lvl; });
}

int MergeArea::Serializer::HighestLevel(const std::vector<MergeSpace::State>& entries) {
    // Empty entries carry -1 themselves, so a board of empty spaces gives the same result as no
    // entries.
    int highest = -1;
    for (const MergeSpace::State& e : entries)
        highest = std::max(highest, e.lvl);
    return highest;
}

// ---- "queuedObjects" ----

std::string MergeArea::MergeableObjectQueue::ToJson(const std::vector<QueuedObject>& objects) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The list is written front to back, which keeps the oldest car first after a reload.
    for (const QueuedObject& q : objects)
        list.push_back(nlohmann::ordered_json{{"level", q.level}, {"state", static_cast<int>(q.state)}});
    nlohmann::ordered_json root;
    root["queuedObjects"] = std::move(list);
    return root.dump();
}

std::vector<MergeArea::MergeableObjectQueue::QueuedObject>
MergeArea::MergeableObjectQueue::Parse(std::string_view text, int top, std::vector<std::string>& warnings) {
    engine::LoadReport report;
    const std::optional<engine::Json> root = engine::ParseJsonText(text, report);
    if (!root) {
        // An unreadable text costs the whole queue, while a bad record further down costs only
        // itself.
        warnings.push_back(fmt::format("is not valid JSON ({}); no car is owed",
                                       report.errors.empty() ? std::string() : report.errors.front()));
        return {};
    }
    const engine::JsonEntry queue = engine::RootEntry(*root, report);
    if (!queue.IsObject() || !queue.Has("queuedObjects") || !root->at("queuedObjects").is_array()) {
        warnings.push_back("has no \"queuedObjects\" array; no car is owed");
        return {};
    }
    std::vector<QueuedObject> objects;
    size_t i = 0;
    for (const engine::JsonEntry& entry : queue.List("queuedObjects")->Items("owed car", true)) {
        // The index advances for left-out records too, so that a warning names the position in the
        // stored text.
        const size_t index = i++;
        // Unlike a board entry, a record without a level can be dropped, because the queue has no
        // spaces to stay in step with.
        const std::optional<int> level = entry.IsObject() ? WholeNumber(entry, "level") : std::nullopt;
        if (!level) {
            warnings.push_back(fmt::format("entry {} is not an owed car; left out", index));
            continue;
        }
        QueuedObject q;
        q.level = *level;
        // The lower limit is 0 and not -1, since an owed car cannot be an empty space: with top
        // 30, -3 becomes 0 and 45 becomes 30.
        if (q.level < 0 || (top >= 0 && q.level > top)) {
            const int clamped = q.level < 0 ? 0 : top;
            warnings.push_back(fmt::format("entry {} has level {}; taken as {}", index, q.level, clamped));
            q.level = clamped;
        }
        // A missing or malformed state is read as 0 and then passes through the same check as a
        // stored one.
        const int stateValue = WholeNumber(entry, "state").value_or(0);
        if (!CrateStateFromInt(stateValue, q.state)) {
            warnings.push_back(
                fmt::format("entry {} has crate state {}; taken as NORMAL", index, stateValue));
            q.state = E_MERGESPACECRATESTATE::NORMAL;
        }
        objects.push_back(q);
    }
    return objects;
}

void MergeArea::MergeableObjectQueue::Push(std::vector<QueuedObject>& list, QueuedObject obj) {
    list.push_back(obj);
}

bool MergeArea::MergeableObjectQueue::Pop(std::vector<QueuedObject>& list, QueuedObject& obj) {
    if (list.empty()) {
        // Resets the caller's object, so that a car from an earlier call is not left in it when
        // the queue is empty.
        obj = QueuedObject{};
        return false;
    }
    // The copy is taken before the erase, which destroys the front element and moves the rest up
    // by one.
    obj = list.front();
    list.erase(list.begin());
    return true;
}

} // namespace pitlane::garage
