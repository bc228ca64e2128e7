#pragma once
// The runtime: owns every scene object, runs the fixed 1/60 s frame, schedules routines, loads
// scenes and holds the platform services the game reaches through it. One runtime is current at a
// time (the game reads time, input and scenes through it, as a phone engine's statics).

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace pitlane::engine {

// Class-wide ("static") game state survives scene loads; each owner registers how to reset it so
// that tests and fresh runtimes start from process start.
bool RegisterProcessReset(std::function<void()> reset);
void ResetProcessState();

// A template for an object tree; Instantiate calls the builder. Pools key on the prefab.
struct PrefabDef {
    std::string name;
    std::function<GameObject*(Transform* parent)> build;
};
using Prefab = std::shared_ptr<const PrefabDef>;
Prefab MakePrefab(std::string name, std::function<GameObject*(Transform* parent)> build);
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);

class Runtime {
  public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool HasCurrent();

    // Runs one frame of 1/60 s of game time.
    void Step();
    // Runs frames until the given seconds of game time have passed.
    void RunSeconds(double seconds);
    void RunFrames(int frames);

    // Application events, as the front end delivers them.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();
    bool quitRequested() const { return _quitRequested; }
    void RequestQuit() { _quitRequested = true; }

    // Whether a front end draws the frames (the window does, the headless runner does not). Undrawn,
    // the drawing-side work that nothing in the game reads (particle paths, trail points) is skipped.
    bool drawsFrames() const { return _drawsFrames; }
    void SetDrawsFrames(bool draws) { _drawsFrames = draws; }

    TimeState& time() { return _time; }
    InputState& input() { return _input; }

    // Services keyed by type: the host sets them, the game reads them (some every frame, so each type
    // has a fixed slot instead of a hashed key).
    template <class T> void SetService(T* service) {
        const size_t slot = ServiceSlot<std::remove_cv_t<T>>();
        if (slot >= _services.size()) _services.resize(slot + 1, nullptr);
        _services[slot] = static_cast<void*>(const_cast<std::remove_cv_t<T>*>(service));
    }
    template <class T> T* GetService() const {
        const size_t slot = ServiceSlot<std::remove_cv_t<T>>();
        return slot < _services.size() ? static_cast<T*>(_services[slot]) : nullptr;
    }

    // Objects of the loaded scenes in creation order (including kept-across-loads ones).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return _objects; }
    size_t routineCount() const;

    // While a build scope is open (scene build, Instantiate) Awake/OnEnable wait until it closes,
    // so that a builder can set a component's fields first.
    void BeginBuild();
    void EndBuild();

    // Internals used by GameObject, Component and SceneManager.
    GameObject* NewObject(std::string name);
    void OnComponentAttached(Component* c);
    void OnActivationChanged(GameObject* go, bool wasActive);
    void OnEnabledChanged(Component* c);
    void MarkForDestroy(GameObject* go);
    void MarkForDestroy(Component* c);
    void ScheduleDestroy(GameObject* go, double delay);
    void MoveToPersistent(GameObject* go);
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    std::shared_ptr<RoutineState> StartChildRoutine(RoutineState* parent, Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutinesOf(const Component* owner);
    void SetRoutineWait(RoutineState* state, const WaitSpec& wait);

    // Opens a scene at once, replacing the current one (the start-up scene at boot).
    void LoadFirstScene(int buildIndex) { ActivateScene(buildIndex); }
    std::shared_ptr<AsyncOperation> BeginLoad(int buildIndex);
    Scene activeScene() const { return _activeScene; }
    int buildingSceneHandle() const { return _buildingScene; }

  private:
    static size_t NextServiceSlot();
    template <class T> static size_t ServiceSlot() {
        static const size_t slot = NextServiceSlot();
        return slot;
    }
    void LatchInput();
    void RunFixedSteps();
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void ResumeRoutines(bool endOfFrame);
    void ResumeFixedRoutines();
    void Resume(const std::shared_ptr<RoutineState>& state);
    bool WaitSatisfied(RoutineState& s, bool endOfFrame, bool fixedStep) const;
    void AdvanceLoads();
    void ActivateScene(int buildIndex);
    void ProcessDestroys();
    void DeliverEnable(Component* c);
    void DeliverDisable(Component* c);
    void AwakeAndEnable(Component* c);
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    template <class F>
    void ForEachLiveComponent(std::vector<Component*>& list, bool Component::*without, F&& f);

    TimeState _time;
    InputState _input;
    std::vector<void*> _services; // by ServiceSlot
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _components; // creation order
    // The components that have each step, in creation order.
    std::vector<Component*> _updaters;
    std::vector<Component*> _lateUpdaters;
    std::vector<Component*> _fixedUpdaters;
    std::vector<Component*> _pendingStart;
    std::vector<Component*> _pendingAwake;
    std::vector<GameObject*> _destroyQueue;
    std::vector<Component*> _componentDestroyQueue;
    std::vector<std::pair<double, Ref<GameObject>>> _delayedDestroys;
    std::vector<std::shared_ptr<RoutineState>> _routines;
    std::vector<std::shared_ptr<RoutineState>> _routinePass; // the routines one resume pass visits
    std::vector<std::shared_ptr<AsyncOperation>> _loads;
    size_t _componentOrder = 0;
    int _buildDepth = 0;
    int _nextSceneHandle = 1;
    int _buildingScene = 0;
    Scene _activeScene;
    double _fixedAccumulator = 0;
    double _timeBase = 0;
    long long _frameOfBase = 0;
    double _scaleOfBase = 1;
    bool _quitRequested = false;
    bool _drawsFrames = true;
    bool _inStep = false;
    Runtime* _previous = nullptr;
};

} // namespace pitlane::engine
