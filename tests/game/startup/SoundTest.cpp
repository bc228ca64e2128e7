/*
 * Drives the sound and music managers through their public calls and reads the outcome from a
 * recording audio output and a mixer. The two helpers build a manager between BeginBuild and
 * EndBuild; settings go into the store before that, or before a call to UpdateMuting. Played clips
 * and gains come from the recorded calls, mute levels from the mixer, and fades from the sources
 * after running some frames. The sound table tests use no fixture and look at the parsed table and
 * its errors. The last fixture leaves the mixer service out, to check the one the game makes
 * itself.
 */
#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "game/core/GamePaths.h"
#include "game/core/MusicManager.h"
#include "game/core/SoundManager.h"
#include "tests/game/startup/StartupFixture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace pitlane::game::test {
namespace {

using engine::AudioCallKind;
using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;

class SoundTest : public StartupFixture {
  protected:
    // The fields are filled in before EndBuild. The mute test reads the mixer straight after this
    // returns, with no frame in between, so the manager must have applied its settings by then.
    SoundManager* MakeSound(std::vector<GameSoundEntry> entries) {
        runtime().BeginBuild();
        GameObject* go = GameObject::Create("SoundManager");
        auto* sound = go->AddComponent<SoundManager>();
        auto* source = go->AddComponent<AudioSource>();
        // A source that started by itself could add a PLAY call of its own and upset the exact
        // clip lists and counts below.
        source->playOnAwake = false;
        // Effects go through the master parameter, which is what brings the gain to 0 in the test
        // with sound switched off.
        source->outputGroup = MASTER_VOLUME_PARAM;
        sound->audioSource2D = source;
        sound->soundDict = std::move(entries);
        runtime().EndBuild();
        return sound;
    }

    MusicManager* MakeMusic() {
        runtime().BeginBuild();
        GameObject* go = GameObject::Create("MusicManager");
        auto* music = go->AddComponent<MusicManager>();
        auto source = [&](const char* name) {
            auto* s = GameObject::Create(name, go->transform())->AddComponent<AudioSource>();
            s->playOnAwake = false;
            // Both sources start equally quiet. The crossfade test relies on that tie, which makes
            // the first track go to source B.
            s->volume = 0;
            s->outputGroup = MUSIC_VOLUME_PARAM;
            return engine::Ref<AudioSource>(s);
        };
        music->sourceA = source("SourceA");
        music->sourceB = source("SourceB");
        // The lengths outlast the music tests. In the crossfade test the main track has run 1 +
        // 0.25 + 0.27 = 1.52 s when it is expected to be stopped, so its end at 2.05 s cannot be
        // the cause.
        music->mainMusic = AudioClip{"music_main", 2.05f};
        music->raceMusic = AudioClip{"music_race", 2.2f};
        runtime().EndBuild();
        return music;
    }

    // Lists the recorded PLAY calls in order. Clips that have already ended stay in the list,
    // unlike in activeVoices.
    std::vector<std::string> PlayedClips() {
        std::vector<std::string> out;
        for (const auto& call : audio.CallsOf(AudioCallKind::PLAY))
            out.push_back(call.clipId);
        return out;
    }

