/*
 * Drives a scene one frame at a time. Step latches input, advances the clock, then runs starts,
 * fixed steps, updates, routines and late updates, and ends with scene loads and destruction.
 * Awake during a build, Start and destruction go through queues that a later stage drains, so
 * callbacks can change the scene while it is being walked. A co_await stores its wait in the
 * RoutineState, and the resume passes test that wait against the clock. The static Time, Input and
 * SceneManager calls reach the current runtime through g_current.
 */
#include "engine/core/Runtime.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <fmt/format.h>

namespace pitlane::engine {

namespace {
// Null while no runtime exists. A Runtime saves the previous value and puts it back when
// destroyed, so nested runtimes have to be destroyed in reverse order of construction.
Runtime* g_current = nullptr;

// The function-local static is built on first call, so registrations made by static initialisers
// in other source files work in whatever order those run.
std::vector<std::function<void()>>& ResetRegistry() {
    static std::vector<std::function<void()>> registry;
    return registry;
}

struct SceneEntry {
    std::string name;
    SceneBuilder builder;
};
std::map<int, SceneEntry>& SceneRegistry() {
    static std::map<int, SceneEntry> registry;
    return registry;
}

// Pre-order walk over an object and its descendants.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children())
        CollectSubtree(c->gameObject(), out);
}
} // namespace

// The constant true lets a call serve as the initialiser of a static variable.
bool RegisterProcessReset(std::function<void()> reset) {
    ResetRegistry().push_back(std::move(reset));
    return true;
}

void ResetProcessState() {
    for (auto& reset : ResetRegistry())
        reset();
}

Prefab MakePrefab(std::string name, std::function<GameObject*(Transform* parent)> build) {
    return std::make_shared<const PrefabDef>(PrefabDef{std::move(name), std::move(build)});
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    if (!prefab || !prefab->build) return nullptr;
    Runtime& rt = Runtime::Current();
    // The build scope holds back Awake until the whole prefab exists under its parent. Otherwise
    // components on active objects would awake one by one in a half-built tree.
    rt.BeginBuild();
    GameObject* go = prefab->build(parent);
    // The builder may ignore the parent it was given, so the result is attached here if needed. A
    // null result still reaches EndBuild, which keeps the depth balanced.
    if (go && parent && go->transform()->parent() != parent) go->transform()->SetParent(parent, false);
    rt.EndBuild();
    return go;
}

// ---- Routine plumbing ----

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) _handle.destroy();
        _handle = other._handle;
        other._handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

// Returning normally sends the coroutine to its final suspend, so Resume finds it done and a
// parent waiting on it carries on as after an ordinary end.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        LogSink::Error(fmt::format("routine stopped by an exception: {}", e.what()));
    } catch (...) {
        LogSink::Error("routine stopped by an unknown exception");
    }
}

// The child runs up to its first wait inside this call. If it has already ended, or could not
// start, returning false lets the parent continue without suspending; otherwise the parent waits
// until the child is done.
bool Routine::await_suspend(Handle awaiting) {
    RoutineState* parent = awaiting.promise().state;
    auto child = Runtime::Current().StartChildRoutine(parent, std::move(*this));
    if (!child || child->done) return false;
    parent->wait = WaitSpec{WaitKind::ROUTINE, 0, 0, {}};
    parent->child = child;
    return true;
}

void WaitSpec::await_suspend(Routine::Handle awaiting) {
    Runtime::Current().SetRoutineWait(awaiting.promise().state, *this);
}

RoutineState::~RoutineState() {
    if (handle) handle.destroy();
}

bool RoutineState::OwnerAlive() const {
    return ownerLife && ownerLife->alive;
}

// ---- Runtime ----

Runtime::Runtime() : _previous(g_current) {
    g_current = this;
    // Objects made before the first scene load belong to this scene, and ActivateScene destroys
    // them unless they were made persistent.
    _activeScene = Scene{_nextSceneHandle++, -1, "Untitled"};
}

