/*
 * Turns animation JSON into clip and controller definitions and keeps them for look-up by name.
 * Clips are read before controllers because a state may copy a clip, and within a controller the
 * parameters and states come before the transitions, which refer to them by index. Problems are
 * gathered in one Checker instead of ending the read at the first; a clip or controller with an
 * error is left out and the others stay. One library can be shared by the whole process through
 * Default, SetDefault and LoadDefault.
 */
#include "engine/anim/AnimationLibrary.h"

#include "engine/core/Runtime.h"
#include "engine/data/JsonReader.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

namespace {

// Event times may sit on the clip's end despite float rounding in the file.
constexpr float TIME_TOLERANCE = 1e-4f;

// A static inside the function is built on first use, so the slot is ready even when other static
// initialisers ask for it.
std::shared_ptr<const AnimationLibrary>& DefaultSlot() {
    static std::shared_ptr<const AnimationLibrary> library;
    return library;
}

// Runs during static initialisation. A process reset then empties the slot, and the next Default()
// starts with an empty library; whoever holds their own shared pointer keeps the old one.
const bool g_resetRegistered = RegisterProcessReset([] { DefaultSlot().reset(); });

// Shortens a value for an error line: a text of 50 bytes becomes its first 37 plus "...", 40 in
// all, while one of exactly 40 stays whole.
std::string Describe(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Such keys are skipped as field names and also as names of clips, controllers, parameters and
// states, so a note can stand at any of these levels.
bool IsReservedKey(const std::string& key) {
    return !key.empty() && key[0] == '_';
}

// The data reader's report with the checks this file needs on top: every line names the file and the
// entry it is about, and an unknown field is an error here (a typo would silently drop an event).
class Checker {
  public:
    explicit Checker(std::string source) : _report(std::move(source)) {}

    // Lets the JSON reader write into the same list, so syntax errors and the checks made here
    // come out together.
    LoadReport& report() { return _report; }
    void Error(const std::string& where, const std::string& what) { _report.Error(where, what); }
    // Readers note the count before an entry and compare it afterwards. That tells them whether
    // any nested reader reported something, without each one returning a status.
    size_t count() const { return _report.errors.size(); }
    // Empties the report by moving its lines out, so it has to come after the last check and the
    // last use of count().
    std::vector<std::string> Take() { return std::move(_report.errors); }

    // Reports keys of obj outside the allowed set (keys starting with '_' are notes and allowed).
    void OnlyKeys(const Json& obj, const std::string& where,
                  std::initializer_list<std::string_view> allowed) {
        // obj must be a JSON object, since the iterators of a list have no key(); callers test
        // is_object() first.
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (IsReservedKey(it.key())) continue;
            if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
                Error(where, fmt::format("unknown field '{}'", it.key()));
        }
    }

    // A finite number; reports and returns nullopt otherwise.
    std::optional<double> Number(const Json& v, const std::string& where, std::string_view field) {
        // Text such as "1.5" and true or false are refused here, not converted.
        if (!v.is_number()) {
            Error(where, fmt::format("'{}' must be a number, not {}", field, Describe(v)));
            return std::nullopt;
        }
        double d = v.get<double>();
        if (!std::isfinite(d)) {
            Error(where, fmt::format("'{}' must be a finite number", field));
            return std::nullopt;
        }
        return d;
    }

    // Lets 0 through; ReadClipFields refuses it for a duration itself. Speeds and exit times use
    // this check too, as they must not be negative either.
    std::optional<double> Time(const Json& v, const std::string& where, std::string_view field) {
        auto d = Number(v, where, field);
        if (d && *d < 0) {
            Error(where, fmt::format("'{}' must not be negative ({})", field, *d));
            return std::nullopt;
        }
        return d;
    }

  private:
    LoadReport _report;
};

std::optional<AnimatorParameterType> ParameterTypeOf(const std::string& name) {
    if (name == "bool") return AnimatorParameterType::BOOL;
    if (name == "int") return AnimatorParameterType::INT;
    if (name == "float") return AnimatorParameterType::FLOAT;
    if (name == "trigger") return AnimatorParameterType::TRIGGER;
    return std::nullopt;
}

// Both spellings mean the same. ReadStates refuses them as state names, so a transition's "from"
// can't be ambiguous.
bool IsAnyStateName(const std::string& name) {
    return name == "any" || name == "Any State";
}

// Reads the key tracks of a clip: [{"target": path, "property": "position"|"rotation", "keys": [[t, x, y, z],
// ...]}].
void ReadTracks(Checker& check, const Json& obj, const std::string& where, AnimationClipDef& clip) {
    // Tracks are optional. The clip's duration must already be set, because key times are checked
    // against it.
    if (!obj.contains("tracks")) return;
    const Json& tracks = obj["tracks"];
    if (!tracks.is_array()) {
        check.Error(where, "'tracks' must be a list");
        return;
    }
    // A faulty track is reported and the loop goes on, so one load lists the problems of all
    // tracks.
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Json& t = tracks[i];
        const std::string at = fmt::format("{}, track {}", where, i + 1);
        if (!t.is_object()) {
            check.Error(at, "must be an object");
            continue;
        }
        check.OnlyKeys(t, at, {"target", "property", "keys"});
        AnimationTrackDef def;
        if (!t.contains("target") || !t["target"].is_string() || t["target"].get<std::string>().empty()) {
            check.Error(at, "'target' must name an object below the animator");
            continue;
        }
        def.target = t["target"].get<std::string>();
        // A property that is missing or not a text becomes empty and ends in the error branch
        // below.
        const std::string property =
            t.contains("property") && t["property"].is_string() ? t["property"].get<std::string>() : "";
        if (property == "position")
            def.property = AnimationTrackDef::Property::POSITION;
        else if (property == "rotation")
            def.property = AnimationTrackDef::Property::ROTATION;
        else {
            check.Error(at, "'property' must be \"position\" or \"rotation\"");
            continue;
        }
        if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty()) {
            check.Error(at, "'keys' must be a list of [time, x, y, z]");
            continue;
        }
        bool ok = true;
        for (const Json& key : t["keys"]) {
            // The shape is tested before anything is read: the code below takes elements 0 to 3 as
            // floats without looking again.
            if (!key.is_array() || key.size() != 4 || !std::all_of(key.begin(), key.end(), [](const Json& v) {
                    return v.is_number() && std::isfinite(v.get<double>());
                })) {
                check.Error(at, "every key must be [time, x, y, z] numbers");
                ok = false;
                break;
            }
            const float time = key[0].get<float>();
            // Equal times are allowed and make a jump: times 0, 1, 1, 2 pass, while 0, 1, 0.5 is
            // refused. Sample searches the times by halving and needs this order.
            if (!def.times.empty() && time < def.times.back()) {
                check.Error(at, "key times must not decrease");
                ok = false;
                break;
            }
            // In a clip of 0.5 s a key at 0.50005 still passes and one at 0.501 does not. Unlike
            // an event's time, a key's time is stored as given and not pulled back to the end.
            if (time < 0 || time > clip.duration + TIME_TOLERANCE) {
                check.Error(at,
                            fmt::format("key time {} lies outside the clip (0 to {})", time, clip.duration));
                ok = false;
                break;
            }
            // The two lists grow together, as Sample uses one index for both.
            def.times.push_back(time);
            def.values.push_back({key[1].get<float>(), key[2].get<float>(), key[3].get<float>()});
        }
        if (ok) clip.tracks.push_back(std::move(def));
    }
}

