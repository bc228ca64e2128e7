/*
 * Plays the game's 2D effects, reads the sound table and supplies the mixer. Parse and Load both
 * end in Read, which gathers faults in one report and keeps whatever passed. The static play calls
 * go through the registered SoundManager, look the id up in soundDict and use its one
 * audioSource2D, so effects and loops share that source. Switching sound off only lowers the
 * mixer's master volume; the play calls never consult the setting.
 */
#include "game/core/SoundManager.h"

#include "engine/core/Runtime.h"
#include "engine/data/JsonReader.h"
#include "engine/platform/Log.h"
#include "game/core/ZeltPlayerPrefs.h"

#include <cmath>
#include <fmt/format.h>

namespace pitlane::game {

namespace {
// Used when the host provides no mixer; lives as long as the process.
engine::AudioMixer g_fallbackMixer;

// Adds a parameter only where the mixer lacks it, so repeated calls keep a level set earlier, such
// as -80 dB for muted sound.
void ExposeParameters(engine::AudioMixer& mixer) {
    if (!mixer.HasParameter(MASTER_VOLUME_PARAM)) mixer.AddParameter(MASTER_VOLUME_PARAM, SOUND_ON_DB);
    if (!mixer.HasParameter(MUSIC_VOLUME_PARAM)) mixer.AddParameter(MUSIC_VOLUME_PARAM, MUSIC_ON_DB);
}

// Assigning in place keeps the address, so pointers already handed out by EnsureGameMixer stay
// valid across a process reset.
const bool g_resetRegistered = engine::RegisterProcessReset([] { g_fallbackMixer = engine::AudioMixer(); });

// Reads {"clip": id, "length": seconds} into clip; false (with an error) when it is malformed.
bool ReadClip(const engine::JsonEntry& e, engine::AudioClip& clip) {
    const engine::Json& value = e.value();
    // The tests run from outer to inner: the value must be an object before a key is looked for,
    // and the key must exist before its value is read.
    if (!value.is_object() || !value.contains("clip") || !value["clip"].is_string() ||
        value["clip"].get<std::string>().empty()) {
        e.Error("'clip' must name a sound");
        return false;
    }
    if (!value.contains("length") || !value["length"].is_number() ||
        !std::isfinite(value["length"].get<double>()) || value["length"].get<double>() <= 0) {
        e.Error("'length' must be a number of seconds above 0");
        return false;
    }
    // Written only after both fields passed, so a malformed entry leaves the caller's clip
    // untouched.
    clip.id = value["clip"].get<std::string>();
    clip.length = value["length"].get<float>();
    return true;
}

void ReadSounds(const engine::JsonEntry& root, SoundTable& table) {
    const engine::Json& json = root.value();
    // Returning here gives one error for a missing list instead of a further one for every sound
    // id.
    if (!json.contains("sounds") || !json["sounds"].is_array()) {
        root.Error("'sounds' must be a list");
        return;
    }
    // Indexed by the id's integer value, so the GameSound values must stay within 0 to
    // GAME_SOUND_COUNT - 1.
    bool seen[GAME_SOUND_COUNT] = {};
    const engine::JsonEntry list(json["sounds"], "", root.report());
    for (const engine::JsonEntry& item : list.Items("sound")) {
        std::optional<GameSound> id;
        if (item.IsObject() && item.value().contains("id") && item.value()["id"].is_string())
            id = ParseGameSound(item.value()["id"].get<std::string>());
        if (!id) {
            item.Error("'id' must name one of the game's sound ids");
            continue;
        }
        // Wraps the same item again with the sound's name in its location, so errors from ReadClip
        // say which sound is affected.
        const engine::JsonEntry named(item.value(), fmt::format("{} ({})", item.where(), GameSoundName(*id)),
                                      root.report());
        GameSoundEntry entry{*id, {}};
        if (!ReadClip(named, entry.soundClip)) continue;
        // Marked only once the clip was read. An entry with a bad clip therefore reports its own
        // fault and, unless another entry for that id passes, the "has no clip" error below as
        // well. Repeated ids are all kept in file order.
        seen[static_cast<int>(*id)] = true;
        table.sounds.push_back(std::move(entry));
    }
    for (int i = 0; i < GAME_SOUND_COUNT; ++i)
        if (!seen[i])
            root.Error(fmt::format("sound id {} has no clip", GAME_SOUND_NAMES[static_cast<size_t>(i)]));
}

void ReadMusic(const engine::JsonEntry& root, SoundTable& table) {
    const engine::Json& json = root.value();
    if (!json.contains("music") || !json["music"].is_object()) {
        root.Error("'music' must be an object of track: clip");
        return;
    }
    const std::pair<const char*, engine::AudioClip*> tracks[] = {
        {"mainMusic", &table.mainMusic},
        {"speedBoostMusic", &table.speedBoostMusic},
        {"raceMusic", &table.raceMusic},
        {"raceMusicFail", &table.raceMusicFail},
        {"raceMusicSucceed", &table.raceMusicSucceed},
    };
    // Tracks are read independently: a missing or malformed one adds its error and keeps its
    // default clip, and the rest are still read.
    for (const auto& [name, clip] : tracks) {
        const std::string where = fmt::format("music track '{}'", name);
        if (!json["music"].contains(name))
            root.Error(where + " is missing");
        else
            ReadClip(engine::JsonEntry(json["music"][name], where, root.report()), *clip);
    }
}

} // namespace

engine::AudioMixer* EnsureGameMixer() {
    // With no runtime there is nowhere to register a service, so the fallback is returned
    // directly.
    if (!engine::Runtime::HasCurrent()) {
        ExposeParameters(g_fallbackMixer);
        return &g_fallbackMixer;
    }
    engine::Runtime& rt = engine::Runtime::Current();
    engine::AudioMixer* mixer = rt.GetService<engine::AudioMixer>();
    if (!mixer) {
        mixer = &g_fallbackMixer;
        // Once registered, the fallback is what later service lookups find, so all users share one
        // mixer.
        rt.SetService<engine::AudioMixer>(mixer);
    }
    ExposeParameters(*mixer);
    return mixer;
}

// ---- the sound table ----

SoundTable SoundTable::Parse(std::string_view jsonText, std::string_view sourceName) {
    engine::LoadReport report{std::string(sourceName)};
    return Read(engine::ParseJsonText(jsonText, report), report);
}

SoundTable SoundTable::Load(const std::filesystem::path& file) {
    engine::LoadReport report{file.filename().string()};
    const auto json = engine::ReadJsonFile(file.string(), report);
    // Relies on ReadJsonFile having added an error whenever it returns nothing; back() on an empty
    // list would be undefined.
    if (!json) report.errors.back() += "; the game plays no sound";
    return Read(json, report);
}

SoundTable SoundTable::Read(const std::optional<engine::Json>& json, engine::LoadReport& report) {
    SoundTable table;
    if (json) {
        const engine::JsonEntry root = engine::RootEntry(*json, report);
        if (!root.IsObject()) {
            root.Error("is not a JSON object with \"sounds\" and \"music\"");
        } else {
            ReadSounds(root, table);
            ReadMusic(root, table);
        }
    }
    report.Log();
    table.errors = report.errors;
    return table;
}

// ---- the manager ----

void SoundManager::Awake() {
    // The base step comes first because it registers this object or marks it as a duplicate. The
    // stored sound switch is then applied to the mixer, by a duplicate too.
    Singleton<SoundManager>::Awake();
    UpdateMuting();
}

engine::AudioMixer* SoundManager::Mixer() const {
    return mixer ? mixer : EnsureGameMixer();
}

// Scans from the front, so the first of several entries with one id wins. The pointer leads into
// soundDict and must not be kept past a change to that list.
const GameSoundEntry* SoundManager::Find(GameSound sound) const {
    for (const auto& entry : soundDict)
        if (entry.gameSound == sound) return &entry;
    return nullptr;
}

void SoundManager::PlaySound2D(GameSound sound, float vol) {
    // Written as a negated test so that NaN is rejected along with zero and negative volumes.
    if (!(vol > 0)) return;
    SoundManager* self = Instance();
    if (!self) return;
    const GameSoundEntry* entry = self->Find(sound);
    engine::AudioSource* source = self->audioSource2D.Get();
    if (!entry || !source) return;
    source->loop = false;
    source->PlayOneShot(entry->soundClip, vol);
}

void SoundManager::PlaySound2D(const engine::AudioClip& clip, float vol) {
    SoundManager* self = Instance();
    if (!self || !clip.valid()) return;
    if (engine::AudioSource* source = self->audioSource2D.Get()) source->PlayOneShot(clip, vol);
}

void SoundManager::PlayLoop2D(GameSound sound, float vol) {
    if (!(vol > 0)) return;
    SoundManager* self = Instance();
    if (!self) return;
    const GameSoundEntry* entry = self->Find(sound);
    engine::AudioSource* source = self->audioSource2D.Get();
    if (!entry || !source) return;
    // One-shots never loop: the loop plays as the source's own clip.
    source->loop = true;
    source->clip = entry->soundClip;
    // Caps only the top: 1.5 becomes 1, 0.4 stays 0.4, and values not above 0 have already
    // returned.
    source->volume = std::min(vol, 1.0f);
    source->Play();
}

void SoundManager::StopSound2D() {
    SoundManager* self = Instance();
    if (!self) return;
    engine::AudioSource* source = self->audioSource2D.Get();
    if (source && source->isPlaying()) source->Stop();
}

// Goes through the static call, so the sound plays on the registered instance's source, whichever
// object this is called on.
void SoundManager::PlayMenuSound(bool forward) {
    PlaySound2D(forward ? GameSound::Menu_Forward : GameSound::Menu_Back, 1);
}

void SoundManager::PlayMenuSoundStatic(bool forward) {
    if (SoundManager* self = Instance()) self->PlayMenuSound(forward);
}

void SoundManager::PlayMenuError() {
    PlaySound2D(GameSound::ErrorCurrency, 1);
}

void SoundManager::UpdateMuting() {
    // The setting is read at the moment of the call, so after "soundOn" changes this must run
    // again before the change is heard. With nothing stored, the default true gives 0 dB.
    Mixer()->SetFloat(MASTER_VOLUME_PARAM,
                      ZeltPlayerPrefs::GetBool(keys::SOUND_ON, true) ? SOUND_ON_DB : MUTED_DB);
}

} // namespace pitlane::game