Runtime::~Runtime() {
    // Routine frames may refer to components: end them first, then drop every object silently.
    for (auto& r : _routines) {
        r->done = true;
        if (r->handle) {
            r->handle.destroy();
            r->handle = nullptr;
        }
    }
    _routines.clear();
    for (auto& go : _objects) {
        if (!go) continue;
        // The life tokens die before the first object is freed, so a Ref used in a destructor
        // reads as null. No OnDisable or OnDestroy is called on this path.
        for (auto& c : go->_components)
            c->MarkDead();
        go->MarkDead();
    }
    _objects.clear();
    g_current = _previous;
}

size_t Runtime::NextServiceSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

Runtime& Runtime::Current() {
    assert(g_current && "no runtime is current");
    return *g_current;
}

bool Runtime::HasCurrent() {
    return g_current != nullptr;
}

size_t Runtime::routineCount() const {
    return static_cast<size_t>(
        std::count_if(_routines.begin(), _routines.end(), [](auto& r) { return !r->done; }));
}

void Runtime::BeginBuild() {
    ++_buildDepth;
}

void Runtime::EndBuild() {
    // Only the outermost scope delivers: at depth 2 this drops to 1 and returns. An EndBuild
    // without a matching BeginBuild is ignored.
    if (_buildDepth == 0 || --_buildDepth > 0) return;
    // The list is swapped out because an Awake may instantiate a prefab, whose own build scope
    // fills and drains _pendingAwake while this loop runs.
    std::vector<Component*> pending;
    pending.swap(_pendingAwake);
    for (Component* c : pending) {
        if (!c->IsAlive() || c->_pendingDestroy) continue;
        if (c->gameObject()->activeInHierarchy()) AwakeAndEnable(c);
    }
}

GameObject* Runtime::NewObject(std::string name) {
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    // Zero in _buildingScene means that no scene is being built.
    go->_sceneHandle = _buildingScene ? _buildingScene : _activeScene.handle;
    GameObject* raw = go.get();
    _objects.push_back(std::move(go));
    return raw;
}

void Runtime::OnComponentAttached(Component* c) {
    c->_order = _componentOrder++;
    _components.push_back(c);
    // Every new component is on each step's list until its first visit shows it has no such step.
    _updaters.push_back(c);
    _lateUpdaters.push_back(c);
    _fixedUpdaters.push_back(c);
    // A component on an inactive object gets no Awake now; OnActivationChanged delivers it when
    // the object first becomes active.
    if (!c->gameObject()->activeInHierarchy()) return;
    if (_buildDepth > 0)
        _pendingAwake.push_back(c);
    else
        AwakeAndEnable(c);
}

// Awake runs once, even for a disabled component, while OnEnable also needs the enabled flag. The
// state is read again after Awake because Awake may switch off the component or its object.
void Runtime::AwakeAndEnable(Component* c) {
    if (!c->_awoken) {
        c->_awoken = true;
        c->Awake();
    }
    if (c->IsAlive() && c->_enabled && c->gameObject()->activeInHierarchy()) DeliverEnable(c);
}

void Runtime::DeliverEnable(Component* c) {
    if (c->_enableDelivered) return;
    // Set before the callback, so that a component disabling itself inside OnEnable still gets the
    // matching OnDisable.
    c->_enableDelivered = true;
    c->OnEnable();
    // Enabling, disabling and enabling again before Start queues the component twice; RunStarts
    // skips the second entry because _started is set by then.
    if (!c->_started) _pendingStart.push_back(c);
}

void Runtime::DeliverDisable(Component* c) {
    if (!c->_enableDelivered) return;
    c->_enableDelivered = false;
    c->OnDisable();
}