    float Db(const char* parameter) {
        // If the parameter is missing, the caller gets 999, which equals none of the expected
        // levels. EXPECT is used because a gtest ASSERT cannot stand in a function that returns a
        // value.
        float value = 999;
        EXPECT_TRUE(mixer.GetFloat(parameter, value)) << parameter;
        return value;
    }
};

TEST_F(SoundTest, PlaySound2DPlaysTheFirstEntryOfAnIdAndIgnoresSilentOrUnknownRequests) {
    SoundManager::PlaySound2D(GameSound::Menu_Forward, 1); // no manager yet
    EXPECT_TRUE(audio.calls().empty());

    // Two entries share Menu_Forward, and the first one has to win. The number beside a clip name
    // is its length in seconds, not a volume.
    MakeSound({{GameSound::Menu_Forward, {"first", 0.3f}},
               {GameSound::Menu_Forward, {"second", 0.3f}},
               {GameSound::BoxOpen, {"box", 0.4f}},
               {GameSound::ErrorCurrency, {"error", 0.2f}},
               {GameSound::Menu_Back, {"back", 0.45f}}});
    SoundManager::PlaySound2D(GameSound::Menu_Forward, 0.5f);
    ASSERT_EQ(PlayedClips(), std::vector<std::string>{"first"});
    // The requested volume comes out unchanged as the gain, since no mute setting is stored and
    // the master level is 0 dB.
    EXPECT_FLOAT_EQ(audio.CallsOf(AudioCallKind::PLAY)[0].gain, 0.5f);

    // Zero and negative volumes must not reach the audio output at all; a call with gain 0 would
    // still raise the count checked below.
    SoundManager::PlaySound2D(GameSound::BoxOpen, 0);
    SoundManager::PlaySound2D(GameSound::BoxOpen, -1);
    SoundManager::PlaySound2D(GameSound::RaceGo, 1); // no entry
    EXPECT_EQ(PlayedClips().size(), 1u);

    // Effects overlap on the one source.
    SoundManager::PlaySound2D(GameSound::BoxOpen, 1);
    // No frame has run since "first" started, so its voice is still there beside the one of "box".
    EXPECT_EQ(audio.activeVoices().size(), 2u);

    // The flag picks the direction: false plays Menu_Back, true plays Menu_Forward. The error
    // sound is the entry for ErrorCurrency.
    SoundManager::Instance()->PlayMenuSound(false);
    SoundManager::PlayMenuSoundStatic(true);
    SoundManager::Instance()->PlayMenuError();
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"first", "box", "back", "first", "error"}));

    // A one-shot ends after its clip's length.
    RunSeconds(0.5);
    // The longest clip played is "back" with 0.45 s, so half a second outlasts all five.
    EXPECT_TRUE(audio.activeVoices().empty());
}

TEST_F(SoundTest, MuteSettingsReachTheMixer) {
    struct Case {
        int soundOn; // -1: not stored
        int musicOn;
        float masterDb;
        float musicDb;
    };
    // A missing setting counts as on. On means 0 dB for the master level but -15 dB for music; off
    // means -80 dB for both.
    const Case cases[] = {
        {-1, -1, 0, -15}, {1, 1, 0, -15},   {0, 1, -80, -15},
        {1, 0, 0, -80},   {0, 0, -80, -80}, {2, 2, -80, -80}, // a stored bool is true only as 1
    };
    for (const auto& c : cases) {
        // Without this, a row with -1 would still find the value that an earlier row stored.
        store.DeleteAll();
        if (c.soundOn >= 0) store.SetInt("soundOn", c.soundOn);
        if (c.musicOn >= 0) store.SetInt("musicOn", c.musicOn);
        mixer.SetFloat(MASTER_VOLUME_PARAM, 7); // not what either manager writes
        mixer.SetFloat(MUSIC_VOLUME_PARAM, 7);
        auto* sound = MakeSound({});
        auto* music = MakeMusic();
        EXPECT_EQ(Db(MASTER_VOLUME_PARAM), c.masterDb) << c.soundOn;
        EXPECT_EQ(Db(MUSIC_VOLUME_PARAM), c.musicDb) << c.musicOn;
        // The frame after the two calls lets the old managers go before the next row makes new
        // ones, so two of a kind never exist side by side.
        Destroy(sound->gameObject());
        Destroy(music->gameObject());
        Step();
    }

    // The profile menu toggles a setting and asks again.
    auto* sound = MakeSound({});
    auto* music = MakeMusic();
    store.SetInt("soundOn", 0);
    store.SetInt("musicOn", 0);
    sound->UpdateMuting();
    music->UpdateMuting();
    EXPECT_EQ(Db(MASTER_VOLUME_PARAM), -80);
    EXPECT_EQ(Db(MUSIC_VOLUME_PARAM), -80);
}

TEST_F(SoundTest, WithSoundOffEffectsStillPlayButTheMixerSilencesThem) {
    // Stored before the manager is built, because the manager reads the setting as it starts.
    store.SetInt("soundOn", 0);
    MakeSound({{GameSound::RewardGems, {"gems", 0.11f}}});
    SoundManager::PlaySound2D(GameSound::RewardGems, 1);
    ASSERT_EQ(PlayedClips(), std::vector<std::string>{"gems"});
    // The effect is still sent to the output, but with a gain of exactly 0. Plain conversion of
    // -80 dB would give 0.0001, so the bottom level has to count as full silence.
    EXPECT_EQ(audio.CallsOf(AudioCallKind::PLAY)[0].gain, 0);
}

