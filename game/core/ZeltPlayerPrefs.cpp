/*
 * Keeps typed values in the preferences store, and guards a few of them with a hash. Ints, bools,
 * strings and times go to the store at once, while doubles wait in a shared queue that GetDouble
 * consults first and FlushDoubles empties as text. Save fixes the order: queue, then last earn
 * time, then the hash over what the store now holds, then the commit. Awake compares that hash
 * with the content once, and Update runs two clocks in game time, one for the flush and one for
 * the full save.
 */
#include "game/core/ZeltPlayerPrefs.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/store/PrefsStore.h"
#include "game/core/GameClock.h"
#include "game/core/NumberText.h"
#include "game/core/Util.h"
#include "game/race/RaceController.h"

#include <cmath>
#include <fmt/format.h>
#include <openssl/evp.h>

namespace pitlane::game {

std::map<std::string, double> ZeltPlayerPrefs::doublesToSet;
bool ZeltPlayerPrefs::tampered = false;
const std::vector<std::string> ZeltPlayerPrefs::verificationKeys_bool = {};
const std::vector<std::string> ZeltPlayerPrefs::verificationKeys_int = {};
// Hashed in this order, with the list size as suffix, here "_4". Adding or removing a key changes
// the suffix, so values saved under the old list are skipped rather than failed. Reordering keys,
// or swapping one for another, keeps the suffix and makes every differing old value count as a
// mismatch.
const std::vector<std::string> ZeltPlayerPrefs::verificationKeys_string_double = {
    std::string(keys::CACHED_OFFLINE_EARNINGS.name), std::string(keys::LAST_EARN_TIME.name),
    std::string(keys::MERGE_AREA_STATE.name), std::string(keys::NUM_COINS.name)};
// Zero lets the first Update that has no save due flush at once.
double ZeltPlayerPrefs::_nextDoubleSet = 0;
double ZeltPlayerPrefs::_nextSave = ZeltPlayerPrefs::SAVE_PERIOD;

namespace {
constexpr double DOUBLE_FLUSH_PERIOD = 5.0;
bool g_warnedNoStore = false;
} // namespace

// Static state outlives a runtime, so a process reset has to restore it by hand; a new static
// member needs its line here too. _nextSave returns to SAVE_PERIOD, not 0, to keep the first frame
// free of a save.
const bool ZeltPlayerPrefs::_resetRegistered = engine::RegisterProcessReset([] {
    doublesToSet.clear();
    tampered = false;
    _nextDoubleSet = 0;
    _nextSave = SAVE_PERIOD;
    g_warnedNoStore = false;
});

// Looked up on each call instead of being cached, so the result follows the current runtime.
// Callers must handle null; the error is logged once until the next process reset, since reads may
// come every frame.
engine::PrefsStore* ZeltPlayerPrefs::Store() {
    if (engine::Runtime::HasCurrent())
        if (auto* store = engine::Runtime::Current().GetService<engine::PrefsStore>()) return store;
    if (!g_warnedNoStore) {
        g_warnedNoStore = true;
        engine::LogSink::Error("no preferences store service: settings are neither read nor written");
    }
    return nullptr;
}

// ---- text forms ----

std::string ZeltPlayerPrefs::DoubleToText(double value) {
    return FixedDecimalText(value, 2);
}

// Falls back to 0 silently, whereas GetDouble repeats the same test in order to log the key and
// its text.
double ZeltPlayerPrefs::TextToDouble(std::string_view text) {
    double value = 0;
    // Money is finite: "Infinity" (or a NaN) in the store is as unreadable as any other garbage.
    return TryParseGeneralNumber(text, value) && std::isfinite(value) ? value : 0;
}

std::string ZeltPlayerPrefs::TimeToText(engine::DateTime value) {
    return value.ToStoredText();
}

engine::DateTime ZeltPlayerPrefs::TextToTime(std::string_view text) {
    engine::DateTime value = engine::DateTime::MinValue();
    engine::DateTime::TryParseStored(text, value);
    return value;
}

std::string ZeltPlayerPrefs::Sha1Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives an empty text, so the verification value is then just the suffix.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr) != 1) {
        engine::LogSink::Error("SHA-1 digest failed");
        return std::string();
    }
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i)
        hex += fmt::format("{:02X}", digest[i]);
    return hex;
}

// ---- typed operations ----

int ZeltPlayerPrefs::GetInt(std::string_view keyName, int def) {
    const std::string key(keyName);
    auto* store = Store();
    return store ? store->GetInt(key, def) : def;
}

void ZeltPlayerPrefs::SetInt(std::string_view keyName, int value) {
    const std::string key(keyName);
    if (auto* store = Store()) store->SetInt(key, value);
}

