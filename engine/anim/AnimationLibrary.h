#pragma once
// The animation data an editor would hold (assets/animations.json): clips with their length, loop
// flag and timed events, and animator controllers (parameters, states, transitions). The loader
// checks the file and leaves out whatever is inconsistent, with one clear error line per fault.
// The game sets a process-wide default library at start; animators look their controller up there.

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::engine {

// A call into the game at a moment of a clip.
struct AnimationEventDef {
    float time = 0;
    std::string functionName;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

// A key track that moves an object below the animator: its local position or its local rotation (Euler
// degrees), blended linearly between keys and held before the first and after the last.
struct AnimationTrackDef {
    enum class Property { POSITION, ROTATION };
    std::string target; // path of names below the animator's object ("PlayerCar", "Cars/Car1")
    Property property = Property::POSITION;
    std::vector<float> times;                 // ascending
    std::vector<std::array<float, 3>> values; // one per time

    // The value at a time of the clip.
    std::array<float, 3> Sample(float time) const;
};

struct AnimationClipDef {
    std::string name;
    float duration = 1;
    bool loop = false;
    std::vector<AnimationEventDef> events; // sorted by time (file order for equal times)
    std::vector<AnimationTrackDef> tracks;
};

enum class AnimatorParameterType { BOOL, INT, FLOAT, TRIGGER };

struct AnimatorParameterDef {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::BOOL;
    double defaultValue = 0; // bools and triggers 0 or 1
};

enum class ConditionOp { IS_TRUE, IS_FALSE, EQUALS, NOT_EQUALS, GREATER, LESS, TRIGGER_SET };

struct AnimatorCondition {
    int parameter = 0; // index into the controller's parameters
    ConditionOp op = ConditionOp::IS_TRUE;
    double threshold = 0;
};

struct AnimatorStateDef {
    std::string name;
    AnimationClipDef clip;
    float speed = 1;
};

struct AnimatorTransitionDef {
    static constexpr int ANY_STATE = -1;
    int from = ANY_STATE; // state index, or ANY_STATE
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    // Normalized time of the source state (1 = one pass of its clip) from which the transition may go.
    std::optional<float> exitTime;
    // Whether an any-state transition may restart the state it leads to.
    bool toSelf = false;
};

struct AnimatorControllerDef {
    std::string name;
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions; // any-state ones are tried first, each in file order
    int defaultState = 0;

    int FindState(std::string_view stateName) const;
    int FindParameter(std::string_view parameterName) const;
};

class AnimationLibrary;

struct AnimationLoadResult {
    std::shared_ptr<const AnimationLibrary> library; // never null; holds what passed the checks
    std::vector<std::string> errors;                 // one line per fault, also written to the log
    bool ok() const { return errors.empty(); }
};

class AnimationLibrary {
  public:
    static constexpr const char* FILE_NAME = "animations.json";

    // Reads and checks a file; a missing or malformed file gives an empty library and an error.
    static AnimationLoadResult Load(const std::filesystem::path& file);
    // As Load, from text; sourceName starts every error line.
    static AnimationLoadResult Parse(std::string_view jsonText, std::string_view sourceName = FILE_NAME);

    // The library animators use unless given one; empty until set. Never null.
    static const std::shared_ptr<const AnimationLibrary>& Default();
    static void SetDefault(std::shared_ptr<const AnimationLibrary> library);
    // Loads assetsDir/animations.json and makes what passed the checks the default library; false when
    // the file had errors.
    static bool LoadDefault(const std::filesystem::path& assetsDir);

    const AnimatorControllerDef* FindController(std::string_view name) const;
    const AnimationClipDef* FindClip(std::string_view name) const;
    const std::map<std::string, AnimatorControllerDef, std::less<>>& controllers() const {
        return _controllers;
    }
    const std::map<std::string, AnimationClipDef, std::less<>>& clips() const { return _clips; }

    // For tests and code-built data.
    void AddController(AnimatorControllerDef controller);
    void AddClip(AnimationClipDef clip);

  private:
    std::map<std::string, AnimatorControllerDef, std::less<>> _controllers;
    std::map<std::string, AnimationClipDef, std::less<>> _clips;
};

} // namespace pitlane::engine
