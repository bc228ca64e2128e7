/*
 * Turns the JSON description of the onboarding into a checked table with one row per step, and
 * answers lookups on it. Assets loads the file once through Load, which hands the JSON to Parse;
 * Parse fills the rows with the help of the local Read functions and StepTable::ParseAction.
 * Problems are gathered in one LoadReport instead of stopping at the first, and a single error
 * there empties the whole table. Row and Rules then work by position, which holds because Parse
 * accepts rows only when their step numbers run from 0 without a gap.
 */
#include "game/guidance/StepTable.h"

#include "engine/core/Seams.h"
#include "game/core/GamePaths.h"
#include "game/guidance/TutorialStep.h"

#include <fmt/format.h>
#include <optional>
#include <sstream>

namespace pitlane::guidance {

using engine::JsonEntry;
using engine::LoadReport;
using engine::Range;

// Reads argument i as a whole number. A missing argument, text that is no number and a value too
// large for int all give the fallback, so the caller never sees an exception.
int StepAction::IntArg(size_t i, int fallback) const {
    if (i >= args.size()) return fallback;
    try {
        size_t used = 0;
        const int v = std::stoi(args[i], &used);
        // stoi stops at the first character that doesn't fit, so "12" uses 2 of 2 characters and
        // counts, while "12a" uses 2 of 3 and gives the fallback.
        return used == args[i].size() ? v : fallback;
    } catch (...) {
        return fallback;
    }
}

// Joins the arguments from i to the end with single spaces, which undoes the word split of
// ParseAction for an argument that is a phrase. Runs of blanks in the original text come back as
// one space, and an i past the end gives an empty string.
std::string StepAction::Rest(size_t i) const {
    std::string out;
    for (size_t k = i; k < args.size(); ++k) {
        if (!out.empty()) out += ' ';
        out += args[k];
    }
    return out;
}

// Maps each verb to the number of arguments it takes; a negative number means one or more.
// ParseAction checks the count against it, so a new verb must be entered here before a table can
// use it. Whether an argument is a number or a known button is not checked here.
const std::map<std::string, int, std::less<>>& StepTable::Verbs() {
    static const std::map<std::string, int, std::less<>> verbs{// focus circle
                                                               {"show", 0},
                                                               {"hide", 0},
                                                               {"dim", 0},
                                                               {"shut", 0},
                                                               {"close", 0},
                                                               {"closeSlowly", 0},
                                                               {"open", 0},
                                                               {"openAtOnce", 0},
                                                               {"free", 0},
                                                               {"centreTop", 0},
                                                               {"focus", -1},
                                                               {"iris", -1},
                                                               {"focusEarnings", 0},
                                                               // characters, bubble and hand
                                                               {"out", 0},
                                                               {"bubbleOut", 0},
                                                               {"stop", 0},
                                                               {"mascot", 1},
                                                               {"raceMascot", 1},
                                                               {"boss", 1},
                                                               {"bubble", 1},
                                                               {"pointBuy", 0},
                                                               {"pointAt", 1},
                                                               // the board
                                                               {"spaces", 1},
                                                               {"spacesAtOnce", 1},
                                                               {"first", 1},
                                                               {"firstCrated", 1},
                                                               {"between", 1},
                                                               {"toTrack", 1},
                                                               {"putBestOnTrack", 0},
                                                               {"giftCrate", 1},
                                                               // the machine and the menus
                                                               {"step", 1},
                                                               {"report", -1},
                                                               {"rewardsCheck", 1},
                                                               {"raceMenu", 0},
                                                               {"purgeRaces", 0},
                                                               {"openBoosts", 0},
                                                               {"afterMenusStep", 1},
                                                               {"reshowTalk", 0}};
    return verbs;
}

// The event names a rule may react to. ReadRule checks "on" against this list, and Rules later
// compares the same text exactly, including upper and lower case.
const std::vector<std::string>& StepTable::Events() {
    static const std::vector<std::string> events{
        "report",  "merge1",        "reportLevel", "grab",    "drop", "dropElsewhere", "recalled", "opened",
        "submenu", "levelUpHidden", "raceRewards", "checkIn", "draw", "vipReward",     "bossWon"};
    return events;
}

// Splits the text at white space into an optional "@delay", a verb and its arguments. "@0.5 spaces
// 3" gives after 0.5, verb "spaces" and the one argument "3". On false, why holds the reason and
// out may be partly filled, so it must not be used.
bool StepTable::ParseAction(const std::string& text, StepAction& out, std::string& why) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    out = StepAction{};
    size_t i = 0;
    // A lone "@" is too short to be a delay, so it falls through and is turned down as an unknown
    // verb.
    if (!words.empty() && words[0].size() > 1 && words[0][0] == '@') {
        try {
            size_t used = 0;
            const double t = std::stod(words[0].substr(1), &used);
            // The whole word after the "@" must be used up, so "@1s" fails. The range test is
            // written as a negation so that NaN, for which every comparison is false, is refused
            // too. The throw lands in the catch below, giving all bad delays the same message.
            if (used != words[0].size() - 1 || !(t >= 0 && t <= 60)) throw std::invalid_argument("t");
            out.after = static_cast<float>(t);
        } catch (...) {
            why = fmt::format("'{}' is not a delay of 0 to 60 seconds", words[0]);
            return false;
        }
        i = 1;
    }
    // Catches both blank text and a delay with nothing after it, such as "@2", before words[i] is
    // read.
    if (i >= words.size()) {
        why = "names no verb";
        return false;
    }
    out.verb = words[i];
    // Everything after the verb is an argument. When the verb is the last word the range is empty,
    // which suits the verbs that take none.
    out.args.assign(words.begin() + static_cast<long>(i) + 1, words.end());
    const auto verb = Verbs().find(out.verb);
    if (verb == Verbs().end()) {
        why = fmt::format("'{}' is not a verb of the step table", out.verb);
        return false;
    }
    const int want = verb->second;
    // For "mascot", want is 1, so zero or two arguments fail. For "focus", want is -1, so only an
    // empty list fails.
    if ((want >= 0 && static_cast<int>(out.args.size()) != want) || (want < 0 && out.args.empty())) {
        why = fmt::format("'{}' takes {} argument(s), not {}", out.verb,
                          want < 0 ? "one or more" : std::to_string(want), out.args.size());
        return false;
    }
    return true;
}

