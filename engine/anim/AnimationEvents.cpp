#include "engine/anim/AnimationEvents.h"

#include <algorithm>
#include <cmath>

namespace pitlane::engine {

namespace {
// Times summed frame by frame land a hair either side of an event's mark; this keeps "frame 30 at
// 60 fps reaches 0.5 s" true without letting an event fire twice.
constexpr double TIME_EPSILON = 1e-6;
// A looping clip far shorter than a frame would call its events many times per frame; passes beyond
// this many in one step are skipped.
constexpr long long MAX_PASSES_PER_STEP = 64;
} // namespace

bool detail::EventPasses(const AnimationClipDef& clip, double from, double to, long long& firstPass,
                         long long& lastPass) {
    if (clip.events.empty() || !(clip.duration > 0) || !(to >= from)) return false;
    double d = clip.duration;
    firstPass = clip.loop ? static_cast<long long>(std::floor((from - TIME_EPSILON) / d)) : 0;
    lastPass = clip.loop ? static_cast<long long>(std::floor((to + TIME_EPSILON) / d)) : 0;
    firstPass = std::max({firstPass, 0LL, lastPass - MAX_PASSES_PER_STEP});
    return true;
}

bool detail::EventReached(double at, double from, double to, bool includeStart) {
    bool reached = at <= to + TIME_EPSILON;
    bool already = includeStart ? at < from - TIME_EPSILON : at <= from + TIME_EPSILON;
    return reached && !already;
}

void AnimationEventTable::Register(std::string functionName, AnimationEventHandler handler,
                                   const Object* owner) {
    if (!handler) return;
    std::erase_if(_entries, [](const Entry& e) { return !e.Live(); });
    Entry e;
    e.functionName = std::move(functionName);
    e.handler = std::make_shared<AnimationEventHandler>(std::move(handler));
    e.owner = owner;
    if (owner) e.ownerLife = owner->LifeToken();
    _entries.push_back(std::move(e));
}

void AnimationEventTable::Unregister(const Object* owner) {
    std::erase_if(_entries, [owner](const Entry& e) { return e.owner == owner; });
}

void AnimationEventTable::Unregister(std::string_view functionName) {
    std::erase_if(_entries, [functionName](const Entry& e) { return e.functionName == functionName; });
}

bool AnimationEventTable::Has(std::string_view functionName) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [functionName](const Entry& e) { return e.Live() && e.functionName == functionName; });
}

bool AnimationEventTable::Dispatch(const AnimationEventArgs& args) {
    // Collect first: a handler may change the table. One removed by an earlier handler is not called.
    std::vector<std::shared_ptr<AnimationEventHandler>> calls;
    for (const Entry& e : _entries)
        if (e.Live() && e.functionName == args.functionName) calls.push_back(e.handler);
    for (const auto& handler : calls) {
        auto it = std::find_if(_entries.begin(), _entries.end(),
                               [&](const Entry& e) { return e.handler == handler; });
        if (it == _entries.end() || !it->Live()) continue;
        // Keep the handler alive even if it removes itself while running.
        std::shared_ptr<AnimationEventHandler> keep = handler;
        (*keep)(args);
    }
    return !calls.empty();
}

} // namespace pitlane::engine