// The caller passes the state from before the change. The subtree is collected first, so callbacks
// may reparent objects without upsetting the walk.
void Runtime::OnActivationChanged(GameObject* go, bool wasActive) {
    bool nowActive = go->activeInHierarchy();
    if (nowActive == wasActive) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    for (GameObject* o : subtree) {
        if (!o->activeInHierarchy() && nowActive) continue; // stays inactive under its own switch
        // Walked by index because a callback may add components and reallocate the vector.
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            if (!c->IsAlive()) continue;
            if (nowActive) {
                if (_buildDepth > 0 && !c->_awoken)
                    _pendingAwake.push_back(c);
                else
                    AwakeAndEnable(c);
            } else {
                DeliverDisable(c);
                StopRoutinesOf(c);
            }
        }
    }
}

void Runtime::OnEnabledChanged(Component* c) {
    if (!c->gameObject()->activeInHierarchy()) return;
    if (c->_enabled) {
        if (!c->_awoken && _buildDepth > 0) return; // the build scope delivers it
        AwakeAndEnable(c);
    } else {
        // Disabling a component leaves its routines running; they stop when its object is
        // deactivated or it is destroyed.
        DeliverDisable(c);
    }
}

void Runtime::MarkForDestroy(GameObject* go) {
    if (go->_pendingDestroy) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    // The whole subtree is flagged at once so that it gets no more updates this frame, but only
    // the root is queued, since ProcessDestroys takes the descendants with it.
    for (GameObject* o : subtree)
        o->_pendingDestroy = true;
    _destroyQueue.push_back(go);
}

void Runtime::MarkForDestroy(Component* c) {
    if (c->_pendingDestroy) return;
    c->_pendingDestroy = true;
    _componentDestroyQueue.push_back(c);
}

// The delay counts in game time, so it stands still at time scale 0. A delay of 2 asked for at
// time 10 falls due at 12.
void Runtime::ScheduleDestroy(GameObject* go, double delay) {
    _delayedDestroys.emplace_back(_time.time + delay, go);
}

// ActivateScene spares objects with this handle when it clears the old scene.
void Runtime::MoveToPersistent(GameObject* go) {
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    for (GameObject* o : subtree)
        o->_sceneHandle = SceneManager::PERSISTENT_HANDLE;
}

// ---- routines ----

RoutineHandle Runtime::StartRoutine(Component* owner, Routine routine) {
    if (!routine.Valid()) return {};
    // On refusal the Routine parameter still owns the coroutine and destroys it unrun, as the body
    // is suspended from the start.
    if (!owner || !owner->IsAlive() || !owner->gameObject()->activeInHierarchy()) {
        LogSink::Warning(
            fmt::format("routine not started: object '{}' is inactive", owner ? owner->name() : ""));
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    // Must be set before the first Resume: a co_await in the body finds its state through the
    // promise.
    state->handle.promise().state = state.get();
    state->owner = owner;
    state->ownerLife = owner->LifeToken();
    // Listed before it runs, so that StopRoutinesOf finds it if the body deactivates its own owner
    // before the first wait.
    _routines.push_back(state);
    Resume(state);
    return RoutineHandle(state);
}

std::shared_ptr<RoutineState> Runtime::StartChildRoutine(RoutineState* parent, Routine routine) {
    if (!parent || !routine.Valid()) return nullptr;
    if (!parent->OwnerAlive()) return nullptr;
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    state->handle.promise().state = state.get();
    state->owner = parent->owner;
    state->ownerLife = parent->ownerLife;
    _routines.push_back(state);
    Resume(state);
    return state;
}

// Runs inside Resume, from the routine's own co_await. A wait of 0.4 s begun at time 2.0 gives
// resumeAt 2.4, in scaled or unscaled time according to its kind.
void Runtime::SetRoutineWait(RoutineState* state, const WaitSpec& wait) {
    state->wait = wait;
    state->waitFrame = _time.frameCount;
    state->fixedStepAtWait = _time.fixedStepCount;
    if (wait.kind == WaitKind::SECONDS) state->resumeAt = _time.time + wait.seconds;
    if (wait.kind == WaitKind::SECONDS_REALTIME) state->resumeAt = _time.unscaledTime + wait.seconds;
}

void Runtime::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->done || !state->handle) return;
    state->running = true;
    // Cleared before resuming, because the body stores its next wait during resume() and clearing
    // afterwards would erase it.
    state->wait = WaitSpec{};
    state->child.reset();
    state->handle.resume();
    state->running = false;
    // The final suspend keeps the finished frame alive, so done() can be asked here and the frame
    // has to be destroyed by hand.
    if (state->handle.done() || state->stopRequested) {
        state->done = true;
        state->handle.destroy();
        state->handle = nullptr;
    }
}