namespace {

// Reads a list of action texts; an absent list gives no actions. A bad action is reported on its
// own item and left out while the rest are still read, so one load can show several mistakes.
// Parse drops the whole table in that case, so a shortened list is never put to use.
std::vector<StepAction> ReadActions(const JsonEntry& parent, std::string_view field) {
    std::vector<StepAction> actions;
    const auto list = parent.OptionalList(field);
    if (!list) return actions;
    for (const JsonEntry& item : list->Items("action")) {
        const auto text = item.AsText();
        if (!text) continue;
        StepAction action;
        std::string why;
        if (StepTable::ParseAction(*text, action, why))
            actions.push_back(std::move(action));
        else
            item.Error(why);
    }
    return actions;
}

std::vector<std::string> ReadNames(const JsonEntry& parent, std::string_view field) {
    std::vector<std::string> names;
    if (const auto list = parent.OptionalList(field))
        for (const JsonEntry& item : list->Items("name"))
            if (const auto text = item.AsText()) names.push_back(*text);
    return names;
}

const Range STEPS = Range::Between(FIRST_STEP, LAST_STEP);
// The upper end is the largest 32-bit int, so a mask inside the range survives the cast to int in
// ReadGate. The lower end is -1, the default there, which has every bit set.
const Range MASKS = Range::Between(-1, 2147483647.0);

// Fills the gate of a row. Absent fields get the defaults given here, except drops, which keeps
// the value StepGate starts with. The last branch of the drops choice stands for "whileWheelOpen",
// the remaining word OneOf is given.
void ReadGate(const JsonEntry& e, StepGate& gate) {
    e.OnlyKeys({"drops", "board", "track", "buttons", "dropsWithoutButton", "wheelBoard", "wheelTrack"});
    if (const auto drops = e.OneOf("drops", {"on", "off", "whileWheelOpen"}))
        gate.drops = *drops == "on"    ? StepGate::Drops::ON
                     : *drops == "off" ? StepGate::Drops::OFF
                                       : StepGate::Drops::WHILE_WHEEL_OPEN;
    gate.board = static_cast<int>(e.Integer("board", -1, MASKS).value_or(-1));
    gate.track = e.Bool("track", true).value_or(true);
    gate.buttons = ReadNames(e, "buttons");
    gate.dropsWithoutButton = e.Text("dropsWithoutButton", std::string()).value_or("");
    gate.wheelBoard = static_cast<int>(e.Integer("wheelBoard", -1, MASKS).value_or(-1));
    gate.wheelTrack = e.Bool("wheelTrack", true).value_or(true);
}

// Reads one reaction of a step to an event. The numeric fields fall back to -1, or to 0 for min,
// when absent, and their ranges also let a file write those values outright.
StepRule ReadRule(const JsonEntry& e) {
    StepRule rule;
    e.OnlyKeys({"on", "level", "to", "min", "bubble", "do"});
    if (const auto on = e.Text("on")) {
        rule.on = *on;
        const auto& events = StepTable::Events();
        // Reported at load because a misspelt event would otherwise go unnoticed: Rules would just
        // never return this rule when asked for the real event.
        if (std::find(events.begin(), events.end(), rule.on) == events.end())
            e.Error(fmt::format("'on': '{}' is not an event of the step machine", rule.on));
    }
    rule.level = static_cast<int>(e.Integer("level", -1, Range::Between(-1, 49)).value_or(-1));
    rule.to = static_cast<int>(e.Integer("to", -1, Range::Between(-1, LAST_STEP)).value_or(-1));
    rule.min = static_cast<int>(e.Integer("min", 0, Range::Between(0, 15)).value_or(0));
    rule.bubble = e.Text("bubble", std::string()).value_or("");
    rule.actions = ReadActions(e, "do");
    return rule;
}

} // namespace