// Reads the clip fields of obj (duration, loop, events, tracks) into clip.
void ReadClipFields(Checker& check, const Json& obj, const std::string& where, AnimationClipDef& clip) {
    // A missing or bad duration does not stop the read, so the other fields are checked as well;
    // the error line later makes the caller drop the result.
    if (!obj.contains("duration")) {
        check.Error(where, "'duration' is missing");
    } else if (auto d = check.Time(obj["duration"], where, "duration")) {
        if (*d <= 0)
            check.Error(where, "'duration' must be above 0");
        else
            clip.duration = static_cast<float>(*d);
    }
    if (obj.contains("loop")) {
        if (obj["loop"].is_boolean())
            clip.loop = obj["loop"].get<bool>();
        else
            check.Error(where, fmt::format("'loop' must be true or false, not {}", Describe(obj["loop"])));
    }
    // Has to stand before the events, because a clip without events returns on the next line. Both
    // depend on the duration read above.
    ReadTracks(check, obj, where, clip);
    if (!obj.contains("events")) return;
    const Json& events = obj["events"];
    if (!events.is_array()) {
        check.Error(where, "'events' must be a list");
        return;
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const Json& e = events[i];
        std::string at = fmt::format("{}, event {}", where, i + 1);
        if (!e.is_object()) {
            check.Error(at, "must be an object");
            continue;
        }
        check.OnlyKeys(e, at, {"time", "function", "int", "float", "string"});
        AnimationEventDef def;
        // An event without a function name is still checked further under its number. With a name
        // the later messages read like "clip 'horn', event 2 'Honk'".
        if (!e.contains("function") || !e["function"].is_string() ||
            e["function"].get<std::string>().empty()) {
            check.Error(at, "'function' must name the handler");
        } else {
            def.functionName = e["function"].get<std::string>();
            at = fmt::format("{} '{}'", at, def.functionName);
        }
        if (!e.contains("time")) {
            check.Error(at, "'time' is missing");
        } else if (auto t = check.Time(e["time"], at, "time")) {
            def.time = static_cast<float>(*t);
            if (def.time > clip.duration + TIME_TOLERANCE)
                check.Error(at,
                            fmt::format("time {} lies beyond the clip's end at {}", def.time, clip.duration));
            // Rounding in the file may put an event just past the end; it is pulled back, so with
            // a duration of 0.5 a time of 0.50005 becomes 0.5.
            def.time = std::min(def.time, clip.duration);
        }
        if (e.contains("int")) {
            // A number written as 2.0 is a float to the JSON library and is refused; 2 is
            // accepted.
            if (e["int"].is_number_integer())
                def.intParameter = e["int"].get<int>();
            else
                check.Error(at, "'int' must be a whole number");
        }
        if (e.contains("float")) {
            if (auto f = check.Number(e["float"], at, "float")) def.floatParameter = static_cast<float>(*f);
        }
        if (e.contains("string")) {
            if (e["string"].is_string())
                def.stringParameter = e["string"].get<std::string>();
            else
                check.Error(at, "'string' must be a text");
        }
        // An event with an error is stored too, but its error line keeps the whole clip out of the
        // library.
        clip.events.push_back(std::move(def));
    }
    // ForEachEventReached walks this list as it stands, so events must be in time order. The
    // stable sort lets events of equal time fire in the order of the file.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.time < b.time; });
}