void Runtime::StopRoutine(const RoutineHandle& handle) {
    auto s = handle.Lock();
    if (!s || s->done) return;
    // A coroutine cannot be destroyed while it executes. It runs on to its next suspension, and
    // Resume then sees the request and ends it.
    if (s->running) {
        s->stopRequested = true;
        return;
    }
    // Set before the frame is destroyed, so that a destructor in it that stops this same routine
    // returns early.
    s->done = true;
    if (s->handle) {
        s->handle.destroy();
        s->handle = nullptr;
    }
}

void Runtime::StopRoutinesOf(const Component* owner) {
    if (std::none_of(_routines.begin(), _routines.end(), [owner](auto& s) { return s->owner == owner; }))
        return;
    // Copy: ending a frame can run destructors that start or stop other routines.
    auto snapshot = _routines;
    for (auto& s : snapshot)
        if (s->owner == owner) StopRoutine(RoutineHandle(s));
}

bool Runtime::WaitSatisfied(RoutineState& s, bool endOfFrame, bool fixedStep) const {
    const WaitSpec& w = s.wait;
    // Counting steps makes a wait begun during FixedUpdate last until the following fixed step.
    if (fixedStep) return w.kind == WaitKind::FIXED_STEP && _time.fixedStepCount > s.fixedStepAtWait;
    if (endOfFrame) return w.kind == WaitKind::END_OF_FRAME;
    switch (w.kind) {
    case WaitKind::SECONDS:
        // Even a wait of 0 s lasts until a later frame. The small margin keeps rounding in the
        // time sum from costing an extra frame.
        return _time.frameCount > s.waitFrame && _time.time + 1e-7 >= s.resumeAt;
    case WaitKind::SECONDS_REALTIME:
        return _time.frameCount > s.waitFrame && _time.unscaledTime + 1e-7 >= s.resumeAt;
    case WaitKind::FRAMES:
        // A wait of 2 frames begun in frame 10 ends in frame 12.
        return _time.frameCount >= s.waitFrame + w.frames;
    case WaitKind::UNTIL:
        // An empty predicate keeps UNTIL waiting until the routine is stopped, whereas WHILE with
        // an empty one ends on the next frame.
        return _time.frameCount > s.waitFrame && w.predicate && w.predicate();
    case WaitKind::WHILE:
        return _time.frameCount > s.waitFrame && (!w.predicate || !w.predicate());
    case WaitKind::ROUTINE:
        // A child is listed after its parent, so if it ends in this pass the parent has already
        // been visited and resumes in the next frame.
        return !s.child || s.child->done;
    default:
        return false;
    }
}

void Runtime::ResumeRoutines(bool endOfFrame) {
    // The routines of the pass as it starts (those started meanwhile wait for the next pass), in a list
    // kept between frames so that a steady frame allocates nothing.
    auto& snapshot = _routinePass;
    snapshot.assign(_routines.begin(), _routines.end());
    for (auto& s : snapshot) {
        // An earlier routine of this pass may have stopped this one.
        if (s->done) continue;
        if (!s->OwnerAlive()) {
            StopRoutine(RoutineHandle(s));
            continue;
        }
        if (WaitSatisfied(*s, endOfFrame, false)) Resume(s);
    }
    snapshot.clear();
    // Finished states stay listed until here or ProcessDestroys, which is why routineCount filters
    // on done.
    std::erase_if(_routines, [](auto& s) { return s->done; });
}

void Runtime::ResumeFixedRoutines() {
    auto& snapshot = _routinePass;
    snapshot.assign(_routines.begin(), _routines.end());
    for (auto& s : snapshot)
        if (!s->done && s->OwnerAlive() && WaitSatisfied(*s, false, true)) Resume(s);
    snapshot.clear();
}