// Builds the table from parsed JSON. Reading goes on after an error, with stand-by values such as
// -1 or an empty text, so that later mistakes are reported as well; the result is decided at the
// very end.
StepTable StepTable::Parse(const engine::Json& json, LoadReport& report) {
    StepTable table;
    const JsonEntry root = engine::RootEntry(json, report);
    if (!root.ExpectObject()) return table;
    root.OnlyKeys({"buttons", "hud", "steps"});
    // The buttons must be read before the hud list and the steps, because both check their button
    // names against this map. Read later, every name would be reported as unknown.
    if (const auto buttons = root.Object("buttons"))
        for (const auto& [name, entry] : buttons->Members("button"))
            if (const auto path = entry.AsText()) table.buttons[name] = *path;
    if (const auto hud = root.OptionalList("hud"))
        for (const JsonEntry& e : hud->Items("hud button")) {
            e.OnlyKeys({"button", "from"});
            HudButton b;
            b.button = e.Text("button").value_or("");
            b.from = static_cast<int>(e.Integer("from", -1, Range::Between(-1, LAST_STEP)).value_or(-1));
            if (!b.button.empty() && !table.buttons.contains(b.button))
                e.Error(fmt::format("'button': '{}' is not one of the table's buttons", b.button));
            table.hud.push_back(b);
        }
    const auto steps = root.List("steps");
    if (steps) {
        for (const JsonEntry& e : steps->Items("step", true)) {
            e.OnlyKeys({"step", "name", "kind", "entry", "advance", "press", "pressCleanUp", "reveal",
                        "revealWaits", "needs", "on", "gate"});
            StepRow row;
            row.step = static_cast<int>(e.Integer("step", STEPS).value_or(-1));
            row.name = e.Text("name").value_or("");
            row.kind = e.OneOf("kind", {"pseudo", "none", "talk", "board", "wait", "button", "auto", "final"})
                           .value_or("");
            row.entry = ReadActions(e, "entry");
            // Each word sets its own flag, so the order doesn't matter, a repeated word changes
            // nothing and a row may have several flags set.
            for (const std::string& a : ReadNames(e, "advance")) {
                if (a == "C")
                    row.character = true;
                else if (a == "race")
                    row.raceButton = true;
                else if (a == "N")
                    row.nanny = true;
                else
                    e.Error(fmt::format("'advance': '{}' is not C, race or N", a));
            }
            row.press = static_cast<int>(e.Integer("press", -1, Range::Between(-1, LAST_STEP)).value_or(-1));
            row.pressCleanUp = e.Bool("pressCleanUp", false).value_or(false);
            row.revealUnlock = static_cast<int>(e.Integer("reveal", -1, Range::Between(-1, 49)).value_or(-1));
            // A row with a reveal of 0 or more always waits, even if the file says "revealWaits":
            // false; that key is read only when there is no reveal.
            row.revealWaits = row.revealUnlock >= 0 || e.Bool("revealWaits", false).value_or(false);
            row.needs = e.Text("needs", std::string()).value_or("");
            if (!row.needs.empty() && row.needs != "experience")
                e.Error(fmt::format("'needs': '{}' is not experience", row.needs));
            if (const auto rules = e.OptionalList("on"))
                for (const JsonEntry& r : rules->Items("rule"))
                    row.rules.push_back(ReadRule(r));
            if (const auto gate = e.OptionalObject("gate")) ReadGate(*gate, row.gate);
            // Gathers the button names used by the gate and by those entry actions whose arguments
            // are buttons, then checks them together. An empty dropsWithoutButton means none is
            // named and is left out of the check.
            std::vector<std::string> named = row.gate.buttons;
            if (!row.gate.dropsWithoutButton.empty()) named.push_back(row.gate.dropsWithoutButton);
            for (const StepAction& a : row.entry)
                if (a.verb == "focus" || a.verb == "iris" || a.verb == "pointAt")
                    named.insert(named.end(), a.args.begin(), a.args.end());
            for (const std::string& b : named)
                if (!table.buttons.contains(b))
                    e.Error(fmt::format("'gate': '{}' is not one of the table's buttons", b));
            // The row's step must equal the number of rows read so far. With steps 0, 1, 3 the
            // third row has step 3 while two rows are stored, so it is reported. This also catches
            // duplicates and a missing step, which reads as -1.
            if (row.step != static_cast<int>(table.rows.size()))
                e.Error(fmt::format("'step' is {}; the rows must run 0, 1, 2, ... in order", row.step));
            // The name is a cross-check on the number: step 4 must be called "BUY_1". It guards
            // against rows being renumbered without their content moving along. A negative step is
            // skipped, as it has already failed the order check.
            if (row.step >= 0 && StepName(static_cast<E_TUTORIALSTEP>(row.step)) != row.name)
                e.Error(fmt::format("'name' '{}' is not the name of step {}", row.name, row.step));
            // The row is stored even when faulty, so the count stays in line with the file and one
            // bad row doesn't make all later ones fail the order check.
            table.rows.push_back(std::move(row));
        }
        // The order check can't see rows missing at the end: a list that stops after step 9 passes
        // it row by row and is caught only here.
        if (static_cast<int>(table.rows.size()) != LAST_STEP + 1)
            steps->Error(fmt::format("holds {} rows; the table has one per step, {}", table.rows.size(),
                                     LAST_STEP + 1));
    }
    // All or nothing: callers get either a complete table or an empty one, never a part. The
    // report is the caller's, so an error already in it when Parse is called empties the table
    // too.
    if (!report.ok()) table = StepTable{};
    return table;
}