std::optional<AnimationClipDef> ReadClip(Checker& check, const std::string& name, const Json& obj) {
    std::string where = fmt::format("clip '{}'", name);
    size_t before = check.count();
    if (!obj.is_object()) {
        check.Error(where, "must be an object");
        return std::nullopt;
    }
    check.OnlyKeys(obj, where, {"duration", "loop", "events", "tracks"});
    AnimationClipDef clip;
    clip.name = name;
    ReadClipFields(check, obj, where, clip);
    // One new error line is enough to drop the clip, even if it is only an unknown field.
    if (check.count() != before) return std::nullopt;
    return clip;
}

void ReadParameters(Checker& check, const Json& params, const std::string& where, AnimatorControllerDef& c) {
    if (!params.is_object()) {
        check.Error(where, "'parameters' must be an object of name: type");
        return;
    }
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (IsReservedKey(it.key())) continue;
        std::string at = fmt::format("{}, parameter '{}'", where, it.key());
        AnimatorParameterDef def;
        def.name = it.key();
        // A parameter has a short form, "speed": "float", and a long one, {"type": "float",
        // "default": 1}. Both pointers refer into the parsed JSON, which outlives this loop.
        const Json* typeValue = &it.value();
        const Json* defaultValue = nullptr;
        if (it.value().is_object()) {
            check.OnlyKeys(it.value(), at, {"type", "default"});
            // Tested before the access below, since operator[] on a const object must not be given
            // a missing key.
            if (!it.value().contains("type")) {
                check.Error(at, "'type' is missing");
                continue;
            }
            typeValue = &it.value()["type"];
            if (it.value().contains("default")) defaultValue = &it.value()["default"];
        }
        auto type = typeValue->is_string() ? ParameterTypeOf(typeValue->get<std::string>()) : std::nullopt;
        if (!type) {
            check.Error(at,
                        fmt::format("type {} is not one of bool, int, float, trigger", Describe(*typeValue)));
            continue;
        }
        def.type = *type;
        if (defaultValue) {
            const Json& d = *defaultValue;
            bool good = false;
            // All defaults end up in one numeric field: true becomes 1 and false 0. An int refuses
            // 1.0, while a float takes a whole 1 as well.
            switch (def.type) {
            case AnimatorParameterType::BOOL:
            case AnimatorParameterType::TRIGGER:
                good = d.is_boolean();
                if (good) def.defaultValue = d.get<bool>() ? 1 : 0;
                break;
            case AnimatorParameterType::INT:
                good = d.is_number_integer();
                if (good) def.defaultValue = d.get<int>();
                break;
            case AnimatorParameterType::FLOAT:
                good = d.is_number() && std::isfinite(d.get<double>());
                if (good) def.defaultValue = static_cast<float>(d.get<double>());
                break;
            }
            if (!good) check.Error(at, fmt::format("default {} does not suit the type", Describe(d)));
        }
        // A parameter with an unsuitable default is kept for now, so that conditions naming it
        // don't add a second, misleading "unknown parameter" line.
        c.parameters.push_back(std::move(def));
    }
}