TEST_F(SoundTest, SwitchingTracksCrossfadesOnTheQuieterSource) {
    MusicManager* music = MakeMusic();
    AudioSource* a = music->sourceA.Get();
    AudioSource* b = music->sourceB.Get();
    music->PlayMainMusic(1);
    EXPECT_EQ(music->activeSource.Get(), b) << "equal volumes pick source B";
    EXPECT_EQ(b->volume, 1) << "nothing played: no fade in";
    RunSeconds(1);

    // Source A is at volume 0 and B at 1, so the quieter A takes the new track while B goes on
    // playing.
    music->PlayRaceMusic(1);
    ASSERT_EQ(music->activeSource.Get(), a);
    EXPECT_EQ(a->clip.id, "music_race");
    EXPECT_EQ(a->volume, 0) << "the new track fades in";
    EXPECT_TRUE(a->isPlaying());

    RunSeconds(0.25);
    // Half the volume after 0.25 s means a fade of half a second. One frame at 60 per second is
    // worth 0.033, which the tolerance of 0.04 covers.
    EXPECT_NEAR(a->volume, 0.5f, 0.04f);
    EXPECT_NEAR(b->volume, 1 - a->volume, 1e-5f) << "the old track fades out as the new one fades in";
    EXPECT_TRUE(b->isPlaying());

    // This brings the fade to 0.52 s, just past its end. The volumes are then compared exactly, so
    // the fade has to land on 1 and 0.
    RunSeconds(0.27);
    EXPECT_EQ(a->volume, 1);
    EXPECT_EQ(b->volume, 0);
    EXPECT_FALSE(b->isPlaying()) << "the old track stops at volume 0";
    EXPECT_TRUE(a->isPlaying());
}

TEST_F(SoundTest, AskingForTheTrackThatPlaysDoesNotRestartIt) {
    MusicManager* music = MakeMusic();
    music->PlayMainMusic(1);
    RunSeconds(1);
    const float position = music->activeSource->time();
    music->PlayMainMusic(1);
    EXPECT_EQ(audio.Count(AudioCallKind::PLAY), 1u);
    // No frame runs between the two readings, so the position must be identical; a restart would
    // have put it back to the beginning.
    EXPECT_EQ(music->activeSource->time(), position);
    EXPECT_EQ(music->activeSource->volume, 1);
}

TEST_F(SoundTest, StopMusicFadesBothSourcesOutWithinASecond) {
    MusicManager* music = MakeMusic();
    music->PlayMainMusic(1);
    RunSeconds(0.5);
    music->PlayRaceMusic(1);
    RunSeconds(0.1); // both sound now
    // The stop comes about 0.1 s into the crossfade, so it has to silence the outgoing source as
    // well as the active one.
    music->StopMusic();
    RunSeconds(0.5);
    // The master volume falls by 1 per second. A frame is worth 0.017 of that, within the
    // tolerance of 0.02.
    EXPECT_NEAR(music->masterVolume(), 0.5f, 0.02f);
    EXPECT_TRUE(music->sourceA->isPlaying());
    RunSeconds(0.5);
    EXPECT_EQ(music->masterVolume(), 0);
    EXPECT_FALSE(music->sourceA->isPlaying());
    EXPECT_FALSE(music->sourceB->isPlaying());
    EXPECT_TRUE(audio.activeVoices().empty());

    // The next track raises the master volume again.
    music->PlayMainMusic(1);
    RunSeconds(1.1);
    EXPECT_EQ(music->masterVolume(), 1);
    EXPECT_TRUE(music->activeSource->isPlaying());
}

TEST(SoundTable, TheShippedTableHasEveryIdAndTrack) {
    const SoundTable table = SoundTable::Load(GamePaths::AssetsDir() / SoundTable::FILE_NAME);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(table.errors.empty()) << table.errors.front();
    // Sets drop duplicates: a repeated id or a shared clip name cannot make up for a missing one
    // in the two size checks.
    std::set<GameSound> ids;
    std::set<std::string> clips;
    for (const auto& entry : table.sounds) {
        ids.insert(entry.gameSound);
        clips.insert(entry.soundClip.id);
        EXPECT_GT(entry.soundClip.length, 0);
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(GAME_SOUND_COUNT));
    EXPECT_EQ(clips.size(), static_cast<size_t>(GAME_SOUND_COUNT)) << "each effect sounds different";
    for (const AudioClip* clip : {&table.mainMusic, &table.speedBoostMusic, &table.raceMusic,
                                  &table.raceMusicFail, &table.raceMusicSucceed})
        EXPECT_TRUE(clip->valid() && clip->length > 0) << clip->id;
}