// Reads the file and parses it. The source name is set first, so it is in the report even when
// reading fails and an empty table is returned.
StepTable StepTable::Load(const std::filesystem::path& file, LoadReport& report) {
    report.source = file.filename().string();
    const auto json = engine::ReadJsonFile(file.string(), report);
    if (!json) return {};
    return Parse(*json, report);
}

// The table of the game's assets, loaded at the first call and kept. A failed load is kept as
// well, as an empty table, so it isn't tried again at each call; Row then gives null and Rules an
// empty list for every step.
const StepTable& StepTable::Assets() {
    static engine::ProcessStatic<std::optional<StepTable>> table{};
    if (!table->has_value()) {
        LoadReport report;
        *table = Load(game::GamePaths::AssetsDir() / FILE_NAME, report);
        if (!report.ok()) report.errors.back() += "; the onboarding is left out";
        report.Log();
    }
    return **table;
}

// Null for a step outside the table, including every step of an empty one. The pointer leads into
// rows, so it lasts only as long as the table lives and its rows are not changed.
const StepRow* StepTable::Row(int step) const {
    if (step < 0 || step >= static_cast<int>(rows.size())) return nullptr;
    return &rows[static_cast<size_t>(step)];
}

// The rules of a step for one event, in the order of the file; empty for an unknown step. The
// pointers lead into the row and have the same lifetime as the one Row gives.
std::vector<const StepRule*> StepTable::Rules(int step, std::string_view on) const {
    std::vector<const StepRule*> out;
    if (const StepRow* row = Row(step))
        for (const StepRule& r : row->rules)
            if (r.on == on) out.push_back(&r);
    return out;
}

