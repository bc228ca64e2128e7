#include "engine/anim/TweenManager.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

namespace {
// The manager of the runtime it was made in. The Ref reads null once that runtime is gone, so a new
// runtime (even at the same address) gets a new manager; nothing to reset between runs.
Ref<TweenManager> g_manager;
const Runtime* g_managerRuntime = nullptr;

bool Matches(const Tween& t, const Object* target) {
    return target && (t.target() == target || t.targetObject() == target);
}
} // namespace

TweenManager::~TweenManager() {
    // The runtime is going away: whoever still holds a tween sees it inactive.
    for (auto& t : _tweens)
        if (t && t->IsActive() && !t->IsNested()) t->FinishKill();
}

TweenManager* TweenManager::Existing() {
    if (!Runtime::HasCurrent() || g_managerRuntime != &Runtime::Current()) return nullptr;
    return g_manager.Get();
}

TweenManager* TweenManager::Instance() {
    if (!Runtime::HasCurrent()) return nullptr;
    if (TweenManager* m = Existing()) return m;
    GameObject* go = GameObject::Create(OBJECT_NAME);
    DontDestroyOnLoad(go);
    auto* manager = go->AddComponent<TweenManager>();
    g_manager = manager;
    g_managerRuntime = &Runtime::Current();
    return manager;
}

void TweenManager::Register(const TweenPtr& tween) {
    if (!tween) return;
    TweenManager* m = Instance();
    if (!m) {
        LogSink::Warning("tween made without a running game: it will not play");
        tween->FinishKill();
        return;
    }
    tween->_createdFrame = Runtime::Current().time().frameCount;
    m->_tweens.push_back(tween);
}

void TweenManager::Advance(double scaledDelta, double unscaledDelta) {
    long long frame = Runtime::Current().time().frameCount;
    // Tweens made by callbacks during this pass are appended and wait for the next frame.
    size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        TweenPtr t = _tweens[i];
        if (!t->IsActive() || t->IsNested() || t->createdFrame() == frame) continue;
        t->Step(scaledDelta, unscaledDelta);
    }
    std::erase_if(_tweens, [](const TweenPtr& t) { return !t->IsActive() || t->IsNested(); });
}

void TweenManager::Update() {
    const TimeState& t = Runtime::Current().time();
    Advance(t.deltaTime, t.unscaledDeltaTime);
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    std::vector<TweenPtr> hit;
    for (const auto& t : _tweens)
        if (t->IsActive() && !t->IsNested() && Matches(*t, target)) hit.push_back(t);
    for (auto& t : hit)
        t->Kill(complete);
    return static_cast<int>(hit.size());
}

int TweenManager::KillAll(bool complete) {
    std::vector<TweenPtr> all;
    for (const auto& t : _tweens)
        if (t->IsActive() && !t->IsNested()) all.push_back(t);
    for (auto& t : all)
        t->Kill(complete);
    return static_cast<int>(all.size());
}

int TweenManager::CountTarget(const Object* target) const {
    return static_cast<int>(std::count_if(_tweens.begin(), _tweens.end(), [&](const TweenPtr& t) {
        return t->IsActive() && !t->IsNested() && Matches(*t, target);
    }));
}

int TweenManager::activeCount() const {
    return static_cast<int>(std::count_if(_tweens.begin(), _tweens.end(),
                                          [](const TweenPtr& t) { return t->IsActive() && !t->IsNested(); }));
}

void TweenManager::Describe(nlohmann::ordered_json& out) const {
    out["tweens"] = activeCount();
}

} // namespace pitlane::engine