void ReadStates(Checker& check, const Json& states, const std::string& where, const AnimationLibrary& clips,
                AnimatorControllerDef& c) {
    if (!states.is_object() || states.empty()) {
        check.Error(where, "'states' must be an object with at least one state");
        return;
    }
    for (auto it = states.begin(); it != states.end(); ++it) {
        if (IsReservedKey(it.key())) continue;
        std::string at = fmt::format("{}, state '{}'", where, it.key());
        const Json& obj = it.value();
        if (IsAnyStateName(it.key())) {
            check.Error(at, "the name is reserved for transitions from any state");
            continue;
        }
        if (!obj.is_object()) {
            check.Error(at, "must be an object");
            continue;
        }
        check.OnlyKeys(obj, at, {"clip", "duration", "loop", "events", "tracks", "speed"});
        AnimatorStateDef state;
        state.name = it.key();
        if (obj.contains("clip")) {
            // A state either borrows a clip or describes its own. Only 'loop' may stand beside
            // 'clip', as an override.
            if (obj.contains("duration") || obj.contains("events") || obj.contains("tracks")) {
                check.Error(at, "give either 'clip' or 'duration' and 'events', not both");
            } else if (!obj["clip"].is_string()) {
                check.Error(at, "'clip' must name a clip");
            } else if (const AnimationClipDef* clip = clips.FindClip(obj["clip"].get<std::string>())) {
                // This is a copy, so the 'loop' below changes this state only; another state can
                // use the same clip with a different setting.
                state.clip = *clip;
                if (obj.contains("loop")) {
                    if (obj["loop"].is_boolean())
                        state.clip.loop = obj["loop"].get<bool>();
                    else
                        check.Error(at, "'loop' must be true or false");
                }
            } else {
                // Also reported when the clip is in the file but was dropped for errors of its
                // own, so the clip's lines are the ones to look at first.
                check.Error(at, fmt::format("unknown clip '{}'", obj["clip"].get<std::string>()));
            }
        } else {
            // A clip written inside the state has no name of its own and takes the state's.
            state.clip.name = state.name;
            ReadClipFields(check, obj, at, state.clip);
        }
        if (obj.contains("speed")) {
            // Speed 0 passes; a negative one is reported and leaves the default in place.
            if (auto s = check.Time(obj["speed"], at, "speed")) state.speed = static_cast<float>(*s);
        }
        // Added even after an error, so that transitions to and from this state still find its
        // name.
        c.states.push_back(std::move(state));
    }
}

