/*
 * Holds the typed values in a sorted map and tells callers of Set whether anything changed;
 * SqlitePrefsStore marks a key dirty only then. The type is not stored separately but derived from
 * the variant's index by TypeOf. Entries copies the table out in the map's byte-wise key order.
 */
#include "engine/store/PrefsMap.h"

#include <cstring>
#include <utility>

namespace pitlane::engine {

namespace {
// Floats compare by bits so that NaN equals itself and -0 differs from 0: a set of the same bits is no
// change.
bool SameValue(const PrefsValue& a, const PrefsValue& b) {
    // Int 1 over float 1.0 is a change, and equal indexes keep the std::get below from throwing.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        float fb = std::get<float>(b);
        return std::memcmp(fa, &fb, sizeof(float)) == 0;
    }
    return a == b;
}
} // namespace

PrefsType TypeOf(const PrefsValue& value) {
    // Follows the order of alternatives in PrefsValue; reordering them would change the type
    // numbers SqlitePrefsStore writes to disk.
    switch (value.index()) {
    case 0:
        return PrefsType::INT;
    case 1:
        return PrefsType::FLOAT;
    default:
        return PrefsType::STRING;
    }
}

const char* PrefsTypeName(PrefsType type) {
    switch (type) {
    case PrefsType::INT:
        return "INT";
    case PrefsType::FLOAT:
        return "FLOAT";
    case PrefsType::STRING:
        return "STRING";
    }
    return "?";
}

bool PrefsMap::Set(const std::string& key, PrefsValue value) {
    auto it = _values.find(key);
    if (it == _values.end()) {
        _values.emplace(key, std::move(value));
        return true;
    }
    if (SameValue(it->second, value)) return false;
    it->second = std::move(value);
    return true;
}

const PrefsValue* PrefsMap::Find(const std::string& key) const {
    auto it = _values.find(key);
    // The pointer aims into the map, so it dies when the key is erased or the map cleared.
    return it == _values.end() ? nullptr : &it->second;
}

std::vector<PrefsEntry> PrefsMap::Entries() const {
    std::vector<PrefsEntry> entries;
    entries.reserve(_values.size());
    for (const auto& [key, value] : _values)
        entries.push_back(PrefsEntry{key, TypeOf(value), value});
    return entries;
}

} // namespace pitlane::engine
