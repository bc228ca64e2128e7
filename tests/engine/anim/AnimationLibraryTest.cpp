/*
 * Feeds animation JSON to the library's parser and loaders and checks both what is built and what
 * is reported. A fault in one controller leaves out that controller and keeps its neighbours,
 * while the broken files tried here yield an empty library; in both cases the result carries error
 * lines and a library that can still be asked. The last tests go through real files and the
 * process-wide default library, which the fixture clears after each test.
 */
#include "engine/anim/AnimationLibrary.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace pitlane::engine;

namespace {

// A file with one good controller beside the one under test.
std::string WithBadController(const std::string& bad) {
    // The doubled braces are literal braces to fmt and the single pair takes the controller under
    // test. The inserted text is not scanned again, so the cases write their JSON with ordinary
    // braces. The clip "Pop" has its event at time 1 with a duration of 1, which shows that an
    // event exactly at the end is accepted.
    return fmt::format(R"({{
  "clips": {{ "Pop": {{ "duration": 1, "events": [ {{ "time": 1, "function": "Done" }} ] }} }},
  "controllers": {{
    "Good": {{
      "parameters": {{ "Go": "trigger" }},
      "states": {{ "A": {{ "duration": 1 }}, "B": {{ "clip": "Pop" }} }},
      "transitions": [ {{ "from": "A", "to": "B", "when": [ {{ "param": "Go" }} ] }} ]
    }},
    "Bad": {}
  }}
}})",
                       bad);
}

// Gives an empty folder for one test; what an earlier run left there is removed first, so an old
// file cannot be loaded by mistake.
std::filesystem::path TempDir(const std::string& name) {
    auto dir = std::filesystem::path(PITLANE_TEST_TMP) / "anim" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Shared by the tests that may set the default library, which outlives a single test.
class AnimationLibraryTest : public ::testing::Test {
  protected:
    // Without the reset a library loaded by one test would still be the default in the next.
    void TearDown() override { ResetProcessState(); }
};

} // namespace

