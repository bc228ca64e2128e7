/*
 * Checks the order in which the runtime calls component methods, and what depends on that order:
 * scene loading, deferred destruction, active state, lookups and world poses. Recorder components
 * append tagged event names to one global list, which the lifecycle tests compare by position, so
 * the list has to be cleared before a test that reads it. Later tests count steps with Stepper
 * instead, or work world positions out again from local poses and compare them with what Transform
 * returns. Two of them run over tables of cases, each holding the functions that change the
 * hierarchy.
 */
#include "engine/core/Runtime.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pitlane::engine;

namespace {

// Outlives the tests and is shared by them. LifecycleTest clears it in SetUp; a test outside that
// fixture which reads it must clear it itself.
std::vector<std::string> g_events;

class Recorder : public Component {
  public:
    // Read when an event is sent, not when the component is added. An event sent before the tag is
    // set goes in under "?".
    std::string tag = "?";
    void Awake() override { g_events.push_back(tag + ".Awake"); }
    void OnEnable() override { g_events.push_back(tag + ".OnEnable"); }
    void Start() override { g_events.push_back(tag + ".Start"); }
    void Update() override {
        // Records just the first Update, which is enough to compare orders and keeps long runs
        // from filling the list. The counter goes on with each call.
        if (updates++ == 0) g_events.push_back(tag + ".Update");
    }
    void OnDisable() override { g_events.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(tag + ".OnDestroy"); }
    void OnApplicationPause(bool p) override { g_events.push_back(tag + (p ? ".Pause" : ".Resume")); }
    int updates = 0;
};

Recorder* MakeRecorder(const std::string& tag, Transform* parent = nullptr) {
    auto* go = GameObject::Create(tag, parent);
    auto* r = go->AddComponent<Recorder>();
    // Set after AddComponent, so Awake shows up under this tag only where it is held back, as it
    // is inside a scene's builder or between BeginBuild and EndBuild.
    r->tag = tag;
    return r;
}

// Gives the first place of an event, or SIZE_MAX if it was never recorded. A missing event thus
// compares as later than any recorded one, and comparing with SIZE_MAX tests for presence.
size_t IndexOf(const std::string& e) {
    auto it = std::find(g_events.begin(), g_events.end(), e);
    return it == g_events.end() ? SIZE_MAX : static_cast<size_t>(it - g_events.begin());
}

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { g_events.clear(); }
};

} // namespace

TEST_F(LifecycleTest, SceneLoadCreatesEverythingBeforeAnythingStarts) {
    Runtime rt;
    // The builder runs during the load. Both objects are made in it, so their Awake calls wait
    // until it has returned and the tags are set.
    SceneManager::Register(50, "lifecycle-a", [](const Scene&) {
        MakeRecorder("A");
        MakeRecorder("B");
    });
    auto op = SceneManager::LoadSceneAsync(50);
    rt.RunFrames(SceneManager::LOAD_FRAMES);
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 50);
    // One more frame after the load, so that Start and the first Update have run by the time the
    // list is read.
    rt.Step();
    // Awake/OnEnable of both before either Start; Start before the first Update.
    EXPECT_LT(IndexOf("A.Awake"), IndexOf("A.OnEnable"));
    // With the next two checks this forms a chain: B.OnEnable, A.Start, B.Start, A.Update. Both
    // objects have started before either is updated.
    EXPECT_LT(IndexOf("B.OnEnable"), IndexOf("A.Start"));
    EXPECT_LT(IndexOf("A.Start"), IndexOf("B.Start"));
    EXPECT_LT(IndexOf("B.Start"), IndexOf("A.Update"));
}