// ---- the frame ----

template <class F>
void Runtime::ForEachLiveComponent(std::vector<Component*>& list, bool Component::*without, F&& f) {
    // Components attached during the pass wait for the next one, as they wait for their Start.
    size_t n = list.size();
    bool dropSome = false;
    // The index and the fixed n hold up when a callback attaches components and the vector grows.
    // Entries are dropped only after the loop, so positions do not shift.
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c->*without) {
            dropSome = true;
            continue;
        }
        if (!c->IsAlive() || !c->_started || c->_pendingDestroy || c->gameObject()->_pendingDestroy) continue;
        if (!c->isActiveAndEnabled()) continue;
        f(c);
        // Read again because the call itself may have set the flag.
        dropSome = dropSome || c->*without;
    }
    if (dropSome) std::erase_if(list, [without](Component* c) { return c->*without; });
}

void Runtime::LatchInput() {
    _input.Latch();
}

// Walked by index against the live size, as Start may append to the list.
void Runtime::RunStarts() {
    // Starting may create or enable more components; those start in this pass too.
    for (size_t i = 0; i < _pendingStart.size(); ++i) {
        Component* c = _pendingStart[i];
        if (!c->IsAlive() || c->_started || c->_pendingDestroy || c->gameObject()->_pendingDestroy ||
            !c->isActiveAndEnabled())
            continue;
        c->_started = true;
        c->Start();
    }
    // Components that are enabled but on hold stay queued; disabled ones leave and are queued
    // again by their next DeliverEnable.
    std::erase_if(_pendingStart, [](Component* c) { return c->_started || !c->_enableDelivered; });
}

// Frame time is saved up and spent in fixed portions: with 0.05 s saved and a step of 0.02 s, two
// steps run and 0.01 s is carried over. The margin keeps rounding from delaying a step that is
// due.
void Runtime::RunFixedSteps() {
    _fixedAccumulator += _time.deltaTime;
    while (_fixedAccumulator + 1e-9 >= _time.fixedDeltaTime) {
        _fixedAccumulator -= _time.fixedDeltaTime;
        _time.fixedStepCount++;
        _time.fixedTime += _time.fixedDeltaTime;
        // While this is set, Time::deltaTime returns the fixed step length.
        _time.inFixedStep = true;
        ForEachLiveComponent(_fixedUpdaters, &Component::_noFixedUpdate,
                             [](Component* c) { c->FixedUpdate(); });
        ResumeFixedRoutines();
        _time.inFixedStep = false;
    }
}

void Runtime::RunUpdates() {
    ForEachLiveComponent(_updaters, &Component::_noUpdate, [](Component* c) { c->Update(); });
}

void Runtime::RunLateUpdates() {
    ForEachLiveComponent(_lateUpdaters, &Component::_noLateUpdate, [](Component* c) { c->LateUpdate(); });
}

void Runtime::Step() {
    _inStep = true;
    LatchInput();
    _time.unscaledDeltaTime = Time::FRAME_SECONDS;
    _time.deltaTime = Time::FRAME_SECONDS * _time.timeScale;
    _time.frameCount++;
    // Time is counted from whole frames (not summed) so that it stays exact over long runs.
    if (_time.timeScale != _scaleOfBase) {
        _timeBase = _time.time;
        _frameOfBase = _time.frameCount - 1;
        _scaleOfBase = _time.timeScale;
    }
    _time.time =
        _timeBase + static_cast<double>(_time.frameCount - _frameOfBase) * Time::FRAME_SECONDS * _scaleOfBase;
    _time.unscaledTime = static_cast<double>(_time.frameCount) * Time::FRAME_SECONDS;

    RunStarts();
    RunFixedSteps();
    // Picks up components enabled during the fixed steps, so that they are started before this
    // frame's updates.
    RunStarts();
    RunUpdates();
    ResumeRoutines(false);
    RunLateUpdates();
    ResumeRoutines(true);
    AdvanceLoads();
    for (auto& [when, ref] : _delayedDestroys)
        if (ref && _time.time + 1e-7 >= when) MarkForDestroy(ref.Get());
    // Also drops entries whose object was destroyed or marked by other means before its time.
    std::erase_if(_delayedDestroys, [&](auto& d) { return !d.second || d.second->pendingDestroy(); });
    ProcessDestroys();
    _inStep = false;
}

