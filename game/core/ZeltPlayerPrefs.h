#pragma once
// The typed layer over the platform's preferences store through which the game keeps its settings and
// progress: fixed text forms for doubles and date-times, batched money writes (at most every 5 s), and
// the verification value "ver" over a few important keys, checked at start and rewritten at each save.
// Saves run on pause, focus loss and quit, every SAVE_PERIOD while the game runs, and right after the
// moments a player would hate to lose (SaveAfter), so a crash or a kill loses at most a few seconds.

#include "engine/platform/DateTime.h"
#include "game/core/Singleton.h"
#include "game/core/StoredKeys.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::engine {
class PrefsStore;
}

namespace pitlane::game {

class ZeltPlayerPrefs : public Singleton<ZeltPlayerPrefs> {
  public:
    const char* TypeName() const override { return "ZeltPlayerPrefs"; }

    // Pending double writes, at most one per key; they reach the store at the next flush or Save.
    static std::map<std::string, double> doublesToSet;
    // Set when the verification value did not match at start; nothing acts on it.
    static bool tampered;
    static const std::vector<std::string> verificationKeys_bool;
    static const std::vector<std::string> verificationKeys_int;
    static const std::vector<std::string> verificationKeys_string_double;

    // By plain name (the layer itself, lists of names, tests). Game code names keys through the table
    // with the typed accessors below.
    static int GetInt(std::string_view key, int def = 0);
    static void SetInt(std::string_view key, int value);
    // Stored as the int 1 or 0; true only for exactly 1.
    static bool GetBool(std::string_view key, bool def = false);
    static void SetBool(std::string_view key, bool value);
    static std::string GetString(std::string_view key, const std::string& def = "");
    static void SetString(std::string_view key, const std::string& value);
    // The pending value if one is queued, else the stored text; a missing key gives the default rounded
    // to two decimals, a text that does not parse gives 0.
    static double GetDouble(std::string_view key, double def = 0);
    // Queues the value; with force the next frame writes it.
    static void SetDouble(std::string_view key, double value, bool force = false);
    // A missing key gives the default cut to whole seconds, a text that does not parse the minimum.
    static engine::DateTime GetTime(std::string_view key, engine::DateTime def);
    static void SetTime(std::string_view key, engine::DateTime value);

    // ---- through the table of stored keys (StoredKeys.h): each accessor takes only a key of its type ----
    template <class K>
    static constexpr bool IsTextKey = StoredKeyOf<K, StoredType::TEXT> || StoredKeyOf<K, StoredType::JSON>;

    static int GetInt(const StoredKeyOf<StoredType::INT> auto& key, int def = 0) {
        return GetInt(Name(key), def);
    }
    static void SetInt(const StoredKeyOf<StoredType::INT> auto& key, int value) { SetInt(Name(key), value); }
    static bool GetBool(const StoredKeyOf<StoredType::BOOL> auto& key, bool def = false) {
        return GetBool(Name(key), def);
    }
    static void SetBool(const StoredKeyOf<StoredType::BOOL> auto& key, bool value) {
        SetBool(Name(key), value);
    }
    template <class K>
    requires IsTextKey<K>
    static std::string GetString(const K& key, const std::string& def = "") {
        return GetString(Name(key), def);
    }
    template <class K>
    requires IsTextKey<K>
    static void SetString(const K& key, const std::string& value) { SetString(Name(key), value); }
    static double GetDouble(const StoredKeyOf<StoredType::DOUBLE_TEXT> auto& key, double def = 0) {
        return GetDouble(Name(key), def);
    }
    static void SetDouble(const StoredKeyOf<StoredType::DOUBLE_TEXT> auto& key, double value,
                          bool force = false) {
        SetDouble(Name(key), value, force);
    }
    static engine::DateTime GetTime(const StoredKeyOf<StoredType::DATE_TEXT> auto& key,
                                    engine::DateTime def) {
        return GetTime(Name(key), def);
    }
    static void SetTime(const StoredKeyOf<StoredType::DATE_TEXT> auto& key, engine::DateTime value) {
        SetTime(Name(key), value);
    }
    // Whether the store holds the key (whatever its type).
    static bool HasKey(std::string_view key);
    static bool HasKey(const StoredKey& key) { return HasKey(std::string(key.name)); }

    // SHA-1 over the covered keys' stored values, as 40 upper-case hex digits, "_" and the key count.
    static std::string GetVerificationHash();
    // The same over the given store (null: as for an empty one).
    static std::string VerificationHashOf(engine::PrefsStore* store);
    // The check of a store's content that decides whether it may become a backup: a stored "ver" of this
    // key list must match the values it covers (a foreign journal played onto the file breaks it).
    static bool CheckStoredContent(engine::PrefsStore& store, std::string& problem);
    // Writes the pending doubles, "lastEarnTime" (not during a race) and "ver", then commits.
    static void Save();
    // Save right after a moment that matters (a purchase, a merge to a new level, a race result, a reward
    // paid); the steady save then waits a full period again. moment names it in the log.
    static void SaveAfter(std::string_view moment);

    // Seconds of game time between two steady saves. A commit costs about a millisecond, so this is cheap,
    // and it rides on the double flush: the pending money goes to disk the moment it reaches the store.
    static constexpr double SAVE_PERIOD = 5.0;

    // The stored text forms.
    static std::string DoubleToText(double value);
    static double TextToDouble(std::string_view text);
    static std::string TimeToText(engine::DateTime value);
    static engine::DateTime TextToTime(std::string_view text);
    // Upper-case hex SHA-1 of the bytes of text.
    static std::string Sha1Hex(std::string_view text);

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

  private:
    template <class K> static std::string Name(const K& key) { return std::string(key.name); }
    static engine::PrefsStore* Store();
    static void FlushDoubles();
    static void CheckVerificationValue();

    static double _nextDoubleSet;
    // Game time of the next steady save. The first comes one period after launch, not on the first frame:
    // the garage's offline check (ten frames after it starts) must read "lastEarnTime" before a save
    // moves it on.
    static double _nextSave;
    static const bool _resetRegistered;
};

} // namespace pitlane::game
