/*
 * Checks the mixer's decibel arithmetic and how an AudioSource turns play, pause, seek and
 * property changes into calls on an AudioOut. The source tests register a recording output and a
 * mixer as services of a Runtime and step its frames by hand, sixty to the second, so each clip
 * ends on a frame that can be worked out. The source's own answers are checked beside the recorded
 * calls, because it keeps time by itself and does not wait for the output to report an end.
 */
#include "engine/platform/Audio.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pitlane::engine;

namespace {

// dB -> linear gain, including the silent floor and the boost cap.
struct GainCase {
    float dB;
    float gain;
};

class DbToGainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(DbToGainTest, ConvertsDecibelsToLinearGain) {
    const GainCase& c = GetParam();
    // The tolerance is absolute up to gain 1 and relative above it: 1e-5 at gain 0.1, but 1e-4 at
    // gain 10, where a float is coarser.
    EXPECT_NEAR(AudioMixer::DbToGain(c.dB), c.gain, 1e-5f * std::max(1.0f, c.gain)) << c.dB << " dB";
}

// Gain is 10^(dB/20), so -20 dB gives 0.1. The floor is a step, not a slope: -79.9 dB still gives
// 1.0116e-4, while -80 dB gives 0, and the tolerance of 1e-5 is small enough to tell the two
// apart. 40 dB would be a gain of 100 but is held at 10, and NaN is silent.
INSTANTIATE_TEST_SUITE_P(Table, DbToGainTest,
                         ::testing::Values(GainCase{0.0f, 1.0f}, GainCase{-6.0206f, 0.5f},
                                           GainCase{-20.0f, 0.1f}, GainCase{-40.0f, 0.01f},
                                           GainCase{-79.9f, 1.0116e-4f}, GainCase{-80.0f, 0.0f},
                                           GainCase{-200.0f, 0.0f}, GainCase{6.0206f, 2.0f},
                                           GainCase{20.0f, 10.0f}, GainCase{40.0f, 10.0f},
                                           GainCase{NAN, 0.0f}));

TEST(AudioMixerTest, GainToDbInvertsWithinTheRange) {
    // The values stay inside the two limits, because at a limit many inputs share one gain and the
    // way back is lost.
    for (float dB : {-79.0f, -40.0f, -12.5f, -3.0f, 0.0f, 4.0f, 19.0f})
        EXPECT_NEAR(AudioMixer::GainToDb(AudioMixer::DbToGain(dB)), dB, 1e-3f);
    // Zero and negative gains have no logarithm and map to the floor; 1000 would be 60 dB and is
    // held at the top.
    EXPECT_EQ(AudioMixer::GainToDb(0.0f), AudioMixer::MIN_DB);
    EXPECT_EQ(AudioMixer::GainToDb(-1.0f), AudioMixer::MIN_DB);
    EXPECT_EQ(AudioMixer::GainToDb(1000.0f), AudioMixer::MAX_DB);
}

TEST(AudioMixerTest, ExposedParametersSetGetClampAndReset) {
    AudioMixer mixer;
    mixer.AddParameter("MusicVolume");
    mixer.AddParameter("SfxVolume", -6.0f);

    float value = 123.0f;
    EXPECT_FALSE(mixer.GetFloat("Missing", value));
    EXPECT_EQ(value, 123.0f) << "out stays untouched for an unknown name";
    // Setting an unknown name fails and must not create it as a side effect, which the
    // HasParameter line confirms.
    EXPECT_FALSE(mixer.SetFloat("Missing", -10.0f));
    EXPECT_FALSE(mixer.HasParameter("Missing"));

    ASSERT_TRUE(mixer.GetFloat("SfxVolume", value));
    EXPECT_EQ(value, -6.0f);
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -20.0f));
    ASSERT_TRUE(mixer.GetFloat("MusicVolume", value));
    EXPECT_EQ(value, -20.0f);
    EXPECT_NEAR(mixer.GroupGain("MusicVolume"), 0.1f, 1e-6f);

    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -500.0f));
    ASSERT_TRUE(mixer.GetFloat("MusicVolume", value));
    EXPECT_EQ(value, AudioMixer::MIN_DB);
    EXPECT_EQ(mixer.GroupGain("MusicVolume"), 0.0f);
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", 99.0f));
    ASSERT_TRUE(mixer.GetFloat("MusicVolume", value));
    EXPECT_EQ(value, AudioMixer::MAX_DB);

    // NaN compares false with both limits, so a plain clamp would let it through; it has to be
    // turned away before that, unlike -500 and 99 above, which are clamped and accepted.
    EXPECT_FALSE(mixer.SetFloat("SfxVolume", NAN));
    ASSERT_TRUE(mixer.GetFloat("SfxVolume", value));
    EXPECT_EQ(value, -6.0f) << "NaN leaves the parameter as it was";

    // MusicVolume was added without a value, so clearing takes it from MAX_DB back to 0 dB.
    EXPECT_TRUE(mixer.ClearFloat("MusicVolume"));
    ASSERT_TRUE(mixer.GetFloat("MusicVolume", value));
    EXPECT_EQ(value, 0.0f);

    // An empty or unknown group name passes sound at full gain, so a source with no group set is
    // heard and not silenced.
    EXPECT_EQ(mixer.GroupGain(""), 1.0f);
    EXPECT_EQ(mixer.GroupGain("Missing"), 1.0f);
    EXPECT_EQ(mixer.ParameterNames(), (std::vector<std::string>{"MusicVolume", "SfxVolume"}));
}

