#pragma once
// The in-memory key table both preferences stores keep: typed reads with the one-type-per-key rule.

#include "engine/store/PrefsStore.h"

#include <map>
#include <string>
#include <vector>

namespace pitlane::engine {

class PrefsMap {
  public:
    // The value of the key when it holds a T, else the default.
    template <class T> T Get(const std::string& key, const T& def) const {
        auto it = _values.find(key);
        if (it == _values.end()) return def;
        const T* value = std::get_if<T>(&it->second);
        return value ? *value : def;
    }

    // True when the stored value or its type changed.
    bool Set(const std::string& key, PrefsValue value);
    // True when the key existed.
    bool Erase(const std::string& key) { return _values.erase(key) > 0; }
    void Clear() { _values.clear(); }

    bool Has(const std::string& key) const { return _values.count(key) > 0; }
    const PrefsValue* Find(const std::string& key) const;
    std::optional<PrefsType> TypeOfKey(const std::string& key) const {
        const PrefsValue* value = Find(key);
        return value ? std::optional<PrefsType>(TypeOf(*value)) : std::nullopt;
    }
    std::vector<PrefsEntry> Entries() const;

  private:
    std::map<std::string, PrefsValue> _values;
};

} // namespace pitlane::engine
