#pragma once
// The onboarding's script as data (assets/onboarding.json): one row per step value with its entry
// actions (some delayed), how it is advanced (character button, nanny re-entry, a whitelisted button, a
// new-car reveal, the board's and the menus' reports) and its gate (crate drops, the board's level mask,
// track drops, whitelisted buttons); the HUD buttons shown from a step on; and the widget path of every
// button the steps name. The step machine (TutorialManager) interprets it; nothing here acts.
//
// An action is a text "[@SECONDS ]VERB [ARGS...]": "@0.5 bubble qz_38" runs 0.5 s after the entry.

#include "engine/data/JsonReader.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pitlane::guidance {

struct StepAction {
    float after = 0; // seconds after the entry; 0 runs at once
    std::string verb;
    std::vector<std::string> args;

    int IntArg(size_t i, int fallback = 0) const;
    // The arguments from i on, joined by single spaces.
    std::string Rest(size_t i) const;
};

// What a report or menu event does at a step: move to `to` (when >= 0) and/or run `actions`; `level`
// (when >= 0) must match the car's level; `min` is the occupied-space count a board report needs;
// `bubble` is the bubble a board report shows (on a board of exactly one car, or with a merge to make).
struct StepRule {
    std::string on;
    int level = -1;
    int to = -1;
    int min = 0;
    std::string bubble;
    std::vector<StepAction> actions;
};

struct StepGate {
    enum class Drops { OFF, ON, WHILE_WHEEL_OPEN };
    Drops drops = Drops::ON;
    int board = -1;    // level mask of touchable cars: -1 every level, 0 none
    bool track = true; // the track takes drops
    std::vector<std::string> buttons;
    // The step waits on a purchase: crates drop while this button is missing, so it never hangs.
    std::string dropsWithoutButton;
    // The gate of the open prize wheel at a WHILE_WHEEL_OPEN step.
    int wheelBoard = -1;
    bool wheelTrack = true;
};

struct StepRow {
    int step = 0;
    std::string name;
    std::string kind; // talk, board, wait, button, auto, pseudo, none, final
    std::vector<StepAction> entry;
    bool character = false;  // the character button moves on to the next step
    bool raceButton = false; // the character button starts the scripted first race
    bool nanny = false;      // the nanny re-enters the step
    int press = -1;          // a whitelisted button press moves on to this step
    bool pressCleanUp = false;
    int revealUnlock = -1;    // the new-car reveal closed with this highest level or more moves on
    bool revealWaits = false; // a reveal closed at this step starts no boss reveal
    // What the step waits on beyond its buttons ("experience": the level-up menu); without it the step
    // is passed over.
    std::string needs;
    std::vector<StepRule> rules;
    StepGate gate;
};

struct HudButton {
    std::string button;
    int from = -1; // shown from this step on; -1 never
};

class StepTable {
  public:
    static constexpr const char* FILE_NAME = "onboarding.json";

    std::vector<StepRow> rows;                  // index = step value
    std::map<std::string, std::string> buttons; // button name -> widget path
    std::vector<HudButton> hud;

    // The row of a step; null outside the table.
    const StepRow* Row(int step) const;
    // The rules of a step for one event, in table order.
    std::vector<const StepRule*> Rules(int step, std::string_view on) const;
    bool usable() const { return !rows.empty(); }

    // Reads the table; an unusable file (any error) gives an empty table and the report says why.
    static StepTable Load(const std::filesystem::path& file, engine::LoadReport& report);
    static StepTable Parse(const engine::Json& json, engine::LoadReport& report);
    // The game's table, read once per process.
    static const StepTable& Assets();

    // Every verb the interpreter knows, with its argument count (-1: one or more).
    static const std::map<std::string, int, std::less<>>& Verbs();
    // The events a rule may name.
    static const std::vector<std::string>& Events();
    // "[@T ]VERB ARGS" as an action; false (with why) for a text that is not one.
    static bool ParseAction(const std::string& text, StepAction& out, std::string& why);
};

} // namespace pitlane::guidance