// Gives each source test its own Runtime, recording output and mixer. The fixture owns the two
// services and hands the Runtime only their addresses, so a test can replace one, as the test
// without an output does.
class AudioSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Some state, such as the listener volume, belongs to the process and not to the Runtime.
        // It is reset before and after each test, so nothing leaks in from an earlier test or out
        // to a later one.
        ResetProcessState();
        rt.SetService<AudioOut>(&out);
        rt.SetService<AudioMixer>(&mixer);
        mixer.AddParameter("SfxVolume");
    }
    void TearDown() override { ResetProcessState(); }

    // Outside BeginBuild and EndBuild the source is enabled before its clip is assigned, so
    // playOnAwake starts nothing and the tests call Play themselves. Inside such a pair the clip
    // is there by the time the source wakes.
    AudioSource* MakeSource(const AudioClip& clip = {}) {
        auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        source->clip = clip;
        return source;
    }

    Runtime rt;
    RecordingAudioOut out;
    AudioMixer mixer;
};

TEST_F(AudioSourceTest, NonLoopingClipStopsAfterLengthOverPitchOfGameTime) {
    AudioSource* source = MakeSource({"engine-start", 0.5f});
    source->pitch = 2.0f; // 0.25 s = 15 frames
    // Idle frames first, so the test fails if the length is counted from the start of the Runtime
    // and not from Play.
    rt.RunFrames(3);
    source->Play();
    ASSERT_EQ(out.Count(AudioCallKind::PLAY), 1u);
    const AudioCall play = out.calls().back();
    EXPECT_EQ(play.clipId, "engine-start");
    EXPECT_EQ(play.pitch, 2.0f);
    EXPECT_FALSE(play.loop);
    EXPECT_TRUE(source->isPlaying());

    // One frame short of the end. time() is the position in the clip, not the time elapsed: 14
    // frames at pitch 2 give 0.4667 s of 0.5 s, and the 15th reaches the end.
    rt.RunFrames(14);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 14.0 / 60.0 * 2.0, 1e-4);
    EXPECT_EQ(out.activeVoices().size(), 1u);

    rt.RunFrames(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_TRUE(out.activeVoices().empty()) << "the voice is stopped when the clip ends";
    ASSERT_EQ(out.Count(AudioCallKind::STOP), 1u);
    // The STOP has to name the voice that PLAY started, or another sound would be cut off.
    EXPECT_EQ(out.CallsOf(AudioCallKind::STOP)[0].voice, play.voice);

    rt.RunFrames(30);
    EXPECT_EQ(out.Count(AudioCallKind::STOP), 1u) << "an ended clip is stopped once";
}