bool ZeltPlayerPrefs::GetBool(std::string_view keyName, bool def) {
    const std::string key(keyName);
    auto* store = Store();
    // The key test comes first because the fallback of 0 below would turn a missing key into false
    // even when def is true.
    if (!store || !store->HasKey(key)) return def;
    return store->GetInt(key, 0) == 1;
}

bool ZeltPlayerPrefs::HasKey(std::string_view keyName) {
    const std::string key(keyName);
    auto* store = Store();
    return store && store->HasKey(key);
}

void ZeltPlayerPrefs::SetBool(std::string_view keyName, bool value) {
    const std::string key(keyName);
    SetInt(key, value ? 1 : 0);
}

std::string ZeltPlayerPrefs::GetString(std::string_view keyName, const std::string& def) {
    const std::string key(keyName);
    auto* store = Store();
    return store ? store->GetString(key, def) : def;
}

void ZeltPlayerPrefs::SetString(std::string_view keyName, const std::string& value) {
    const std::string key(keyName);
    if (auto* store = Store()) store->SetString(key, value);
}

double ZeltPlayerPrefs::GetDouble(std::string_view keyName, double def) {
    const std::string key(keyName);
    // A queued value wins over the store, so a read right after SetDouble sees the new amount,
    // still unrounded: 1.239 reads as 1.239 until the flush and as 1.24 afterwards.
    if (auto it = doublesToSet.find(key); it != doublesToSet.end()) return it->second;
    auto* store = Store();
    const auto type = store ? store->TypeOfKey(key) : std::nullopt;
    // The default takes the same trip through text as a stored value, so 1.239 comes back as 1.24.
    if (!type) return TextToDouble(DoubleToText(def));
    // The default serves only absent keys; a key of another type, like an unreadable text, reads
    // as 0.
    if (*type != engine::PrefsType::STRING) {
        engine::LogSink::Error(fmt::format("Stored \"{}\" holds an {} value, not a number text: read as 0",
                                           key, engine::PrefsTypeName(*type)));
        return 0;
    }
    const std::string text = store->GetString(key, "");
    double value = 0;
    if (!TryParseGeneralNumber(text, value) || !std::isfinite(value)) {
        engine::LogSink::Error(
            fmt::format("Stored \"{}\" is not a finite number ({}): read as 0", key, text));
        return 0;
    }
    return value;
}

void ZeltPlayerPrefs::SetDouble(std::string_view keyName, double value, bool force) {
    const std::string key(keyName);
    doublesToSet[key] = value;
    // Update compares game time with this, so 0 makes the flush due at its next run. It does not
    // commit; that waits for a Save.
    if (force) _nextDoubleSet = 0;
}

engine::DateTime ZeltPlayerPrefs::GetTime(std::string_view keyName, engine::DateTime def) {
    const std::string key(keyName);
    auto* store = Store();
    if (!store || !store->HasKey(key)) return def.TruncatedToSeconds();
    return TextToTime(store->GetString(key, ""));
}

void ZeltPlayerPrefs::SetTime(std::string_view keyName, engine::DateTime value) {
    const std::string key(keyName);
    SetString(key, TimeToText(value));
}

// ---- verification value and saving ----

std::string ZeltPlayerPrefs::GetVerificationHash() {
    return VerificationHashOf(Store());
}

// Takes the store as a parameter, so content can be judged without being the running game's store.
bool ZeltPlayerPrefs::CheckStoredContent(engine::PrefsStore& store, std::string& problem) {
    if (!store.HasKey("ver")) return true; // a first start, before its first save
    const std::string stored = store.GetString("ver", "");
    const std::string computed = VerificationHashOf(&store);
    if (stored == computed) return true;
    // Another build's key list gives another suffix: not a sign of foreign content.
    const auto suffix = [](const std::string& s) {
        const size_t at = s.rfind('_');
        return at == std::string::npos ? std::string() : s.substr(at);
    };
    // A stored "X_3" against a computed "Y_4" passes as another key list, while "X_4" against
    // "Y_4" is a problem, and so is a stored value without an underscore.
    if (!suffix(stored).empty() && suffix(stored) != suffix(computed)) return true;
    problem =
        fmt::format("its verification value \"ver\" {} does not match its content ({})", stored, computed);
    return false;
}

// Joins the values without separators, bools first, then ints, then texts. It reads only the
// store, so queued doubles count only once they are flushed.
std::string ZeltPlayerPrefs::VerificationHashOf(engine::PrefsStore* store) {
    std::string text;
    for (const auto& key : verificationKeys_bool)
        text += store && store->GetInt(key, 0) == 1 ? "True" : "False";
    for (const auto& key : verificationKeys_int)
        text += std::to_string(store ? store->GetInt(key, 0) : 0);
    for (const auto& key : verificationKeys_string_double)
        text += store ? store->GetString(key, "") : "";
    const size_t count =
        verificationKeys_bool.size() + verificationKeys_int.size() + verificationKeys_string_double.size();
    return Sha1Hex(text) + "_" + std::to_string(count);
}

