/*
 * Copies chosen settings from the store into parallel key and value arrays, ranks two such
 * snapshots by progress and writes one back. Data comes in through FillFromStore or FromJson and
 * goes out through WriteToStore or ToJson. Only the shared index ties a key to its value, so both
 * arrays of a pair have to grow together. FromJson checks types and ranges but not lengths, which
 * is why WriteToStore runs IsValid before it touches the store. DoStatesConflict sets the ranking
 * from IsBetterThan against the save times.
 */
#include "game/startup/CloudGameState.h"

#include "engine/store/PrefsStore.h"
#include "game/core/GameClock.h"
#include "game/core/Util.h"
#include "game/core/ZeltPlayerPrefs.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace pitlane::game {

std::vector<std::string> CloudGameState::importantKeys;
const std::vector<std::string> CloudGameState::filterWords = {"platform", "updater", "adsdk"};

namespace {

// The list is shared by all snapshots, so it is emptied on a process reset. The bool exists only
// to make the registration run during static initialization.
const bool g_resetRegistered = engine::RegisterProcessReset([] { CloudGameState::importantKeys.clear(); });

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// A case-sensitive substring test: the fragment "Coin" matches "totalCoins" but not "coins". With
// an empty list no key is important, while an empty fragment would match every key.
bool IsImportant(const std::string& key) {
    return std::any_of(CloudGameState::importantKeys.begin(), CloudGameState::importantKeys.end(),
                       [&](const std::string& fragment) { return key.find(fragment) != std::string::npos; });
}

bool OnList(const std::vector<std::string>& list, const std::string& key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

// Without keys, the values must be missing or empty. With keys, the values must be present and
// equally long, so even an empty key array needs a value array beside it.
template <class V>
bool Paired(const std::optional<std::vector<std::string>>& keys, const std::optional<std::vector<V>>& values) {
    if (!keys) return !values || values->empty();
    return values && values->size() == keys->size();
}

// Takes the first match, so a duplicate key later in the array is never read.
template <class V>
std::optional<V> Lookup(const std::optional<std::vector<std::string>>& keys,
                        const std::optional<std::vector<V>>& values, std::string_view key) {
    if (!keys) return std::nullopt;
    auto it = std::find(keys->begin(), keys->end(), key);
    if (it == keys->end()) return std::nullopt;
    auto index = static_cast<size_t>(it - keys->begin());
    // The getters also work on snapshots that were never validated: with three keys and two
    // values, the third key counts as not found instead of reading past the end.
    if (!values || index >= values->size()) return std::nullopt;
    return (*values)[index];
}

// A money text as a number; an unparsable or non-finite text counts as 0.
double MoneyFromText(const std::string& text) {
    double value = ZeltPlayerPrefs::TextToDouble(text);
    // A NaN would make every comparison of earnings false, and an infinity would beat any real
    // total.
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

void CloudGameState::FillFromStore(engine::PrefsStore& store, const std::vector<std::string>& intKeyList,
                                   const std::vector<std::string>& floatKeyList,
                                   const std::vector<std::string>& stringKeyList) {
    // emplace drops what an earlier fill left and makes all six arrays present, even when none of
    // the listed keys is stored.
    intKeys.emplace();
    intValues.emplace();
    floatKeys.emplace();
    floatValues.emplace();
    stringKeys.emplace();
    stringValues.emplace();
    for (const auto& key : intKeyList) {
        // Absent keys are left out rather than recorded as 0 or "", so a later write can't create
        // them with a default value.
        if (!store.HasKey(key)) continue;
        intKeys->push_back(key);
        intValues->push_back(store.GetInt(key, 0));
    }
    for (const auto& key : floatKeyList) {
        if (!store.HasKey(key)) continue;
        floatKeys->push_back(key);
        floatValues->push_back(store.GetFloat(key, 0));
    }
    for (const auto& key : stringKeyList) {
        if (!store.HasKey(key)) continue;
        stringKeys->push_back(key);
        stringValues->push_back(store.GetString(key, ""));
    }
    UpdateSaveTime();
}

// Both forms are set together because ToJson carries only the text, from which ParseSaveTime
// rebuilds the time.
void CloudGameState::UpdateSaveTime() {
    saveTime = GameClock::UnbiasedNow();
    saveTimeStr = saveTime.ToGeneralText();
}

bool CloudGameState::IsValid() const {
    if (!Paired(intKeys, intValues) || !Paired(floatKeys, floatValues) || !Paired(stringKeys, stringValues))
        return false;
    if (floatValues)
        for (float f : *floatValues)
            if (!std::isfinite(f)) return false;
    return true;
}

bool CloudGameState::WriteToStore(engine::PrefsStore& store, const std::vector<std::string>& intKeyList,
                                  const std::vector<std::string>& floatKeyList,
                                  const std::vector<std::string>& stringKeyList) const {
    Util::LogFormat("Writing game state saved at {0} into the store", saveTimeStr);
    // Checking everything up front makes a bad snapshot fail before the first write, and lets the
    // loops below index the values without a bounds check.
    if (!IsValid()) {
        Util::LogWarningFormat("Game state saved at {0} is not consistent: nothing written", saveTimeStr);
        return false;
    }
    bool wrote = false;
    if (intKeys)
        for (size_t i = 0; i < intKeys->size(); ++i) {
            const std::string& key = (*intKeys)[i];
            // A key has to pass both tests: a filtered key is refused even if the caller's list
            // names it.
            if (!FilterKey(key) || !OnList(intKeyList, key)) continue;
            int value = (*intValues)[i];
            // With 5 in the snapshot and 8 in the store, an important key is written as 8, while
            // any other key becomes 5. The write counts as done even if the stored value stays the
            // same.
            if (IsImportant(key)) value = std::max(value, store.GetInt(key, 0));
            store.SetInt(key, value);
            wrote = true;
        }
    if (floatKeys)
        for (size_t i = 0; i < floatKeys->size(); ++i) {
            const std::string& key = (*floatKeys)[i];
            if (!FilterKey(key) || !OnList(floatKeyList, key)) continue;
            float value = (*floatValues)[i];
            if (IsImportant(key)) value = std::max(value, store.GetFloat(key, 0));
            store.SetFloat(key, value);
            wrote = true;
        }
    if (stringKeys)
        for (size_t i = 0; i < stringKeys->size(); ++i) {
            const std::string& key = (*stringKeys)[i];
            if (!FilterKey(key) || !OnList(stringKeyList, key)) continue;
            // Texts have no larger value to keep, so importantKeys plays no part here and the
            // snapshot's text replaces the stored one.
            store.SetString(key, (*stringValues)[i]);
            wrote = true;
        }
    // False can mean an invalid snapshot as well as a valid one whose keys were all refused.
    return wrote;
}

// Each getter searches only the arrays of its own type, so a key recorded as a float gives the
// default here.
int CloudGameState::GetInt(std::string_view key, int def) const {
    return Lookup(intKeys, intValues, key).value_or(def);
}

float CloudGameState::GetFloat(std::string_view key, float def) const {
    return Lookup(floatKeys, floatValues, key).value_or(def);
}

std::string CloudGameState::GetString(std::string_view key, const std::string& def) const {
    return Lookup(stringKeys, stringValues, key).value_or(def);
}

// Refuses a leading underscore and any key containing a filter word in whatever case, so
// "MyPlatformId" is out. An empty key passes; the empty() test is there because front() on an
// empty view is undefined.
bool CloudGameState::FilterKey(std::string_view key) {
    if (!key.empty() && key.front() == '_') return false;
    const std::string lower = Lower(key);
    for (const auto& word : filterWords)
        if (lower.find(Lower(word)) != std::string::npos) return false;
    return true;
}

void CloudGameState::ParseSaveTime() {
    // Parsing into a copy leaves saveTime alone on failure. For a snapshot fresh from FromJson
    // that is MinValue, so an unreadable time ranks as the oldest.
    engine::DateTime parsed = saveTime;
    if (engine::DateTime::TryParseStored(saveTimeStr, parsed)) saveTime = parsed;
    Util::LogFormat("saveTime parsed: {0} (from {1})", saveTime.ToGeneralText(), saveTimeStr);
}

double CloudGameState::TotalEarnings() const {
    return MoneyFromText(GetString(keys::TOTAL_COIN_EARNINGS.name, "0"));
}

// Missing keys read as zero, so an empty snapshot is a default one too.
bool CloudGameState::IsDefault() const {
    return GetInt(keys::HIGHEST_MERGE_UNLOCK.name, 0) == 0 && TotalEarnings() == 0;
}

// Earnings only break a tie: unlock 7 with 10 earned beats unlock 6 with 1000000. When both are
// equal, neither snapshot is better.
bool CloudGameState::IsBetterThan(const CloudGameState& other) const {
    const int mine = GetInt(keys::HIGHEST_MERGE_UNLOCK.name, 0);
    const int theirs = other.GetInt(keys::HIGHEST_MERGE_UNLOCK.name, 0);
    Util::LogFormat("Is highestMergeUnlock (this: {0}) better than (other: {1})?", mine, theirs);
    if (mine != theirs) return mine > theirs;
    const double myEarnings = TotalEarnings();
    const double theirEarnings = other.TotalEarnings();
    Util::LogFormat("Is totalEarnings (this: {0}) better than (other: {1})?", myEarnings, theirEarnings);
    return myEarnings > theirEarnings;
}

// A conflict means the older save holds more progress. If a has unlock 9 from Monday and b has
// unlock 7 from Tuesday, they conflict; if Tuesday's save has the 9, they don't. Equal progress or
// equal times never conflict.
bool CloudGameState::DoStatesConflict(const CloudGameState& a, const CloudGameState& b) {
    Util::LogFormat("Checking for conflict between save from a={0} (str={2}) and save from b={1} (str={3})...",
                    a.saveTime.ToGeneralText(), b.saveTime.ToGeneralText(), a.saveTimeStr, b.saveTimeStr);
    const bool aBetter = a.IsBetterThan(b);
    const bool bBetter = !aBetter && b.IsBetterThan(a);
    const bool aOlder = a.saveTime < b.saveTime;
    const bool bOlder = b.saveTime < a.saveTime;
    Util::LogFormat("{0} is better, {1} is older", aBetter ? "A" : bBetter ? "B" : "NONE",
                    aOlder ? "A" : bOlder ? "B" : "NONE");
    return (aBetter && aOlder) || (bBetter && bOlder);
}

// Save times are ignored, but key order counts, and a missing array differs from an empty one.
bool CloudGameState::Equals(const CloudGameState* other) const {
    if (!other) return false;
    return intKeys == other->intKeys && floatKeys == other->floatKeys && stringKeys == other->stringKeys &&
           intValues == other->intValues && floatValues == other->floatValues &&
           stringValues == other->stringValues;
}

// Values are read through the getters, so a key without a value prints the default, and a repeated
// key prints its first value each time.
void CloudGameState::Print(std::string_view prefix) const {
    if (intKeys)
        for (size_t i = 0; i < intKeys->size(); ++i)
            Util::LogFormat("{0}: '{1}'='{2}'", prefix, (*intKeys)[i], GetInt((*intKeys)[i], 0));
    if (floatKeys)
        for (size_t i = 0; i < floatKeys->size(); ++i)
            Util::LogFormat("{0}: '{1}'='{2}'", prefix, (*floatKeys)[i], GetFloat((*floatKeys)[i], 0));
    if (stringKeys)
        for (size_t i = 0; i < stringKeys->size(); ++i)
            Util::LogFormat("{0}: '{1}'='{2}'", prefix, (*stringKeys)[i], GetString((*stringKeys)[i], ""));
}

nlohmann::ordered_json CloudGameState::ToJson() const {
    nlohmann::ordered_json j;
    j["saveTimeStr"] = saveTimeStr;
    auto put = [&j](const char* name, const auto& array) {
        // Missing arrays are left out instead of written as null, so FromJson restores them as
        // missing.
        if (array) j[name] = *array;
    };
    put("intKeys", intKeys);
    put("intValues", intValues);
    put("floatKeys", floatKeys);
    put("floatValues", floatValues);
    put("stringKeys", stringKeys);
    put("stringValues", stringValues);
    return j;
}

std::optional<CloudGameState> CloudGameState::FromJson(std::string_view text) {
    nlohmann::ordered_json j;
    try {
        j = nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    if (!j.is_object()) return std::nullopt;
    CloudGameState state;
    if (j.contains("saveTimeStr")) {
        if (!j["saveTimeStr"].is_string()) return std::nullopt;
        state.saveTimeStr = j["saveTimeStr"].get<std::string>();
    }
    // The readers return true for a missing member and false for a malformed one, so a partial
    // record loads but one wrong element rejects the whole text.
    auto texts = [&j](const char* name, std::optional<std::vector<std::string>>& out) {
        if (!j.contains(name)) return true;
        if (!j[name].is_array()) return false;
        out.emplace();
        for (const auto& v : j[name]) {
            if (!v.is_string()) return false;
            out->push_back(v.get<std::string>());
        }
        return true;
    };
    auto ints = [&j](const char* name, std::optional<std::vector<std::int32_t>>& out) {
        if (!j.contains(name)) return true;
        if (!j[name].is_array()) return false;
        out.emplace();
        for (const auto& v : j[name]) {
            if (!v.is_number_integer()) return false;
            auto n = v.get<long long>();
            // The range is checked in the wider type before narrowing: 3000000000 is refused
            // instead of turning into a negative int.
            if (n < INT32_MIN || n > INT32_MAX) return false;
            out->push_back(static_cast<std::int32_t>(n));
        }
        return true;
    };
    auto floats = [&j](const char* name, std::optional<std::vector<float>>& out) {
        if (!j.contains(name)) return true;
        if (!j[name].is_array()) return false;
        out.emplace();
        for (const auto& v : j[name]) {
            if (!v.is_number()) return false;
            double d = v.get<double>();
            // The limit lies just below the largest float, so the cast can't produce an infinity.
            if (!std::isfinite(d) || std::fabs(d) > 3.4e38) return false;
            out->push_back(static_cast<float>(d));
        }
        return true;
    };
    if (!texts("intKeys", state.intKeys) || !ints("intValues", state.intValues) ||
        !texts("floatKeys", state.floatKeys) || !floats("floatValues", state.floatValues) ||
        !texts("stringKeys", state.stringKeys) || !texts("stringValues", state.stringValues))
        return std::nullopt;
    // The members hold only the text of the time, so saveTime has to be derived before the
    // snapshot can be compared by age.
    state.ParseSaveTime();
    return state;
}

} // namespace pitlane::game