TEST_F(AudioSourceTest, OneShotStopsAfterItsClipLength) {
    AudioSource* source = MakeSource();
    // This source has no clip, so isPlaying is true through the one-shot alone; 0.25 s is 15
    // frames.
    source->PlayOneShot({"coin", 0.25f});
    EXPECT_TRUE(source->isPlaying());
    rt.RunFrames(14);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->oneShotCount(), 1u);
    rt.RunFrames(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->oneShotCount(), 0u);
    EXPECT_TRUE(out.activeVoices().empty());
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheClip) {
    AudioSource* source = MakeSource({"music", 10.0f});
    source->loop = true;
    source->Play();
    AudioClip coin{"coin", 0.5f};
    // The second argument scales the gain of this one-shot only; the later call without it plays
    // at 1.
    source->PlayOneShot(coin, 0.5f);
    rt.RunFrames(10);
    source->PlayOneShot(coin);

    auto plays = out.CallsOf(AudioCallKind::PLAY);
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[1].clipId, "coin");
    EXPECT_EQ(plays[2].clipId, "coin");
    EXPECT_NE(plays[1].voice, plays[2].voice);
    EXPECT_FLOAT_EQ(plays[1].gain, 0.5f);
    EXPECT_FLOAT_EQ(plays[2].gain, 1.0f);
    EXPECT_EQ(out.Count(AudioCallKind::STOP), 0u) << "a second one-shot cuts off nothing";
    EXPECT_EQ(out.ActiveClips(), (std::vector<std::string>{"music", "coin", "coin"}));

    rt.RunFrames(20); // the first coin ends at 30 frames, the second at 40
    EXPECT_EQ(out.ActiveClips(), (std::vector<std::string>{"music", "coin"}));
    rt.RunFrames(10);
    EXPECT_EQ(out.ActiveClips(), (std::vector<std::string>{"music"}));
    EXPECT_TRUE(source->isPlaying()) << "the looping clip goes on";

    // A fresh coin, so that Stop has both the loop and a one-shot to silence.
    source->PlayOneShot(coin);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(out.activeVoices().empty()) << "Stop silences the clip and its one-shots";
}

TEST_F(AudioSourceTest, LoopingClipWrapsAndPlayRestarts) {
    AudioSource* source = MakeSource({"idle-hum", 0.5f});
    source->loop = true;
    source->Play();
    rt.RunFrames(40); // 0.6667 s into a 0.5 s loop
    EXPECT_TRUE(source->isPlaying());
    // 0.6667 s less one pass of 0.5 s leaves 0.1667 s: the position wraps and keeps the remainder,
    // where a jump back to 0 would drift.
    EXPECT_NEAR(source->time(), 40.0 / 60.0 - 0.5, 1e-4);
    EXPECT_TRUE(out.CallsOf(AudioCallKind::PLAY)[0].loop);

    // Play on a source that is playing, unlike on a paused one, stops the old voice and starts a
    // new one from 0: one STOP and a second PLAY.
    source->Play();
    EXPECT_EQ(source->time(), 0.0f);
    auto plays = out.CallsOf(AudioCallKind::PLAY);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(out.Count(AudioCallKind::STOP), 1u);
    EXPECT_EQ(out.activeVoices().size(), 1u) << "restarting replaces the voice";
}

