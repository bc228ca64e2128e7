#pragma once
// A snapshot of selected stored settings, with the rules to compare two snapshots, to tell whether
// they conflict and to write a chosen one back into the store. No save service is attached yet: the
// model is complete so that one can be without changing its rules.

#include "engine/platform/DateTime.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::engine {
class PrefsStore;
}

namespace pitlane::game {

struct CloudGameState {
    engine::DateTime saveTime = engine::DateTime::MinValue();
    std::string saveTimeStr;
    // Parallel key and value arrays; an array a remote copy lacks is empty (nullopt).
    std::optional<std::vector<std::string>> intKeys;
    std::optional<std::vector<std::int32_t>> intValues;
    std::optional<std::vector<std::string>> floatKeys;
    std::optional<std::vector<float>> floatValues;
    std::optional<std::vector<std::string>> stringKeys;
    std::optional<std::vector<std::string>> stringValues;

    // Key fragments whose settings keep the larger of the snapshot's and the stored value on a write.
    static std::vector<std::string> importantKeys;
    // Lower-case words marking keys that platform services and outside packages write into the store.
    static const std::vector<std::string> filterWords;

    // Takes the listed keys the store holds, in list order, and stamps the save time.
    void FillFromStore(engine::PrefsStore& store, const std::vector<std::string>& intKeyList,
                       const std::vector<std::string>& floatKeyList, const std::vector<std::string>& stringKeyList);
    void UpdateSaveTime();

    // Writes the snapshot into the store (no commit). Only keys on the snapshot key lists given are
    // written, never the store's own bookkeeping; an invalid snapshot (arrays of unequal lengths, a
    // value that is not a finite number) writes nothing at all. Returns whether anything was written.
    bool WriteToStore(engine::PrefsStore& store, const std::vector<std::string>& intKeyList,
                      const std::vector<std::string>& floatKeyList,
                      const std::vector<std::string>& stringKeyList) const;
    // Whether every array is consistent with its partner (the condition for a write).
    bool IsValid() const;

    int GetInt(std::string_view key, int def) const;
    float GetFloat(std::string_view key, float def) const;
    std::string GetString(std::string_view key, const std::string& def) const;

    static bool FilterKey(std::string_view key);
    void ParseSaveTime();
    bool IsDefault() const;
    bool IsBetterThan(const CloudGameState& other) const;
    static bool DoStatesConflict(const CloudGameState& a, const CloudGameState& b);
    bool Equals(const CloudGameState* other) const;
    void Print(std::string_view prefix) const;

    // The record as JSON text for a save service, and back; a malformed text gives nullopt.
    nlohmann::ordered_json ToJson() const;
    static std::optional<CloudGameState> FromJson(std::string_view text);

  private:
    double TotalEarnings() const;
};

} // namespace pitlane::game