// Turns one entry of 'when' into a parameter index and a comparison. After nullopt the reason is
// already in the report, so the caller adds no message.
std::optional<AnimatorCondition> ReadCondition(Checker& check, const Json& obj, const std::string& at,
                                               const AnimatorControllerDef& c) {
    if (!obj.is_object() || !obj.contains("param") || !obj["param"].is_string()) {
        check.Error(at, "a condition needs 'param' naming a parameter");
        return std::nullopt;
    }
    check.OnlyKeys(obj, at, {"param", "equals", "notEquals", "greater", "less"});
    std::string name = obj["param"].get<std::string>();
    int index = c.FindParameter(name);
    if (index < 0) {
        check.Error(at, fmt::format("unknown parameter '{}'", name));
        return std::nullopt;
    }
    AnimatorCondition cond;
    cond.parameter = index;
    const char* opKey = nullptr;
    int ops = 0;
    // Counts the comparisons given. opKey holds the last one found, so it can be trusted only once
    // more than one has been ruled out.
    for (const char* key : {"equals", "notEquals", "greater", "less"}) {
        if (obj.contains(key)) {
            opKey = key;
            ++ops;
        }
    }
    if (ops > 1) {
        check.Error(at, "give one comparison per condition");
        return std::nullopt;
    }
    // An empty op means that no comparison was given. A trigger requires that, a bool then reads
    // as "is true", and int and float refuse it.
    std::string op = opKey ? opKey : "";
    auto type = c.parameters[static_cast<size_t>(index)].type;
    switch (type) {
    case AnimatorParameterType::TRIGGER:
        if (!op.empty()) {
            check.Error(at, fmt::format("trigger '{}' takes no comparison", name));
            return std::nullopt;
        }
        cond.op = ConditionOp::TRIGGER_SET;
        return cond;
    case AnimatorParameterType::BOOL:
        if (op.empty()) {
            cond.op = ConditionOp::IS_TRUE;
            return cond;
        }
        // The test of op comes first, so obj[op] is read only when that key exists. The int and
        // float cases rely on the same order.
        if (op != "equals" || !obj[op].is_boolean()) {
            check.Error(at, fmt::format("bool '{}' compares only with \"equals\": true or false", name));
            return std::nullopt;
        }
        cond.op = obj[op].get<bool>() ? ConditionOp::IS_TRUE : ConditionOp::IS_FALSE;
        return cond;
    case AnimatorParameterType::INT:
        if (op.empty() || !obj[op].is_number_integer()) {
            check.Error(
                at,
                fmt::format("int '{}' needs equals, notEquals, greater or less with a whole number", name));
            return std::nullopt;
        }
        cond.threshold = obj[op].get<int>();
        break;
    case AnimatorParameterType::FLOAT:
        // Floats have no equality test, because a computed value rarely hits a given number
        // exactly.
        if ((op != "greater" && op != "less") || !obj[op].is_number()) {
            check.Error(at, fmt::format("float '{}' needs greater or less with a number", name));
            return std::nullopt;
        }
        cond.threshold = obj[op].get<double>();
        break;
    }
    // Only int and float conditions get here; triggers and bools have returned above.
    if (op == "equals") cond.op = ConditionOp::EQUALS;
    if (op == "notEquals") cond.op = ConditionOp::NOT_EQUALS;
    if (op == "greater") cond.op = ConditionOp::GREATER;
    if (op == "less") cond.op = ConditionOp::LESS;
    return cond;
}

// Resolves state names to indices, so the controller's parameters and states must be complete.
// Transitions from any state are gathered apart from the others, to be put in front at the end.
void ReadTransitions(Checker& check, const Json& list, const std::string& where, AnimatorControllerDef& c) {
    if (!list.is_array()) {
        check.Error(where, "'transitions' must be a list");
        return;
    }
    std::vector<AnimatorTransitionDef> anyState;
    std::vector<AnimatorTransitionDef> fromState;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& obj = list[i];
        std::string at = fmt::format("{}, transition {}", where, i + 1);
        if (!obj.is_object()) {
            check.Error(at, "must be an object");
            continue;
        }
        check.OnlyKeys(obj, at, {"from", "to", "when", "exitTime", "toSelf"});
        std::string fromName =
            obj.contains("from") && obj["from"].is_string() ? obj["from"].get<std::string>() : "";
        std::string toName = obj.contains("to") && obj["to"].is_string() ? obj["to"].get<std::string>() : "";
        // Later messages then show both ends, for example "controller 'car', transition 3 (Idle ->
        // ?)" when 'to' is missing.
        at = fmt::format("{} ({} -> {})", at, fromName.empty() ? "?" : fromName,
                         toName.empty() ? "?" : toName);
        size_t before = check.count();
        AnimatorTransitionDef t;
        if (fromName.empty()) {
            check.Error(at, "'from' must name a state or \"any\"");
        } else if (!IsAnyStateName(fromName)) {
            // An unknown name gives -1 here. The error count taken above drops the transition
            // before that index is used to choose a group.
            t.from = c.FindState(fromName);
            if (t.from < 0) check.Error(at, fmt::format("unknown state '{}'", fromName));
        }
        if (toName.empty()) {
            check.Error(at, "'to' must name a state");
        } else {
            t.to = c.FindState(toName);
            if (t.to < 0) check.Error(at, fmt::format("unknown state '{}'", toName));
        }
        if (obj.contains("when")) {
            const Json& when = obj["when"];
            if (!when.is_array()) {
                check.Error(at, "'when' must be a list of conditions");
            } else {
                for (const Json& condJson : when)
                    if (auto cond = ReadCondition(check, condJson, at, c)) t.conditions.push_back(*cond);
            }
        }
        if (obj.contains("exitTime")) {
            if (auto e = check.Time(obj["exitTime"], at, "exitTime")) t.exitTime = static_cast<float>(*e);
        }
        if (obj.contains("toSelf")) {
            if (obj["toSelf"].is_boolean())
                t.toSelf = obj["toSelf"].get<bool>();
            else
                check.Error(at, "'toSelf' must be true or false");
        }
        // Asked only when nothing else was wrong: a condition that failed to parse also leaves the
        // list empty, and its own error says enough.
        if (check.count() == before && t.conditions.empty() && !t.exitTime)
            check.Error(at, "needs a condition ('when') or an 'exitTime'");
        if (check.count() != before) continue;
        (t.from == AnimatorTransitionDef::ANY_STATE ? anyState : fromState).push_back(std::move(t));
    }
    // Any-state transitions go first and each group keeps the order of the file. A->B, any->C,
    // B->A, any->D becomes any->C, any->D, A->B, B->A, so a walk from the front meets the
    // any-state ones first.
    c.transitions = std::move(anyState);
    c.transitions.insert(c.transitions.end(), fromState.begin(), fromState.end());
}

