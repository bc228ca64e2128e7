#include "game/core/SoundManager.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "game/core/ZeltPlayerPrefs.h"

#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace pitlane::game {

namespace {
// Used when the host provides no mixer; lives as long as the process.
engine::AudioMixer g_fallbackMixer;

void ExposeParameters(engine::AudioMixer& mixer) {
    if (!mixer.HasParameter(MASTER_VOLUME_PARAM)) mixer.AddParameter(MASTER_VOLUME_PARAM, SOUND_ON_DB);
    if (!mixer.HasParameter(MUSIC_VOLUME_PARAM)) mixer.AddParameter(MUSIC_VOLUME_PARAM, MUSIC_ON_DB);
}

const bool g_resetRegistered = engine::RegisterProcessReset([] { g_fallbackMixer = engine::AudioMixer(); });

// Reads {"clip": id, "length": seconds} into clip; false (with an error) when it is malformed.
bool ReadClip(const nlohmann::json& value, const std::string& where, engine::AudioClip& clip,
              std::vector<std::string>& errors) {
    if (!value.is_object() || !value.contains("clip") || !value["clip"].is_string() ||
        value["clip"].get<std::string>().empty()) {
        errors.push_back(fmt::format("{}: 'clip' must name a sound", where));
        return false;
    }
    if (!value.contains("length") || !value["length"].is_number() ||
        !std::isfinite(value["length"].get<double>()) || value["length"].get<double>() <= 0) {
        errors.push_back(fmt::format("{}: 'length' must be a number of seconds above 0", where));
        return false;
    }
    clip.id = value["clip"].get<std::string>();
    clip.length = value["length"].get<float>();
    return true;
}
} // namespace

engine::AudioMixer* EnsureGameMixer() {
    if (!engine::Runtime::HasCurrent()) {
        ExposeParameters(g_fallbackMixer);
        return &g_fallbackMixer;
    }
    engine::Runtime& rt = engine::Runtime::Current();
    engine::AudioMixer* mixer = rt.GetService<engine::AudioMixer>();
    if (!mixer) {
        mixer = &g_fallbackMixer;
        rt.SetService<engine::AudioMixer>(mixer);
    }
    ExposeParameters(*mixer);
    return mixer;
}

// ---- the sound table ----

SoundTable SoundTable::Parse(std::string_view jsonText, std::string_view sourceName) {
    SoundTable table;
    auto& errors = table.errors;
    const nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        errors.push_back("not a JSON object with \"sounds\" and \"music\"");
    } else {
        if (!root.contains("sounds") || !root["sounds"].is_array()) {
            errors.push_back("'sounds' must be a list");
        } else {
            bool seen[GAME_SOUND_COUNT] = {};
            const auto& list = root["sounds"];
            for (size_t i = 0; i < list.size(); ++i) {
                const auto& item = list[i];
                std::string where = fmt::format("sound {}", i + 1);
                std::optional<GameSound> id;
                if (item.is_object() && item.contains("id") && item["id"].is_string())
                    id = ParseGameSound(item["id"].get<std::string>());
                if (!id) {
                    errors.push_back(fmt::format("{}: 'id' must name one of the game's sound ids", where));
                    continue;
                }
                where = fmt::format("{} ({})", where, GameSoundName(*id));
                GameSoundEntry entry{*id, {}};
                if (!ReadClip(item, where, entry.soundClip, errors)) continue;
                seen[static_cast<int>(*id)] = true;
                table.sounds.push_back(std::move(entry));
            }
            for (int i = 0; i < GAME_SOUND_COUNT; ++i)
                if (!seen[i])
                    errors.push_back(
                        fmt::format("sound id {} has no clip", GAME_SOUND_NAMES[static_cast<size_t>(i)]));
        }
        if (!root.contains("music") || !root["music"].is_object()) {
            errors.push_back("'music' must be an object of track: clip");
        } else {
            const auto& music = root["music"];
            const std::pair<const char*, engine::AudioClip*> tracks[] = {
                {"mainMusic", &table.mainMusic},
                {"speedBoostMusic", &table.speedBoostMusic},
                {"raceMusic", &table.raceMusic},
                {"raceMusicFail", &table.raceMusicFail},
                {"raceMusicSucceed", &table.raceMusicSucceed},
            };
            for (const auto& [name, clip] : tracks) {
                if (!music.contains(name))
                    errors.push_back(fmt::format("music track '{}' is missing", name));
                else
                    ReadClip(music[name], fmt::format("music track '{}'", name), *clip, errors);
            }
        }
    }
    for (auto& line : errors) {
        line = fmt::format("{}: {}", sourceName, line);
        engine::LogSink::Error(line);
    }
    return table;
}

SoundTable SoundTable::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SoundTable table;
        table.errors.push_back(
            fmt::format("{}: cannot open the sound table; the game plays no sound", file.string()));
        engine::LogSink::Error(table.errors.back());
        return table;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.filename().string());
}

// ---- the manager ----

void SoundManager::Awake() {
    Singleton<SoundManager>::Awake();
    UpdateMuting();
}

engine::AudioMixer* SoundManager::Mixer() const {
    return mixer ? mixer : EnsureGameMixer();
}

const GameSoundEntry* SoundManager::Find(GameSound sound) const {
    for (const auto& entry : soundDict)
        if (entry.gameSound == sound) return &entry;
    return nullptr;
}

void SoundManager::PlaySound2D(GameSound sound, float vol) {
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
    source->volume = std::min(vol, 1.0f);
    source->Play();
}

void SoundManager::StopSound2D() {
    SoundManager* self = Instance();
    if (!self) return;
    engine::AudioSource* source = self->audioSource2D.Get();
    if (source && source->isPlaying()) source->Stop();
}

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
    Mixer()->SetFloat(MASTER_VOLUME_PARAM,
                      ZeltPlayerPrefs::GetBool("soundOn", true) ? SOUND_ON_DB : MUTED_DB);
}

} // namespace pitlane::game
