#pragma once
// Preferences store that lives in memory only (tests). Commit always succeeds and keeps a snapshot of what
// a real store would now hold on disk, so tests can tell committed values from merely set ones.

#include "engine/store/PrefsMap.h"
#include "engine/store/PrefsStore.h"

namespace pitlane::engine {

class MemoryPrefsStore : public PrefsStore {
  public:
    int GetInt(const std::string& key, int def = 0) override { return _values.Get(key, def); }
    float GetFloat(const std::string& key, float def = 0) override { return _values.Get(key, def); }
    std::string GetString(const std::string& key, const std::string& def = "") override {
        return _values.Get(key, def);
    }

    void SetInt(const std::string& key, int value) override { _values.Set(key, value); }
    void SetFloat(const std::string& key, float value) override { _values.Set(key, value); }
    void SetString(const std::string& key, const std::string& value) override { _values.Set(key, value); }

    bool HasKey(const std::string& key) override { return _values.Has(key); }
    std::optional<PrefsType> TypeOfKey(const std::string& key) const override {
        return _values.TypeOfKey(key);
    }
    void DeleteKey(const std::string& key) override { _values.Erase(key); }
    void DeleteAll() override { _values.Clear(); }

    bool Commit() override;
    std::vector<PrefsEntry> Entries() const override { return _values.Entries(); }

    // How often Commit ran, and the entries as of the last commit (empty before the first).
    int CommitCount() const { return _commitCount; }
    const std::vector<PrefsEntry>& CommittedEntries() const { return _committed; }

  private:
    PrefsMap _values;
    std::vector<PrefsEntry> _committed;
    int _commitCount = 0;
};

} // namespace pitlane::engine