// Rounds to the nearest whole frame: at 1/60 s a frame, 0.33 s is 19.8 frames and runs 20. A quit
// request ends the run early.
void Runtime::RunSeconds(double seconds) {
    long long frames = static_cast<long long>(seconds / Time::FRAME_SECONDS + 0.5);
    for (long long i = 0; i < frames && !_quitRequested; ++i)
        Step();
}

void Runtime::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        Step();
}

// Disabled components on active objects are told too. Those attached during the calls are not, as
// n is fixed beforehand.
void Runtime::SendApplicationPause(bool paused) {
    size_t n = _components.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = _components[i]; c && c->IsAlive() && c->gameObject()->activeInHierarchy())
            c->OnApplicationPause(paused);
}

void Runtime::SendApplicationFocus(bool focused) {
    size_t n = _components.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = _components[i]; c && c->IsAlive() && c->gameObject()->activeInHierarchy())
            c->OnApplicationFocus(focused);
}

void Runtime::SendApplicationQuit() {
    size_t n = _components.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = _components[i]; c && c->IsAlive() && c->gameObject()->activeInHierarchy())
            c->OnApplicationQuit();
    _quitRequested = true;
}

// ---- scenes ----

std::shared_ptr<AsyncOperation> Runtime::BeginLoad(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    op->_buildIndex = buildIndex;
    _loads.push_back(op);
    return op;
}

void Runtime::AdvanceLoads() {
    if (_loads.empty()) return;
    // One load at a time, in request order.
    auto op = _loads.front();
    op->_framesLoaded++;
    // Progress reaches 0.45 halfway through LOAD_FRAMES and stays at 0.9 until activation is
    // allowed. Until then the loads behind this one do not advance.
    op->_progress = std::min(0.9f, 0.9f * static_cast<float>(op->_framesLoaded) / SceneManager::LOAD_FRAMES);
    if (op->_framesLoaded >= SceneManager::LOAD_FRAMES && op->allowSceneActivation) {
        // Removed before activation, while it is surely at the front; an Awake in the new scene
        // may request further loads.
        _loads.erase(_loads.begin());
        ActivateScene(op->_buildIndex);
        op->_progress = 1;
        op->_done = true;
    }
}

// The old scene is destroyed in full before the new one is built, and Awake waits until the
// builder has finished. An unknown index leaves the current scene in place, though AdvanceLoads
// still reports the load as done.
void Runtime::ActivateScene(int buildIndex) {
    auto& registry = SceneRegistry();
    auto it = registry.find(buildIndex);
    if (it == registry.end()) {
        LogSink::Error(fmt::format("scene {} is not registered", buildIndex));
        return;
    }
    for (auto& go : _objects)
        if (go && go->IsAlive() && go->_sceneHandle != SceneManager::PERSISTENT_HANDLE &&
            !go->transform()->parent())
            MarkForDestroy(go.get());
    ProcessDestroys();

    Scene scene{_nextSceneHandle++, buildIndex, it->second.name};
    _activeScene = scene;
    _buildingScene = scene.handle;
    BeginBuild();
    it->second.builder(scene);
    _buildingScene = 0;
    EndBuild();
}