// The step's name, or an empty view outside FIRST_STEP to LAST_STEP. The views are of string
// literals, so a caller may keep the result.
std::string_view StepName(E_TUTORIALSTEP step) {
    // The position in this array is the enum value, so the order must follow E_TUTORIALSTEP
    // exactly. A new step needs its name at the same place here and its row at the same place in
    // the JSON, or Parse rejects the table.
    static constexpr std::string_view names[] = {"___OFFLINE_EARNINGS",
                                                 "NONE",
                                                 "INTRODUCTION_1",
                                                 "INTRODUCTION_2",
                                                 "BUY_1",
                                                 "MERGE_1",
                                                 "NEW_1",
                                                 "GOOD_JOB_1",
                                                 "TRACK_1",
                                                 "EARN_1",
                                                 "RECALL_1",
                                                 "FREE_DROP_1",
                                                 "FREE_OPEN_1",
                                                 "MERGE_2",
                                                 "NEW_2",
                                                 "GOOD_JOB_2",
                                                 "TRACK_2",
                                                 "GOOD_JOB_3",
                                                 "BUY_2",
                                                 "LEVEL_UP_1",
                                                 "NEW_2B",
                                                 "GOOD_JOB_4",
                                                 "TRACK_3",
                                                 "NEW_3",
                                                 "BOSS_CHALLENGE_1_A",
                                                 "BOSS_CHALLENGE_1_B",
                                                 "BOSS_CHALLENGE_1_C",
                                                 "RACE_INFO_1",
                                                 "GET_REWARD_1",
                                                 "GIVE_GEMS_1",
                                                 "RACE_MENU",
                                                 "RACE_MENU_DETAILS",
                                                 "NEW_4",
                                                 "SPEED_BOOST_INFO",
                                                 "SPEED_BOOST_MENU",
                                                 "SPEED_BOOST_EXPLANATION",
                                                 "SPEED_BOOST_BUY",
                                                 "SPEED_BOOST_EXIT",
                                                 "NEW_5",
                                                 "NEW_6",
                                                 "MISSIONS_INFO",
                                                 "MISSIONS_MENU",
                                                 "NEW_7",
                                                 "CHECK_IN_INFO",
                                                 "CHECK_IN_BTN",
                                                 "CHECK_IN_BUY",
                                                 "NEW_8",
                                                 "BOOSTS_INFO",
                                                 "BOOSTS_MENU",
                                                 "BOOSTS_CLOSE",
                                                 "VIP_DRAW_INFO",
                                                 "VIP_DRAW_MENU",
                                                 "VIP_DRAW_BUY",
                                                 "VIP_DRAW_GET",
                                                 "VIP_DRAW_EXIT",
                                                 "BOSS_CHALLENGE_2",
                                                 "RACE_INFO_2",
                                                 "DEFEAT_BOSS_1",
                                                 "POST_ONBOARDING_0"};
    const int i = static_cast<int>(step);
    // Must come before the array access, because Parse passes in numbers taken from a file.
    if (i < FIRST_STEP || i > LAST_STEP) return {};
    return names[i];
}

} // namespace pitlane::guidance