TEST(SoundTable, FaultsAreReportedAndTheGoodEntriesKept) {
    // Each case: a table text and a part of the error line it must give.
    const char* music =
        R"("music": {"mainMusic": {"clip": "m", "length": 1}, "speedBoostMusic": {"clip": "s", "length": 1},
        "raceMusic": {"clip": "r", "length": 1}, "raceMusicFail": {"clip": "f", "length": 1},
        "raceMusicSucceed": {"clip": "w", "length": 1}})";
    const std::string good = R"({"id": "BoxOpen", "clip": "box", "length": 0.4})";
    // All texts but the first two hold the valid BoxOpen entry, so the loop can check that one
    // fault does not cost the other entries.
    const std::string cases[][2] = {
        {"not json", "is not valid JSON"},
        {"[1]", "is not a JSON object"},
        {std::string("{\"sounds\": [") + good + R"(, {"id": "Nope", "clip": "x", "length": 1}], )" + music +
             "}",
         "'id' must name"},
        {std::string("{\"sounds\": [") + good + R"(, {"id": "RaceGo", "clip": "", "length": 1}], )" + music +
             "}",
         "'clip' must name"},
        {std::string("{\"sounds\": [") + good + R"(, {"id": "RaceGo", "clip": "go", "length": -1}], )" +
             music + "}",
         "'length' must be"},
        {std::string("{\"sounds\": [") + good + R"(], "music": {}})", "music track 'mainMusic' is missing"},
    };
    engine::LogCapture log; // the faults are logged; keep them out of the test output
    for (const auto& c : cases) {
        const SoundTable table = SoundTable::Parse(c[0], "test.json");
        ASSERT_FALSE(table.errors.empty()) << c[0];
        // Any error line may hold the expected part. A table with a single valid sound also gets
        // an error for each missing id, so the wanted line need not be the first.
        bool found = false;
        for (const auto& line : table.errors)
            found = found || line.find(c[1]) != std::string::npos;
        EXPECT_TRUE(found) << "expected an error about " << c[1] << " for " << c[0];
        // rfind with position 0 can match only at the start, which makes this a test for a prefix.
        EXPECT_EQ(table.errors.front().rfind("test.json: ", 0), 0u) << "errors name the file";
        if (c[0] != std::string("not json") && c[0] != std::string("[1]")) {
            ASSERT_EQ(table.sounds.size(), 1u) << c[0];
            EXPECT_EQ(table.sounds[0].soundClip.id, "box");
        }
    }
    // Every missing id is named.
    const SoundTable partial =
        SoundTable::Parse(std::string("{\"sounds\": [") + good + "], " + music + "}", "t");
    // Only BoxOpen is given, so each of the other ids yields one error. The music is still read in
    // spite of them.
    EXPECT_EQ(partial.errors.size(), static_cast<size_t>(GAME_SOUND_COUNT - 1));
    EXPECT_EQ(partial.mainMusic.id, "m");
}

// Built on GameFixture because StartupFixture registers a mixer in SetUp, which would defeat the
// first check of the test.
class FallbackMixerTest : public GameFixture {};

TEST_F(FallbackMixerTest, WithoutAMixerServiceTheGameProvidesOne) {
    ASSERT_EQ(runtime().GetService<engine::AudioMixer>(), nullptr);
    engine::AudioMixer* mixer = EnsureGameMixer();
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(runtime().GetService<engine::AudioMixer>(), mixer);
    EXPECT_TRUE(mixer->HasParameter(MASTER_VOLUME_PARAM));
    EXPECT_TRUE(mixer->HasParameter(MUSIC_VOLUME_PARAM));
    // Asking again must return the registered mixer; a second one would lose the levels already
    // set on the first.
    EXPECT_EQ(EnsureGameMixer(), mixer);
}

} // namespace
} // namespace pitlane::game::test