std::optional<AnimatorControllerDef> ReadController(Checker& check, const std::string& name, const Json& obj,
                                                    const AnimationLibrary& clips) {
    std::string where = fmt::format("controller '{}'", name);
    size_t before = check.count();
    if (!obj.is_object()) {
        check.Error(where, "must be an object");
        return std::nullopt;
    }
    check.OnlyKeys(obj, where, {"parameters", "states", "defaultState", "transitions"});
    AnimatorControllerDef c;
    c.name = name;
    // The order matters: conditions look up parameters, and the default state and the transitions
    // look up states, so those lists must be filled first.
    if (obj.contains("parameters")) ReadParameters(check, obj["parameters"], where, c);
    if (!obj.contains("states"))
        check.Error(where, "'states' is missing");
    else
        ReadStates(check, obj["states"], where, clips, c);
    if (obj.contains("defaultState")) {
        const Json& d = obj["defaultState"];
        // A value that is not a text also gives -1 and is reported like an unknown name. Without
        // the field the definition's own default stays.
        c.defaultState = d.is_string() ? c.FindState(d.get<std::string>()) : -1;
        if (c.defaultState < 0)
            check.Error(where, fmt::format("default state {} is not a state", Describe(d)));
    }
    if (obj.contains("transitions")) ReadTransitions(check, obj["transitions"], where, c);
    if (check.count() != before) return std::nullopt;
    return c;
}

} // namespace

// Compares whole names, case included, and returns -1 when none matches. Transitions store the
// result, so the list of states must not be reordered afterwards.
int AnimatorControllerDef::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

int AnimatorControllerDef::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// Returns a library in every case, at worst an empty one, together with the error lines; ok() and
// the errors tell whether anything was left out.
AnimationLoadResult AnimationLibrary::Parse(std::string_view jsonText, std::string_view sourceName) {
    auto library = std::make_shared<AnimationLibrary>();
    Checker check{std::string(sourceName)};
    const std::optional<Json> parsed = ParseJsonText(jsonText, check.report());
    // The null value only fills the gap after a failed parse; the first branch below keeps it from
    // being read.
    const Json root = parsed.value_or(Json());
    if (!parsed) {
        // The reader has said why.
    } else if (!root.is_object()) {
        check.Error("", "the top level must be an object with \"clips\" and \"controllers\"");
    } else {
        check.OnlyKeys(root, "", {"clips", "controllers"});
        if (root.contains("clips")) {
            if (!root["clips"].is_object()) {
                check.Error("", "'clips' must be an object of name: clip");
            } else {
                for (auto it = root["clips"].begin(); it != root["clips"].end(); ++it)
                    if (!IsReservedKey(it.key()))
                        if (auto clip = ReadClip(check, it.key(), it.value()))
                            library->AddClip(std::move(*clip));
            }
        }
        if (root.contains("controllers")) {
            if (!root["controllers"].is_object()) {
                check.Error("", "'controllers' must be an object of name: controller");
            } else {
                // The library is passed on while it is still being filled, which works because its
                // clips are complete by now.
                for (auto it = root["controllers"].begin(); it != root["controllers"].end(); ++it)
                    if (!IsReservedKey(it.key()))
                        if (auto c = ReadController(check, it.key(), it.value(), *library))
                            library->AddController(std::move(*c));
            }
        }
    }
    AnimationLoadResult result;
    result.errors = check.Take();
    // Each line is logged here as well as returned, so callers need not log the errors again.
    for (const auto& line : result.errors)
        LogSink::Error(line);
    result.library = std::move(library);
    return result;
}