TEST_F(LifecycleTest, BuilderSetsFieldsBeforeAwake) {
    Runtime rt;
    // Between BeginBuild and EndBuild new components don't get Awake yet, which leaves time to set
    // their fields.
    rt.BeginBuild();
    auto* go = GameObject::Create("X");
    auto* r = go->AddComponent<Recorder>();
    r->tag = "configured";
    rt.EndBuild();
    // Had Awake run inside AddComponent, the first event would be "?.Awake".
    EXPECT_EQ(g_events.front(), "configured.Awake");
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsReadNull) {
    Runtime rt;
    Recorder* r = MakeRecorder("D");
    // A Ref reads as null once its object is destroyed, while the raw pointer r would not show it.
    // The checks after the destruction go through the Refs and not through r.
    Ref<Recorder> ref(r);
    Ref<GameObject> goRef(r->gameObject());
    rt.Step();
    Destroy(r->gameObject());
    EXPECT_TRUE(ref); // still there until the frame ends
    EXPECT_EQ(IndexOf("D.OnDestroy"), SIZE_MAX);
    // The end of this frame carries out the destruction: OnDisable first, then OnDestroy, and Find
    // no longer sees the object.
    rt.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(goRef);
    EXPECT_LT(IndexOf("D.OnDisable"), IndexOf("D.OnDestroy"));
    EXPECT_EQ(GameObject::Find("D"), nullptr);
}

TEST_F(LifecycleTest, SceneUnloadKeepsPersistentObjects) {
    Runtime rt;
    SceneManager::Register(51, "lifecycle-b", [](const Scene&) { MakeRecorder("Scene51"); });
    SceneManager::Register(52, "lifecycle-c", [](const Scene&) { MakeRecorder("Scene52"); });
    SceneManager::LoadSceneAsync(51);
    // The extra frame lets the new scene's objects run once before the test goes on.
    rt.RunFrames(SceneManager::LOAD_FRAMES + 1);
    Recorder* keeper = MakeRecorder("Keeper");
    // Without this call the keeper, made while scene 51 is active, would not be marked to outlive
    // the change to scene 52.
    DontDestroyOnLoad(keeper->gameObject());
    // Taken while scene 51 is still loaded, since its object can't be looked up after the unload.
    Ref<Recorder> scene51(GameObject::Find("Scene51")->GetComponent<Recorder>());
    SceneManager::LoadSceneAsync(52);
    rt.RunFrames(SceneManager::LOAD_FRAMES + 1);
    EXPECT_FALSE(scene51);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    EXPECT_NE(GameObject::Find("Scene52"), nullptr);
    EXPECT_EQ(IndexOf("Keeper.OnDestroy"), SIZE_MAX);
}

TEST_F(LifecycleTest, ActivationHoldStopsProgressAtNinetyPercent) {
    Runtime rt;
    SceneManager::Register(53, "lifecycle-d", [](const Scene&) { MakeRecorder("Held"); });
    auto op = SceneManager::LoadSceneAsync(53);
    // Set before the first step, so the load can't activate the scene before the hold applies.
    op->allowSceneActivation = false;
    // However many frames pass, progress waits at 0.9 and the builder doesn't run, so "Held" can't
    // be found.
    rt.RunFrames(60);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(GameObject::Find("Held"), nullptr);
    op->allowSceneActivation = true;
    // A single step after the release builds the scene and takes progress to 1.
    rt.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_NE(GameObject::Find("Held"), nullptr);
}

TEST_F(LifecycleTest, DeactivationSendsDisableAndReactivationEnable) {
    Runtime rt;
    Recorder* parent = MakeRecorder("P");
    Recorder* child = MakeRecorder("C", parent->transform());
    rt.Step();
    // Takes effect within the call: the child gets OnDisable with no step in between, although its
    // own switch wasn't touched.
    parent->gameObject()->SetActive(false);
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    EXPECT_NE(IndexOf("C.OnDisable"), SIZE_MAX);
    int updatesBefore = child->updates;
    rt.Step();
    EXPECT_EQ(child->updates, updatesBefore);
    // Empties the list so that the OnEnable found below can only come from the reactivation.
    g_events.clear();
    parent->gameObject()->SetActive(true);
    EXPECT_NE(IndexOf("C.OnEnable"), SIZE_MAX);
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnFirstActivation) {
    Runtime rt;
    rt.BeginBuild();
    auto* go = GameObject::Create("Late");
    // Switched off before the component is added, so that the object is inactive when EndBuild
    // would otherwise send Awake.
    go->SetActive(false);
    go->AddComponent<Recorder>()->tag = "Late";
    rt.EndBuild();
    EXPECT_TRUE(g_events.empty());
    go->SetActive(true);
    // Compares the whole list: Awake comes late but once, OnEnable follows it, and Start is absent
    // because no frame has run.
    EXPECT_EQ(g_events, (std::vector<std::string>{"Late.Awake", "Late.OnEnable"}));
}