TEST_F(AnimationLibraryTest, ReadsControllersStatesTransitionsAndClips) {
    // The events stand out of time order and the any-state transition stands second, so the order
    // checked below can only come from the parser. The clip "Toast" says nothing of looping; the
    // state that uses it does.
    auto result = AnimationLibrary::Parse(R"({
      "clips": { "Toast": { "duration": 2, "events": [
          { "time": 2, "function": "End" }, { "time": 0.5, "function": "Mid", "int": 3, "float": 1.5, "string": "s" } ] } },
      "controllers": { "Space": {
        "parameters": { "Open": "trigger", "On": { "type": "bool", "default": true },
                        "Kind": { "type": "int", "default": 2 }, "Speed": { "type": "float", "default": 0.25 } },
        "defaultState": "Idle",
        "states": { "Open": { "duration": 0.5, "speed": 2 }, "Idle": { "duration": 1, "loop": true },
                    "Toast": { "clip": "Toast", "loop": true } },
        "transitions": [
          { "from": "Open", "to": "Idle", "exitTime": 1 },
          { "from": "any", "to": "Open", "when": [ { "param": "Open" } ] },
          { "from": "Idle", "to": "Toast", "when": [ { "param": "On", "equals": false }, { "param": "Kind", "notEquals": 2 },
                                                    { "param": "Speed", "less": 0.5 } ] } ] } } })");
    // Stops here on a parse failure, since the lookups below need the library's contents; the
    // first error is shown.
    ASSERT_TRUE(result.ok()) << result.errors.front();
    const AnimationClipDef* clip = result.library->FindClip("Toast");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->events.size(), 2u);
    // Events come sorted by time.
    EXPECT_EQ(clip->events[0].functionName, "Mid");
    // The optional values given with the event must arrive with it after sorting; the other event
    // has none.
    EXPECT_EQ(clip->events[0].intParameter, 3);
    EXPECT_FLOAT_EQ(clip->events[0].floatParameter, 1.5f);
    EXPECT_EQ(clip->events[0].stringParameter, "s");

    const AnimatorControllerDef* c = result.library->FindController("Space");
    ASSERT_NE(c, nullptr);
    // The default state is kept as an index into the states, so it is checked by the name found
    // there and not by a fixed position.
    EXPECT_EQ(c->states[static_cast<size_t>(c->defaultState)].name, "Idle");
    // A bool default is stored as a number, true as 1.
    EXPECT_EQ(c->parameters[static_cast<size_t>(c->FindParameter("On"))].defaultValue, 1);
    EXPECT_EQ(c->parameters[static_cast<size_t>(c->FindParameter("Kind"))].defaultValue, 2);
    EXPECT_FLOAT_EQ(c->states[static_cast<size_t>(c->FindState("Open"))].speed, 2);
    // The state's own copy of the clip combines two sources: the duration of 2 comes from the
    // named clip, the looping from the state.
    const AnimatorStateDef& toast = c->states[static_cast<size_t>(c->FindState("Toast"))];
    EXPECT_TRUE(toast.clip.loop);
    EXPECT_FLOAT_EQ(toast.clip.duration, 2);
    // Any-state transitions are tried first.
    ASSERT_EQ(c->transitions.size(), 3u);
    // The any-state transition moves from second place to first; the other two keep their order in
    // the file, "Open" to "Idle" and then "Idle" to "Toast".
    EXPECT_EQ(c->transitions[0].from, AnimatorTransitionDef::ANY_STATE);
    // The exit time is optional. The fallback of -1 makes a missing one fail the comparison
    // instead of throwing.
    EXPECT_EQ(c->transitions[1].exitTime.value_or(-1), 1.0f);
    ASSERT_EQ(c->transitions[2].conditions.size(), 3u);
    // Conditions keep their order. For a bool, "equals": false becomes an operator of its own, so
    // no value has to be compared.
    EXPECT_EQ(c->transitions[2].conditions[0].op, ConditionOp::IS_FALSE);
    EXPECT_EQ(c->transitions[2].conditions[1].op, ConditionOp::NOT_EQUALS);
    EXPECT_EQ(c->transitions[2].conditions[2].op, ConditionOp::LESS);
}

