#pragma once
// The platform's key-value preferences store: one flat namespace of keys, each holding an int, a float or a
// text. Sets are visible at once and reach disk only at Commit, as on the phone.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pitlane::engine {

enum class PrefsType { INT, FLOAT, STRING };

// The alternative held always matches the entry's type (index 0 INT, 1 FLOAT, 2 STRING).
using PrefsValue = std::variant<int, float, std::string>;

// One stored key with its type and raw value, for state dumps.
struct PrefsEntry {
    std::string key;
    PrefsType type = PrefsType::INT;
    PrefsValue value;

    bool operator==(const PrefsEntry&) const = default;
};

// Type of a value by the alternative it holds.
PrefsType TypeOf(const PrefsValue& value);
// "INT", "FLOAT" or "STRING".
const char* PrefsTypeName(PrefsType type);

class PrefsStore {
  public:
    virtual ~PrefsStore() = default;

    // A key holds one type: reading it as another type (or reading a missing key) gives the default.
    virtual int GetInt(const std::string& key, int def = 0) = 0;
    virtual float GetFloat(const std::string& key, float def = 0) = 0;
    virtual std::string GetString(const std::string& key, const std::string& def = "") = 0;

    // A set replaces whatever the key held, whatever its type.
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;

    virtual bool HasKey(const std::string& key) = 0;
    // The type the key holds, or none when it is missing (a reader can tell a wrongly typed value from a
    // missing one).
    virtual std::optional<PrefsType> TypeOfKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;

    // Writes every change since the last commit; false (with a log line) when it could not.
    virtual bool Commit() = 0;

    // Every key in key order (byte-wise), with its type and raw value.
    virtual std::vector<PrefsEntry> Entries() const = 0;
};

} // namespace pitlane::engine