void Runtime::ProcessDestroys() {
    std::vector<GameObject*> deadObjects;
    std::vector<Component*> deadComponents;
    // OnDisable and OnDestroy may mark more objects, so the queues are drained until both stay
    // empty. Memory is released only after the loop, which keeps pointers in the queues valid.
    while (!_destroyQueue.empty() || !_componentDestroyQueue.empty()) {
        auto objects = std::move(_destroyQueue);
        _destroyQueue.clear();
        auto comps = std::move(_componentDestroyQueue);
        _componentDestroyQueue.clear();
        for (Component* c : comps) {
            if (!c->IsAlive()) continue;
            DestroyComponentNow(c);
            deadComponents.push_back(c);
        }
        for (GameObject* go : objects) {
            if (!go->IsAlive()) continue;
            // The parent may survive, so its child list must let go of this object before it is
            // freed.
            if (Transform* p = go->transform()->parent()) {
                auto& siblings = p->_children;
                siblings.erase(std::remove(siblings.begin(), siblings.end(), go->transform()),
                               siblings.end());
                go->transform()->_parent = nullptr;
                go->transform()->ForgetWorld();
                go->ForgetActiveInHierarchy();
            }
            std::vector<GameObject*> subtree;
            CollectSubtree(go, subtree);
            for (GameObject* o : subtree)
                DestroyNow(o);
            deadObjects.insert(deadObjects.end(), subtree.begin(), subtree.end());
        }
    }
    if (deadObjects.empty() && deadComponents.empty()) return;

    auto dead = [](Component* c) { return !c || !c->IsAlive(); };
    // These lists hold raw pointers and the test reads the component, so they are purged before
    // the components and objects are freed below.
    std::erase_if(_components, dead);
    std::erase_if(_updaters, dead);
    std::erase_if(_lateUpdaters, dead);
    std::erase_if(_fixedUpdaters, dead);
    std::erase_if(_pendingStart, dead);
    std::erase_if(_pendingAwake, dead);
    std::erase_if(_routines, [](auto& s) { return s->done; });
    for (Component* c : deadComponents) {
        GameObject* go = c->gameObject();
        if (!go->IsAlive()) continue; // freed with its object below
        std::erase_if(go->_components, [c](auto& p) { return p.get() == c; });
    }
    std::erase_if(_objects, [](auto& go) { return !go || !go->IsAlive(); });
}

// The component is marked dead last, so a Ref to it still resolves during OnDisable and OnDestroy.
// OnDestroy is skipped if Awake never ran.
void Runtime::DestroyComponentNow(Component* c) {
    DeliverDisable(c);
    StopRoutinesOf(c);
    if (c->_awoken) c->OnDestroy();
    c->MarkDead();
}

void Runtime::DestroyNow(GameObject* go) {
    // Flags children that were attached after MarkForDestroy walked the subtree.
    go->_pendingDestroy = true;
    for (size_t i = 0; i < go->_components.size(); ++i) {
        Component* c = go->_components[i].get();
        if (c->IsAlive()) DestroyComponentNow(c);
    }
    go->MarkDead();
}

// ---- statics ----

namespace {
// Without a runtime, calls read and write one shared idle state instead of failing the assert in
// Current.
TimeState& CurrentTime() {
    static TimeState idle;
    return Runtime::HasCurrent() ? Runtime::Current().time() : idle;
}
InputState& CurrentInput() {
    static InputState idle;
    return Runtime::HasCurrent() ? Runtime::Current().input() : idle;
}
} // namespace