// Each controller is parsed beside a good one. The case passes when an error line names both the
// fault and the controller, the bad controller is absent and the good one is still there.
TEST_F(AnimationLibraryTest, BadControllersAreLeftOutWithAClearErrorLine) {
    // The controller is the JSON put in as "Bad"; the fragment is the part of the message that
    // identifies the fault.
    struct BadCase {
        const char* name;
        std::string controller;
        const char* fragment;
    };
    // Messages count transitions and events from 1, so the first entry of a list is "transition 1"
    // or "event 1". An event may not lie past its clip: 1.5 is refused for a duration of 1. A
    // transition needs a condition or an exit time, as otherwise nothing would hold it back.
    const BadCase cases[] = {
        {"transition to an unknown state",
         R"({ "states": { "A": { "duration": 1 } }, "transitions": [ { "from": "A", "to": "Nowhere", "exitTime": 1 } ] })",
         "transition 1 (A -> Nowhere): unknown state 'Nowhere'"},
        {"transition from an unknown state",
         R"({ "states": { "A": { "duration": 1 } }, "transitions": [ { "from": "Gone", "to": "A", "exitTime": 1 } ] })",
         "unknown state 'Gone'"},
        {"negative duration", R"({ "states": { "A": { "duration": -1 } } })",
         "state 'A': 'duration' must not be negative"},
        {"zero duration", R"({ "states": { "A": { "duration": 0 } } })", "'duration' must be above 0"},
        {"missing duration", R"({ "states": { "A": { "loop": true } } })", "'duration' is missing"},
        {"negative event time",
         R"({ "states": { "A": { "duration": 1, "events": [ { "time": -0.1, "function": "F" } ] } } })",
         "event 1 'F': 'time' must not be negative"},
        {"event beyond the clip",
         R"({ "states": { "A": { "duration": 1, "events": [ { "time": 1.5, "function": "Late" } ] } } })",
         "event 1 'Late': time 1.5 lies beyond the clip's end at 1"},
        {"event without a function",
         R"({ "states": { "A": { "duration": 1, "events": [ { "time": 0.5 } ] } } })",
         "'function' must name the handler"},
        {"negative exit time",
         R"({ "states": { "A": { "duration": 1 } }, "transitions": [ { "from": "A", "to": "A", "exitTime": -2 } ] })",
         "'exitTime' must not be negative"},
        {"unknown parameter in a condition",
         R"({ "states": { "A": { "duration": 1 } }, "transitions": [ { "from": "any", "to": "A", "when": [ { "param": "Nope" } ] } ] })",
         "unknown parameter 'Nope'"},
        {"bool compared with greater",
         R"({ "parameters": { "On": "bool" }, "states": { "A": { "duration": 1 } },
              "transitions": [ { "from": "any", "to": "A", "when": [ { "param": "On", "greater": 0 } ] } ] })",
         "bool 'On' compares only with \"equals\""},
        {"float compared for equality",
         R"({ "parameters": { "F": "float" }, "states": { "A": { "duration": 1 } },
              "transitions": [ { "from": "any", "to": "A", "when": [ { "param": "F", "equals": 1 } ] } ] })",
         "float 'F' needs greater or less"},
        {"trigger with a comparison",
         R"({ "parameters": { "T": "trigger" }, "states": { "A": { "duration": 1 } },
              "transitions": [ { "from": "any", "to": "A", "when": [ { "param": "T", "equals": true } ] } ] })",
         "trigger 'T' takes no comparison"},
        {"transition that would fire every frame",
         R"({ "states": { "A": { "duration": 1 }, "B": { "duration": 1 } }, "transitions": [ { "from": "A", "to": "B" } ] })",
         "needs a condition ('when') or an 'exitTime'"},
        {"unknown default state", R"({ "defaultState": "Z", "states": { "A": { "duration": 1 } } })",
         "default state \"Z\" is not a state"},
        {"unknown clip", R"({ "states": { "A": { "clip": "Missing" } } })",
         "state 'A': unknown clip 'Missing'"},
        {"clip and inline duration", R"({ "states": { "A": { "clip": "Pop", "duration": 1 } } })",
         "give either 'clip' or 'duration'"},
        {"misspelt field", R"({ "states": { "A": { "duration": 1, "loops": true } } })",
         "unknown field 'loops'"},
        {"bad parameter type", R"({ "parameters": { "P": "string" }, "states": { "A": { "duration": 1 } } })",
         "parameter 'P': type \"string\" is not one of bool, int, float, trigger"},
        {"default of the wrong type",
         R"({ "parameters": { "N": { "type": "int", "default": 0.5 } }, "states": { "A": { "duration": 1 } } })",
         "default 0.5 does not suit the type"},
        {"no states", R"({ "parameters": {} })", "'states' is missing"},
        {"empty states", R"({ "states": {} })", "'states' must be an object with at least one state"},
        {"reserved state name", R"({ "states": { "any": { "duration": 1 } } })", "the name is reserved"},
        {"not an object", R"([1, 2])", "controller 'Bad': must be an object"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure in this pass, since the checks below are the same
        // for every row.
        SCOPED_TRACE(c.name);
        // A new capture for each case, made before parsing, so the first line looked at below
        // comes from this case.
        LogCapture log;
        AnimationLoadResult result = AnimationLibrary::Parse(WithBadController(c.controller));
        EXPECT_FALSE(result.ok());
        ASSERT_FALSE(result.errors.empty());
        // The fragment and the controller's name must stand in the same line; found in two
        // separate lines they would not show which controller is at fault.
        bool found = false;
        for (const auto& line : result.errors) {
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix. No file name is passed to the parser here, and the lines carry the default
            // one.
            EXPECT_EQ(line.rfind("animations.json: ", 0), 0u) << line;
            if (line.find(c.fragment) != std::string::npos &&
                line.find("controller 'Bad'") != std::string::npos)
                found = true;
        }
        EXPECT_TRUE(found) << "first error: " << result.errors.front();
        // Every error also reaches the log as an error line.
        EXPECT_TRUE(log.Contains(c.fragment));
        EXPECT_EQ(log.Lines().front().level, LogLevel::ERROR);
        EXPECT_EQ(result.library->FindController("Bad"), nullptr);
        // One bad controller must not cost the game the others in the file.
        EXPECT_NE(result.library->FindController("Good"), nullptr);
    }
}

