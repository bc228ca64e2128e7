#pragma once
// Animation events: what a handler receives, and the table of handlers by function name that an
// animator or clip player calls when its clip passes an event mark.

#include "engine/anim/AnimationLibrary.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::engine {

struct AnimationEventArgs {
    std::string functionName;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
    // Where the event sits: the state (animator) or clip (clip player), and its time in the clip.
    std::string stateName;
    float time = 0;
};

using AnimationEventHandler = std::function<void(const AnimationEventArgs&)>;

// Handlers by function name. A handler registered with an owner is skipped once the owner is destroyed,
// so a component may register handlers on an animator that outlives it.
class AnimationEventTable {
  public:
    void Register(std::string functionName, AnimationEventHandler handler, const Object* owner = nullptr);
    // Removes every handler of this owner.
    void Unregister(const Object* owner);
    void Unregister(std::string_view functionName);
    bool Has(std::string_view functionName) const;
    // Calls every live handler of args.functionName in registration order; false when there is none.
    // Handlers may register or remove handlers while being called.
    bool Dispatch(const AnimationEventArgs& args);

  private:
    struct Entry {
        std::string functionName;
        std::shared_ptr<AnimationEventHandler> handler;
        const Object* owner = nullptr;
        std::shared_ptr<detail::Life> ownerLife;
        bool Live() const { return handler && (!owner || (ownerLife && ownerLife->alive)); }
    };
    std::vector<Entry> _entries;
};

namespace detail {
// The passes of a clip that a step from `from` to `to` seconds touches; false when it reaches no event.
bool EventPasses(const AnimationClipDef& clip, double from, double to, long long& firstPass,
                 long long& lastPass);
bool EventReached(double at, double from, double to, bool includeStart);
} // namespace detail

// Calls visit for every event of clip reached while the clip's time moves from `from` to `to` seconds
// (each pass of a looping clip has its own events, the one at the clip's end included); with
// includeStart an event exactly at `from` counts as reached. visit returns false to stop the walk.
// A template, so that a step of every animator each frame allocates nothing.
template <class Visit>
void ForEachEventReached(const AnimationClipDef& clip, double from, double to, bool includeStart,
                         Visit&& visit) {
    long long firstPass = 0, lastPass = 0;
    if (!detail::EventPasses(clip, from, to, firstPass, lastPass)) return;
    for (long long pass = firstPass; pass <= lastPass; ++pass) {
        for (const AnimationEventDef& e : clip.events) {
            double at = static_cast<double>(pass) * clip.duration + e.time;
            if (detail::EventReached(at, from, to, includeStart) && !visit(e)) return;
        }
    }
}

} // namespace pitlane::engine