TEST_F(LifecycleTest, ApplicationEventsReachActiveComponents) {
    Runtime rt;
    MakeRecorder("On");
    Recorder* off = MakeRecorder("Off");
    // Still exists but is inactive, so application events must pass it by.
    off->gameObject()->SetActive(false);
    rt.SendApplicationPause(true);
    rt.SendApplicationPause(false);
    EXPECT_NE(IndexOf("On.Pause"), SIZE_MAX);
    EXPECT_NE(IndexOf("On.Resume"), SIZE_MAX);
    EXPECT_EQ(IndexOf("Off.Pause"), SIZE_MAX);
}

TEST(QueryTest, LookupsFollowCreationAndHierarchyOrder) {
    Runtime rt;
    auto* root = GameObject::Create("Root");
    auto* a = GameObject::Create("A", root->transform());
    auto* b = GameObject::Create("B", root->transform());
    auto* leaf = GameObject::Create("Leaf", a->transform());
    auto* ra = a->AddComponent<Recorder>();
    auto* rb = b->AddComponent<Recorder>();
    auto* rl = leaf->AddComponent<Recorder>();
    // Root has no Recorder itself, so the search goes down and meets A first.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), ra);
    // The upward search begins at the object itself, so Leaf's own component is found before A's.
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), rl);
    // Depth first: Leaf comes before B because it sits under A, although B was created earlier.
    EXPECT_EQ((root->GetComponentsInChildren<Recorder>()), (std::vector<Recorder*>{ra, rl, rb}));
    a->SetActive(false);
    // With A off, its whole branch is skipped, Leaf included, which leaves B. Passing true takes
    // in inactive objects again.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rb);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), ra);
    EXPECT_EQ(GameObject::FindObjectOfType<Recorder>(), rb);
    EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>(true).size(), 3u);
    a->SetActive(true);
    EXPECT_EQ(GameObject::Find("Root/A/Leaf"), leaf);
    EXPECT_EQ(leaf->transform()->Path(), "Root/A/Leaf");
}