// These faults lie outside any single controller: in the JSON itself, at the top level or in a
// shared clip.
TEST_F(AnimationLibraryTest, BrokenFilesGiveAnEmptyLibraryAndAnError) {
    struct FileCase {
        const char* name;
        const char* text;
        const char* fragment;
    };
    const FileCase cases[] = {
        {"not JSON", "{ \"controllers\": ", "not valid JSON"},
        {"top level is a list", "[]", "the top level must be an object"},
        {"controllers is a list", R"({ "controllers": [] })", "'controllers' must be an object"},
        {"clip with a bad event",
         R"({ "clips": { "C": { "duration": 1, "events": [ { "time": 2, "function": "F" } ] } } })",
         "clip 'C', event 1 'F': time 2 lies beyond"},
        {"unknown top-level field", R"({ "controler": {} })", "unknown field 'controler'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the name that error lines start with in place of the default.
        AnimationLoadResult result = AnimationLibrary::Parse(c.text, "broken.json");
        ASSERT_FALSE(result.ok());
        // Stricter than the controller cases: the very first error has to be the expected one.
        EXPECT_NE(result.errors.front().find(c.fragment), std::string::npos) << result.errors.front();
        EXPECT_EQ(result.errors.front().rfind("broken.json: ", 0), 0u);
        // Even a failed parse hands back a library, empty but not null, so lookups on it find
        // nothing instead of failing.
        ASSERT_NE(result.library, nullptr);
        EXPECT_TRUE(result.library->controllers().empty());
        EXPECT_TRUE(result.library->clips().empty());
    }
}

// The folder exists but holds no file. Load reports this in its result and in the log, and
// LoadDefault returns false.
TEST_F(AnimationLibraryTest, MissingFileIsAnErrorNotACrash) {
    auto dir = TempDir("missing");
    LogCapture log;
    AnimationLoadResult result = AnimationLibrary::Load(dir / "animations.json");
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(log.Contains("cannot open the animation file"));
    ASSERT_NE(result.library, nullptr);
    EXPECT_FALSE(AnimationLibrary::LoadDefault(dir));
    // After the failed load the default can still be dereferenced and simply has no controllers.
    EXPECT_TRUE(AnimationLibrary::Default()->controllers().empty());
}

TEST_F(AnimationLibraryTest, LoadDefaultReadsTheFolderAndResetClearsIt) {
    auto dir = TempDir("default");
    {
        // The block closes the file before it is loaded; the name comes from the library's
        // constant, so the test follows it if it changes.
        std::ofstream out(dir / AnimationLibrary::FILE_NAME);
        // Here the controller called "Bad" is a valid one, so both controllers are expected.
        out << WithBadController(R"({ "states": { "A": { "duration": 1 } } })");
    }
    EXPECT_TRUE(AnimationLibrary::LoadDefault(dir));
    EXPECT_NE(AnimationLibrary::Default()->FindController("Good"), nullptr);
    EXPECT_NE(AnimationLibrary::Default()->FindController("Bad"), nullptr);
    // Called in the test itself to see its effect; TearDown calls it once more afterwards, so it
    // must bear being repeated.
    ResetProcessState();
    // After the reset there is still a default library to ask, but the controller loaded above is
    // gone from it.
    EXPECT_EQ(AnimationLibrary::Default()->FindController("Good"), nullptr);
}