void ZeltPlayerPrefs::FlushDoubles() {
    auto* store = Store();
    if (store)
        for (const auto& [key, value] : doublesToSet)
            store->SetString(key, DoubleToText(value));
    doublesToSet.clear();
}

void ZeltPlayerPrefs::Save() {
    // Must precede the hash: the coins are a covered key, and a later flush would leave "ver"
    // describing the old amount.
    FlushDoubles();
    if (race::RaceController::InRaceMode) {
        Util::LogFormat("<color=red>NOT WRITING lastEarnTime because IN race mode</color>");
    } else {
        Util::LogFormat("<color=green>WRITING lastEarnTime because NOT in race mode</color>");
        // Also a covered key, so it too is written before the hash. During a race the earlier time
        // stays in the store and is hashed as it stands.
        SetTime(keys::LAST_EARN_TIME, GameClock::UnbiasedNow());
    }
    SetString(keys::VER, GetVerificationHash());
    if (auto* store = Store()) store->Commit();
}

void ZeltPlayerPrefs::SaveAfter(std::string_view moment) {
    Util::LogFormat("Saving after {0}", moment);
    Save();
    // Only the save clock moves. After a steady save at 5 s and a SaveAfter at 7 s, the next save
    // is due at 12 s but the flush still at 10 s.
    if (engine::Runtime::HasCurrent()) _nextSave = engine::Time::timeAsDouble() + SAVE_PERIOD;
}

void ZeltPlayerPrefs::CheckVerificationValue() {
    const std::string computed = GetVerificationHash();
    const std::string stored = GetString(keys::VER, "");
    Util::LogFormat("比较存储的哈希值 ({0}) 实际哈希 ({1})...", stored, computed);
    if (stored == computed) {
        Util::LogFormat("<color=green>Comparison SUCCEEDED</color>");
        return;
    }
    // A first run has no stored value to match, so no sessions together with no coins excuses the
    // mismatch; either one above zero does not.
    if (GetInt(keys::NUM_SESSIONS, 0) == 0 && GetDouble(keys::NUM_COINS, 0) == 0) {
        Util::LogFormat("<color=yellow>跳过首次运行的篡改检查</color>");
        return;
    }
    // An underscore-free text, even an empty one, yields one piece, so it fails the two-piece test
    // below and ends as a mismatch.
    auto split = [](const std::string& s) {
        std::vector<std::string> pieces;
        size_t start = 0;
        for (size_t at; (at = s.find('_', start)) != std::string::npos; start = at + 1)
            pieces.push_back(s.substr(start, at - start));
        pieces.push_back(s.substr(start));
        return pieces;
    };
    const auto storedPieces = split(stored);
    const auto computedPieces = split(computed);
    if (storedPieces.size() == 2 && computedPieces.size() == 2 && storedPieces[1] != computedPieces[1]) {
        Util::LogFormat("<color=yellow>Skipping tamper check for different versions</color>");
        return;
    }
    Util::LogFormat("<color=red>Comparison FAILED</color>");
    tampered = true;
}

// ---- the object ----

void ZeltPlayerPrefs::Awake() {
    Singleton<ZeltPlayerPrefs>::Awake();
    // Has to run before the first Save, which rewrites "ver" to fit whatever the store then holds.
    CheckVerificationValue();
}

void ZeltPlayerPrefs::Update() {
    const double now = engine::Time::timeAsDouble();
    // Tested before the flush clock: when both are due, the save does the flush's work and the
    // early return avoids a second one.
    if (now >= _nextSave) {
        // The steady save flushes the doubles too, so both clocks start over.
        Save();
        _nextSave = now + SAVE_PERIOD;
        _nextDoubleSet = now + DOUBLE_FLUSH_PERIOD;
        return;
    }
    if (now < _nextDoubleSet) return;
    FlushDoubles();
    _nextDoubleSet = now + DOUBLE_FLUSH_PERIOD;
}

void ZeltPlayerPrefs::OnApplicationPause(bool paused) {
    // Pause, focus loss and quit save at once and leave both clocks alone, so a steady save may
    // follow soon after.
    if (paused) Save();
}

void ZeltPlayerPrefs::OnApplicationFocus(bool focused) {
    if (!focused) Save();
}

void ZeltPlayerPrefs::OnApplicationQuit() {
    Save();
}

} // namespace pitlane::game