TEST(TransformTest, WorldPoseComposesThroughParents) {
    Runtime rt;
    auto* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition(Vector3(10, 0, 0));
    parent->transform()->SetLocalEulerAngles(Vector3(0, 90, 0));
    parent->transform()->SetLocalScale(Vector3(2, 2, 2));
    auto* child = GameObject::Create("Child", parent->transform());
    child->transform()->SetLocalPosition(Vector3(0, 0, 1));
    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned 90 degrees about y to (2, 0, 0) and
    // moved by the parent's 10, which gives x = 12.
    Vector3 p = child->transform()->position();
    EXPECT_NEAR(p.x, 12, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    // Re-parenting with world position kept.
    child->transform()->SetParent(nullptr, true);
    // With no parent left the local values are the world values, so the parent's offset and its
    // scale of 2 have moved into the child.
    EXPECT_NEAR(child->transform()->localPosition().x, 12, 1e-4);
    EXPECT_NEAR(child->transform()->localScale().x, 2, 1e-4);
}

TEST(PrefabTest, InstantiateBuildsUnderParentAndAwakesAfterBuilding) {
    Runtime rt;
    // No fixture clears the shared list here, and the first event is checked below.
    g_events.clear();
    Prefab prefab = MakePrefab("Crate", [](Transform* parent) {
        auto* go = GameObject::Create("Crate", parent);
        go->AddComponent<Recorder>()->tag = "FromPrefab";
        return go;
    });
    auto* holder = GameObject::Create("Holder");
    GameObject* made = Instantiate(prefab, holder->transform());
    EXPECT_EQ(made->transform()->parent(), holder->transform());
    // The tag is set after AddComponent inside the builder, so this first event shows that
    // Instantiate holds Awake back until the builder has returned.
    EXPECT_EQ(g_events.front(), "FromPrefab.Awake");
}

namespace {
int g_classWide = 0;
// The variable exists for its initialiser, which registers the reset while the program starts,
// before any test runs.
const bool g_classWideReset = RegisterProcessReset([] { g_classWide = 0; });
} // namespace

TEST(ProcessResetTest, RegisteredResetsRun) {
    (void)g_classWideReset;
    // Any value but 0 will do, as the reset has to bring it back to 0.
    g_classWide = 42;
    ResetProcessState();
    EXPECT_EQ(g_classWide, 0);
}

namespace {
// Counts its steps and notes its Update in a shared order.
class Stepper : public Component {
  public:
    // Null means that this stepper counts its calls but doesn't note its turn.
    std::vector<const Stepper*>* order = nullptr;
    int updates = 0, lateUpdates = 0, fixedUpdates = 0;
    void Update() override {
        ++updates;
        if (order) order->push_back(this);
    }
    void LateUpdate() override { ++lateUpdates; }
    void FixedUpdate() override { ++fixedUpdates; }
};

// Has no steps of its own: the runtime stops visiting it, which must not disturb the others.
class Idle : public Component {};

// A way to stop the leaf's steps from above and a way to bring them back. The restore needn't undo
// the cut: one case leaves the parent where it was moved and switches on the object above it.
struct SwitchCase {
    const char* name;
    // Takes the leaf out of the active hierarchy; `restore` puts it back.
    std::function<void(GameObject* grand, GameObject* parent, GameObject* spare)> cut;
    std::function<void(GameObject* grand, GameObject* parent, GameObject* spare)> restore;
};

class ActiveHierarchyTest : public ::testing::TestWithParam<SwitchCase> {};
} // namespace

TEST_P(ActiveHierarchyTest, AnAncestorsChangeStopsAndRestartsEveryStepBelowIt) {
    const SwitchCase& c = GetParam();
    Runtime rt;
    std::vector<const Stepper*> order;
    auto* grand = GameObject::Create("Grand");
    auto* parent = GameObject::Create("Parent", grand->transform());
    auto* spare = GameObject::Create("Spare");
    // Off from the start, so moving the parent under it is enough to make the leaf inactive.
    spare->SetActive(false);
    auto* first = GameObject::Create("First")->AddComponent<Stepper>();
    // Created between First and Leaf, so an entry that drops out of the runtime's visits lies in
    // the middle of those that stay.
    parent->AddComponent<Idle>();
    auto* leaf = GameObject::Create("Leaf", parent->transform())->AddComponent<Stepper>();
    // Created last but placed at the top of the tree: updates still follow creation order.
    auto* last = GameObject::Create("Last")->AddComponent<Stepper>();
    // Puts Last above Leaf in the tree. Tree order would update Last before Leaf, creation order
    // the other way round, so the two can be told apart.
    grand->transform()->SetParent(last->transform());
    for (Stepper* s : {first, leaf, last})
        s->order = &order;

    rt.RunFrames(3);
    EXPECT_EQ(order, (std::vector<const Stepper*>{first, leaf, last, first, leaf, last, first, leaf, last}));
    ASSERT_TRUE(leaf->isActiveAndEnabled());

    c.cut(grand, parent, spare);
    EXPECT_FALSE(leaf->gameObject()->activeInHierarchy());
    // Taken after the cut and before the next step, so the later comparisons catch even a single
    // stray call.
    const int updates = leaf->updates, lates = leaf->lateUpdates, fixed = leaf->fixedUpdates;
    rt.RunFrames(6);
    EXPECT_EQ(leaf->updates, updates);
    EXPECT_EQ(leaf->lateUpdates, lates);
    EXPECT_EQ(leaf->fixedUpdates, fixed);
    // 3 frames before the cut and 6 after it: an object outside the cut branch misses none.
    EXPECT_EQ(first->updates, 9);

    c.restore(grand, parent, spare);
    EXPECT_TRUE(leaf->gameObject()->activeInHierarchy());
    // Leaves only the order after the restore, to be compared below.
    order.clear();
    rt.RunFrames(6);
    EXPECT_EQ(leaf->updates, updates + 6);
    EXPECT_EQ(leaf->lateUpdates, lates + 6);
    // Fixed steps needn't match frames one to one, so the check asks for more of them and not for
    // exactly 6.
    EXPECT_GT(leaf->fixedUpdates, fixed);
    // The comparison below reads three entries, so the test must stop here if there are fewer.
    ASSERT_GE(order.size(), 3u);
    // The leaf returns to its old turn between First and Last and isn't put at the end of the
    // line.
    EXPECT_EQ((std::vector<const Stepper*>(order.begin(), order.begin() + 3)),
              (std::vector<const Stepper*>{first, leaf, last}));
}

// The closing function turns a case's name into the test's name, so names may hold only letters,
// digits and underscores and must differ within the table.
INSTANTIATE_TEST_SUITE_P(
    Switches, ActiveHierarchyTest,
    ::testing::Values(SwitchCase{"GrandParentSwitchedOff",
                                 [](GameObject* g, GameObject*, GameObject*) { g->SetActive(false); },
                                 [](GameObject* g, GameObject*, GameObject*) { g->SetActive(true); }},
                      SwitchCase{"ParentMovedUnderAnInactiveObject",
                                 [](GameObject*, GameObject* p, GameObject* s) {
                                     // The parent's own switch stays on; the leaf becomes inactive
                                     // purely through its new ancestor.
                                     p->transform()->SetParent(s->transform());
                                 },
                                 [](GameObject* g, GameObject* p, GameObject*) {
                                     p->transform()->SetParent(g->transform());
                                 }},
                      SwitchCase{"InactiveObjectAboveSwitchedOn",
                                 [](GameObject*, GameObject* p, GameObject* s) {
                                     // The same cut as in the case before, but undone by switching
                                     // the spare on, so the leaf comes back under a different
                                     // ancestor.
                                     p->transform()->SetParent(s->transform());
                                 },
                                 [](GameObject*, GameObject*, GameObject* s) { s->SetActive(true); }}),
    [](const auto& param) { return std::string(param.param.name); });

namespace {
// World position of a point worked out afresh from every local pose up to the root.
Vector3 FreshWorld(const Transform* t, Vector3 p) {
    // Applies scale, then rotation, then position at each level and moves on to the parent until
    // there is none. It reads local values alone, so a stale world value can't slip into the
    // expected result.
    for (; t; t = t->parent())
        p = t->localPosition() + t->localRotation() * (t->localScale() * p);
    return p;
}

// Its function changes the grandparent or the parent and never the child, so any change in the
// child's world pose has to come from above.
struct MoveCase {
    const char* name;
    std::function<void(Transform* grand, Transform* parent, Transform* other)> move;
};

class KeptWorldPoseTest : public ::testing::TestWithParam<MoveCase> {};
} // namespace

TEST_P(KeptWorldPoseTest, AChildFollowsWhateverMovesAboveIt) {
    Runtime rt;
    auto* grand = GameObject::Create("Grand")->transform();
    auto* parent = GameObject::Create("Parent", grand)->transform();
    auto* other = GameObject::Create("Other")->transform();
    // Away from the origin, so moving the parent under it really changes the child's world
    // position.
    other->SetLocalPosition({-4, 1, 2});
    auto* child = GameObject::Create("Child", parent)->transform();
    grand->SetLocalPosition({1, 2, 3});
    parent->SetLocalPosition({0, 0, 5});
    parent->SetLocalEulerAngles({0, 30, 0});
    // Off its parent's origin, so a turn or scale above it moves it as well. Before the move it
    // stands at about (2.73, 2, 7) in the world.
    child->SetLocalPosition({2, 0, 0});
    // Read first, so that the world values are kept before the move.
    (void)child->position();
    (void)child->rotation();
    (void)child->lossyScale();
    (void)child->TransformPoint(Vector3(1, 1, 1));

    GetParam().move(grand, parent, other);

    // Worked out after the move from the local poses, so one set of checks serves all the cases.
    const Vector3 expected = FreshWorld(child, Vector3(0));
    const Vector3 p = child->position();
    EXPECT_NEAR(p.x, expected.x, 1e-4);
    EXPECT_NEAR(p.y, expected.y, 1e-4);
    EXPECT_NEAR(p.z, expected.z, 1e-4);
    // The world step that one unit along the child's z makes. It carries the scale too, so forward
    // is multiplied by the world scale before the two are compared.
    const Vector3 ahead = FreshWorld(child, Vector3(0, 0, 1)) - expected;
    const Vector3 forward = child->forward() * child->lossyScale().z;
    EXPECT_NEAR(forward.x, ahead.x, 1e-4);
    EXPECT_NEAR(forward.z, ahead.z, 1e-4);
    // A point off all three axes, so position, rotation and scale take part together.
    const Vector3 corner = child->TransformPoint(Vector3(1, 1, 1));
    EXPECT_NEAR(glm::distance(corner, FreshWorld(child, Vector3(1, 1, 1))), 0, 1e-4);
    // A world position set through the moved parents lands where it was asked to.
    child->SetPosition({7, 8, 9});
    EXPECT_NEAR(glm::distance(FreshWorld(child, Vector3(0)), Vector3(7, 8, 9)), 0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Moves, KeptWorldPoseTest,
                         ::testing::Values(MoveCase{"ParentMoved",
                                                    [](Transform*, Transform* p, Transform*) {
                                                        // Sets the world position, so the child should end
                                                        // at about (11.73, 0, -1): the parent's new place
                                                        // plus the offset turned by 30 degrees.
                                                        p->SetPosition({10, 0, 0});
                                                    }},
                                           MoveCase{"GrandParentTurned",
                                                    [](Transform* g, Transform*, Transform*) {
                                                        // Swings the whole branch: the child's (1.73, 0, 4)
                                                        // below the grandparent turns to (4, 0, -1.73),
                                                        // which puts it at about (5, 2, 1.27).
                                                        g->SetLocalEulerAngles({0, 90, 0});
                                                    }},
                                           MoveCase{"GrandParentScaled",
                                                    [](Transform* g, Transform*, Transform*) {
                                                        // x and z are scaled alike because the parent is
                                                        // turned about y. Unequal values would skew the
                                                        // child's axes, and forward times the scale would no
                                                        // longer match the fresh step.
                                                        g->SetLocalScale({2, 3, 2});
                                                    }},
                                           MoveCase{"ParentTranslatedAndRotated",
                                                    [](Transform*, Transform* p, Transform*) {
                                                        // Two changes in a row with no world value read
                                                        // between them; the child has to reflect both.
                                                        p->Translate({0, 1, 0});
                                                        p->Rotate({0, 45, 0}, true);
                                                    }},
                                           MoveCase{"ParentMovedUnderAnotherKeepingItsLocalPose",
                                                    [](Transform*, Transform* p, Transform* o) {
                                                        // Keeps the local pose, so the world pose changes:
                                                        // the child goes to about (-2.27, 1, 6).
                                                        p->SetParent(o, false);
                                                    }}),
                         [](const auto& param) { return std::string(param.param.name); });