// A float grows coarse over long runs: near 100000 s its values lie about 0.008 s apart.
// timeAsDouble avoids that.
float Time::time() {
    return static_cast<float>(CurrentTime().time);
}
double Time::timeAsDouble() {
    return CurrentTime().time;
}
float Time::deltaTime() {
    auto& t = CurrentTime();
    return static_cast<float>(t.inFixedStep ? t.fixedDeltaTime : t.deltaTime);
}
float Time::unscaledTime() {
    return static_cast<float>(CurrentTime().unscaledTime);
}
float Time::unscaledDeltaTime() {
    return static_cast<float>(CurrentTime().unscaledDeltaTime);
}
float Time::fixedDeltaTime() {
    return static_cast<float>(CurrentTime().fixedDeltaTime);
}
float Time::timeScale() {
    return static_cast<float>(CurrentTime().timeScale);
}
// Negative scales become 0. Step reads the scale when it begins, so a change shows from the next
// frame.
void Time::SetTimeScale(float scale) {
    CurrentTime().timeScale = scale < 0 ? 0 : scale;
}
long long Time::frameCount() {
    return CurrentTime().frameCount;
}
int Time::targetFrameRate() {
    return CurrentTime().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    CurrentTime().targetFrameRate = fps;
}

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && CurrentInput().pointerDown;
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && CurrentInput().pointerUp;
}
bool Input::GetMouseButton(int button) {
    return button == 0 && CurrentInput().pointerHeld;
}
Vector3 Input::mousePosition() {
    auto p = CurrentInput().pointerPosition;
    return Vector3(p.x, p.y, 0);
}
bool Input::GetKeyDown(KeyCode key) {
    return CurrentInput().keysDown.count(key) > 0;
}
bool Input::GetKeyUp(KeyCode key) {
    return CurrentInput().keysUp.count(key) > 0;
}
bool Input::GetKey(KeyCode key) {
    return CurrentInput().keysHeld.count(key) > 0;
}
int Screen::width() {
    return CurrentInput().screenWidth;
}
int Screen::height() {
    return CurrentInput().screenHeight;
}
float Screen::dpi() {
    return CurrentInput().dpi;
}

// Turns queued events into per-frame state with at most one press or release per button or key.
// Press, release, press queued together are spread over three frames, so polling code sees each of
// them.
void InputState::Latch() {
    pointerDown = pointerUp = false;
    keysDown.clear();
    keysUp.clear();
    while (!_queue.empty()) {
        const InputEvent& e = _queue.front();
        bool deferRest = false;
        switch (e.kind) {
        case InputEvent::Kind::POINTER_DOWN:
            if (pointerDown || pointerUp) {
                deferRest = true;
                break;
            }
            pointerDown = pointerHeld = true;
            pointerPosition = e.position;
            break;
        case InputEvent::Kind::POINTER_UP:
            if (pointerDown) { // released in the frame it was pressed: deliver the release next frame
                deferRest = true;
                break;
            }
            // A release without a press gives no pointerUp but still moves the pointer.
            if (pointerHeld) {
                pointerHeld = false;
                pointerUp = true;
            }
            pointerPosition = e.position;
            break;
        case InputEvent::Kind::POINTER_MOVE:
            pointerPosition = e.position;
            break;
        case InputEvent::Kind::KEY_DOWN:
            if (keysDown.count(e.key) || keysUp.count(e.key)) {
                deferRest = true;
                break;
            }
            keysDown.insert(e.key);
            keysHeld.insert(e.key);
            break;
        case InputEvent::Kind::KEY_UP:
            if (keysDown.count(e.key)) {
                deferRest = true;
                break;
            }
            if (keysHeld.erase(e.key)) keysUp.insert(e.key);
            break;
        }
        // The deferred event stays at the front, and everything behind it waits too, which
        // preserves the order of input.
        if (deferRest) break;
        _queue.pop_front();
    }
}

void SceneManager::Register(int buildIndex, std::string name, SceneBuilder builder) {
    SceneRegistry()[buildIndex] = SceneEntry{std::move(name), std::move(builder)};
}

bool SceneManager::IsRegistered(int buildIndex) {
    return SceneRegistry().count(buildIndex) > 0;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    return Runtime::Current().BeginLoad(buildIndex);
}

// The registry is ordered by build index, so the lowest index wins if names repeat. An unknown
// name returns null, which callers must check for.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view sceneName) {
    for (const auto& [buildIndex, entry] : SceneRegistry())
        if (entry.name == sceneName) return LoadSceneAsync(buildIndex);
    LogSink::Error(fmt::format("no scene is registered as \"{}\"", sceneName));
    return nullptr;
}

Scene SceneManager::GetActiveScene() {
    return Runtime::Current().activeScene();
}

int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(SceneRegistry().size());
}

} // namespace pitlane::engine