AnimationLoadResult AnimationLibrary::Load(const std::filesystem::path& file) {
    LoadReport report{file.string()};
    const std::optional<std::string> text = ReadTextFile(file.string(), report);
    if (!text) {
        // Replaces whatever the reader reported with one line that has the full path. The caller
        // still gets an empty library and not a null pointer.
        report.errors = {fmt::format("{}: cannot open the animation file", file.string())};
        report.Log();
        return AnimationLoadResult{std::make_shared<AnimationLibrary>(), report.errors};
    }
    // Only the file name goes along, so content errors start with the short name and not the whole
    // path.
    return Parse(*text, file.filename().string());
}

// Never returns null: an empty slot is filled with an empty library first. The result refers to
// the slot itself, so copy the pointer to keep one library across a SetDefault or a process reset.
const std::shared_ptr<const AnimationLibrary>& AnimationLibrary::Default() {
    auto& slot = DefaultSlot();
    if (!slot) slot = std::make_shared<AnimationLibrary>();
    return slot;
}

void AnimationLibrary::SetDefault(std::shared_ptr<const AnimationLibrary> library) {
    DefaultSlot() = std::move(library);
}

bool AnimationLibrary::LoadDefault(const std::filesystem::path& assetsDir) {
    AnimationLoadResult result = Load(assetsDir / FILE_NAME);
    // Installs the result even when it has errors, without the faulty entries. The library set
    // before is not kept as a fallback.
    SetDefault(result.library);
    return result.ok();
}

// The pointer leads into this library, so keep the library alive while using it; an unknown name
// gives null.
const AnimatorControllerDef* AnimationLibrary::FindController(std::string_view name) const {
    auto it = _controllers.find(name);
    return it == _controllers.end() ? nullptr : &it->second;
}

const AnimationClipDef* AnimationLibrary::FindClip(std::string_view name) const {
    auto it = _clips.find(name);
    return it == _clips.end() ? nullptr : &it->second;
}

void AnimationLibrary::AddController(AnimatorControllerDef controller) {
    // The key is copied out first because the call below moves the controller, name included. A
    // controller added later under the same name replaces the earlier one.
    std::string key = controller.name;
    _controllers.insert_or_assign(std::move(key), std::move(controller));
}

void AnimationLibrary::AddClip(AnimationClipDef clip) {
    std::string key = clip.name;
    _clips.insert_or_assign(std::move(key), std::move(clip));
}

// Blends each of the three components linearly between the keys around the time and holds the
// first and last values outside them. A track without keys gives zeros.
std::array<float, 3> AnimationTrackDef::Sample(float time) const {
    if (times.empty()) return {0, 0, 0};
    if (time <= times.front()) return values.front();
    if (time >= times.back()) return values.back();
    // The checks above leave a key on each side, so b is at least 1 and a is valid. With times 0,
    // 1, 1, 2 a sample at 1 starts from the second key at 1, the value after the jump.
    const auto upper = std::upper_bound(times.begin(), times.end(), time);
    const size_t b = static_cast<size_t>(upper - times.begin());
    const size_t a = b - 1;
    const float span = times[b] - times[a];
    const float f = span > 0 ? (time - times[a]) / span : 1.0f;
    std::array<float, 3> out{};
    for (size_t k = 0; k < 3; ++k)
        out[k] = values[a][k] + (values[b][k] - values[a][k]) * f;
    return out;
}

} // namespace pitlane::engine