TEST_F(AudioSourceTest, TurningLoopOffEndsTheClipAtTheEndOfThisPass) {
    AudioSource* source = MakeSource({"idle-hum", 0.5f});
    source->loop = true;
    source->Play();
    rt.RunFrames(42); // 0.7 s: 0.2 s into the second pass
    source->loop = false;
    rt.Step(); // 0.2167 s into the pass: 0.2833 s = 17 frames left
    // The source notices the changed field in its update and passes it on, so the output's voice
    // does not wrap again either.
    ASSERT_EQ(out.Count(AudioCallKind::SET_LOOP), 1u);
    EXPECT_FALSE(out.CallsOf(AudioCallKind::SET_LOOP)[0].loop);
    rt.RunFrames(16);
    EXPECT_TRUE(source->isPlaying());
    rt.RunFrames(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(out.activeVoices().empty());
}

TEST_F(AudioSourceTest, PauseHoldsTimeAndPlayResumes) {
    AudioSource* source = MakeSource({"jingle", 1.0f});
    source->Play();
    source->PlayOneShot({"coin", 0.5f});
    rt.RunFrames(12);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // One PAUSE for the clip and one for the coin, since each has its own voice.
    EXPECT_EQ(out.Count(AudioCallKind::PAUSE), 2u);
    float held = source->time();
    EXPECT_NEAR(held, 0.2f, 1e-4f);

    // 120 frames are 2 s, longer than what is left of either sound, so both would have ended if
    // paused time counted. The held time is compared exactly because nothing may be added to it.
    rt.RunFrames(120);
    EXPECT_EQ(source->time(), held);
    EXPECT_EQ(source->oneShotCount(), 1u) << "a paused one-shot does not run out";
    EXPECT_EQ(out.Count(AudioCallKind::STOP), 0u);

    source->Play();
    EXPECT_EQ(out.Count(AudioCallKind::RESUME), 2u);
    EXPECT_EQ(out.Count(AudioCallKind::PLAY), 2u) << "Play on a paused source resumes it";
    rt.RunFrames(18); // the one-shot had 0.3 s left
    EXPECT_EQ(source->oneShotCount(), 0u);
    EXPECT_TRUE(source->isPlaying());
    rt.RunFrames(30); // the clip had 0.8 s left
    EXPECT_FALSE(source->isPlaying());
}

// The gain sent out is the product of volume, mixer group and listener volume. At the start that
// is 0.5 x 0.1 (-20 dB) x 1 = 0.05; halving the listener volume makes it 0.025.
TEST_F(AudioSourceTest, GainFollowsVolumeMuteMixerGroupAndListener) {
    AudioSource* source = MakeSource({"music", 60.0f});
    source->loop = true;
    source->volume = 0.5f;
    source->outputGroup = "SfxVolume";
    mixer.SetFloat("SfxVolume", -20.0f);
    source->Play();
    EXPECT_NEAR(out.calls().back().gain, 0.05f, 1e-6f);

    // Each change reaches the playing voice at the next update, as a SET_GAIN call.
    auto gainAfterStep = [&] {
        // Asking for exactly one more call catches both a change that is missed and one that is
        // sent twice.
        size_t before = out.calls().size();
        rt.Step();
        EXPECT_EQ(out.calls().size(), before + 1);
        EXPECT_EQ(out.calls().back().kind, AudioCallKind::SET_GAIN);
        return out.calls().back().gain;
    };
    AudioListener::SetVolume(0.5f);
    EXPECT_NEAR(gainAfterStep(), 0.025f, 1e-6f);

    // Muting sends gain 0 and leaves the voice running, so unmuting needs no new PLAY.
    source->mute = true;
    EXPECT_EQ(gainAfterStep(), 0.0f);
    size_t calls = out.calls().size();
    rt.RunFrames(5);
    EXPECT_EQ(out.calls().size(), calls) << "an unchanged gain is not sent again";

    source->mute = false;
    EXPECT_NEAR(gainAfterStep(), 0.025f, 1e-6f);
    mixer.SetFloat("SfxVolume", AudioMixer::MIN_DB);
    EXPECT_EQ(gainAfterStep(), 0.0f) << "-80 dB silences the group";

    // Two changes before one step still make a single call: volume 7 counts as 1, 0 dB as 1 and
    // the listener as 0.5, which gives 0.5.
    source->volume = 7.0f;
    mixer.SetFloat("SfxVolume", 0.0f);
    EXPECT_NEAR(gainAfterStep(), 0.5f, 1e-6f) << "volume is clamped to 1";

    AudioListener::SetVolume(3.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::SetVolume(NAN);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    ResetProcessState();
    // A value other than 1 is set first, so that the reset has something to undo.
    AudioListener::SetVolume(0.25f);
    ResetProcessState();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioSourceTest, PitchChangeWhilePlayingKeepsThePositionAndShortensTheRest) {
    AudioSource* source = MakeSource({"rev", 1.0f});
    source->Play();
    rt.RunFrames(30); // 0.5 s in
    source->pitch = 2.0f;
    rt.Step(); // the new pitch counts from this frame's update
    // The frame that notices the change still advances at the old rate, to 0.5167 s, which leaves
    // the 0.4833 s used below.
    ASSERT_EQ(out.Count(AudioCallKind::SET_PITCH), 1u);
    EXPECT_EQ(out.CallsOf(AudioCallKind::SET_PITCH)[0].pitch, 2.0f);
    rt.RunFrames(14); // 0.4833 s were left at twice the rate: 14.5 frames
    EXPECT_TRUE(source->isPlaying());
    // 14 frames at pitch 2 reached 0.9833 s; the next one crosses the end at 1.0 s, and the second
    // leaves room for the half frame.
    rt.RunFrames(2);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    // The source wakes at EndBuild, when clip and loop are already set, so it starts without a
    // call to Play.
    rt.BeginBuild();
    AudioSource* source = MakeSource({"crowd", 5.0f});
    source->loop = true;
    rt.EndBuild();
    EXPECT_TRUE(source->isPlaying());
    ASSERT_EQ(out.Count(AudioCallKind::PLAY), 1u);

    // The horn would run for 2 s more, so disabling has to stop the one-shot's voice as well as
    // the loop's.
    source->PlayOneShot({"horn", 2.0f});
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(out.activeVoices().empty());

    LogCapture log;
    source->Play();
    source->PlayOneShot({"horn", 2.0f});
    // The two are the crowd and the horn from before; the calls on the disabled source add none
    // and leave a log line.
    EXPECT_EQ(out.Count(AudioCallKind::PLAY), 2u) << "a disabled source plays nothing";
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains("disabled"));

    source->gameObject()->SetActive(true);
    EXPECT_TRUE(source->isPlaying()) << "enabled again, playOnAwake plays again";

    rt.BeginBuild();
    AudioSource* quiet = MakeSource({"crowd", 5.0f});
    // The flag has to be cleared before EndBuild, since it is read when the source wakes.
    quiet->playOnAwake = false;
    rt.EndBuild();
    EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(AudioSourceTest, DestroyStopsEverything) {
    AudioSource* source = MakeSource({"music", 5.0f});
    source->Play();
    source->PlayOneShot({"coin", 3.0f});
    Destroy(source->gameObject());
    // Both sounds have seconds left, so after a single frame only the destruction can have emptied
    // the output.
    rt.Step();
    EXPECT_TRUE(out.activeVoices().empty());
}

TEST_F(AudioSourceTest, SetTimeSeeksWhilePlayingAndSetsTheStartWhileStopped) {
    AudioSource* source = MakeSource({"lap", 2.0f});
    // On a stopped source this sets where the next Play begins: 1.5 s into a 2 s clip leaves 0.5
    // s, or 30 frames.
    source->SetTime(1.5f);
    source->Play();
    EXPECT_FLOAT_EQ(out.calls().back().seconds, 1.5f);
    rt.RunFrames(29);
    EXPECT_TRUE(source->isPlaying());
    rt.RunFrames(1);
    EXPECT_FALSE(source->isPlaying());

    source->Play();
    EXPECT_EQ(out.calls().back().seconds, 0.0f) << "after the end the next Play starts over";
    // 9 s lies past the end and is clamped to the clip's 2 s. The seek itself does not end the
    // clip; the next update finds it at its end.
    source->SetTime(9.0f);
    ASSERT_EQ(out.calls().back().kind, AudioCallKind::SEEK);
    EXPECT_FLOAT_EQ(out.calls().back().seconds, 2.0f);
    rt.Step();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, WithoutAnAudioOutSourcesStillKeepTime) {
    // A null service takes the output away, and the source then runs on its own count: the clip
    // ends at frame 30, the one-shot at frame 60.
    rt.SetService<AudioOut>(nullptr);
    AudioSource* source = MakeSource({"engine-start", 0.5f});
    source->Play();
    source->PlayOneShot({"coin", 1.0f});
    rt.RunFrames(30);
    EXPECT_TRUE(source->isPlaying()) << "the one-shot still sounds";
    rt.RunFrames(30);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(out.calls().empty());
}

TEST_F(AudioSourceTest, OddClipsAndPitchesNeitherCrashNorHang) {
    // A NaN length never compares as reached, so without special care this clip would play for
    // ever.
    AudioSource* source = MakeSource({"blip", NAN});
    source->Play();
    rt.Step();
    EXPECT_FALSE(source->isPlaying()) << "a clip without a length ends at once";

    source->clip = {"held", 1.0f};
    source->pitch = 0.0f;
    source->Play();
    // 600 frames are 10 s, ten times the clip's length, and still the position does not move.
    rt.RunFrames(600);
    EXPECT_TRUE(source->isPlaying()) << "pitch 0 holds the clip";

    source->pitch = -9.0f; // clamped to -3: backwards at three times the rate
    rt.Step();
    EXPECT_EQ(out.calls().back().pitch, -3.0f);
    // A clip running backwards ends at its start, and this one was held at position 0, so it has
    // nothing left to play.
    rt.RunFrames(20);
    EXPECT_FALSE(source->isPlaying());

    // An empty clip starts neither as the source's clip nor as a one-shot, and neither call may
    // crash.
    source->clip = {};
    source->Play();
    source->PlayOneShot({});
    EXPECT_FALSE(source->isPlaying());
}

} // namespace
