/*
 * Pins down who owns the single instance and for how long. Probe stands for the plain Singleton,
 * where the first object registers on creation and a later one marks itself as a duplicate and is
 * destroyed. MonoProbe stands for the variant whose GetInstance finds or makes its object on
 * demand. The scene tests register small scenes, load them one after another and check that the
 * instance disappears with its scene unless it is kept across loads.
 */
#include "game/core/Singleton.h"

#include "engine/core/Scene.h"
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::SceneManager;

// A singleton that extends the creation step and counts what it was given.
class Probe : public Singleton<Probe> {
  public:
    void Awake() override {
        // The base step decides whether this object is the duplicate. It returns normally either
        // way, so the counter below also rises for duplicates.
        Singleton<Probe>::Awake();
        ++ownCreationRuns;
    }
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    // Shared by all probes, so that it still counts those already destroyed. SetUp must reset it,
    // or runs from earlier tests would be included.
    static inline int ownCreationRuns = 0;
    int starts = 0;
    int updates = 0;
};

// The type name matters, as GetInstance uses "MonoProbe" as the name of the object it looks for or
// creates.
class MonoProbe : public MonoSingleton<MonoProbe> {};

class SingletonTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        Probe::ownCreationRuns = 0;
    }
    // Loading advances with the frames, so the runtime is stepped until the operation reports that
    // it is done.
    static void LoadScene(int buildIndex) {
        auto op = SceneManager::LoadSceneAsync(buildIndex);
        while (!op->isDone())
            engine::Runtime::Current().Step();
    }
};

TEST_F(SingletonTest, SecondInSameSceneDestroysItselfButRunsItsOwnCreationCode) {
    Probe* first = Spawn<Probe>("First");
    Probe* second = Spawn<Probe>("Second");
    // Refs are taken before the step because the duplicate's raw pointer is no longer valid after
    // it.
    Ref<Probe> firstRef(first);
    Ref<GameObject> secondObject(second->gameObject());

    EXPECT_EQ(Probe::Instance(), first);
    EXPECT_FALSE(first->isDuplicate());
    EXPECT_TRUE(second->isDuplicate());
    EXPECT_EQ(Probe::ownCreationRuns, 2);

    Step();
    EXPECT_FALSE(secondObject) << "the duplicate's object is destroyed at the end of the frame";
    ASSERT_TRUE(firstRef);
    EXPECT_EQ(Probe::Instance(), first);
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(first->updates, 1);
}

TEST_F(SingletonTest, DuplicateNeverStartsOrUpdates) {
    Spawn<Probe>("First");
    Probe* second = Spawn<Probe>("Second");
    // Checked before any frame runs, while the duplicate still exists: it is already disabled,
    // which keeps Start and Update from being called.
    EXPECT_FALSE(second->enabled());
    EXPECT_EQ(second->starts, 0);
    EXPECT_EQ(second->updates, 0);
}

TEST_F(SingletonTest, InstanceReadsNoneAfterItsSceneUnloadsAndTheNextSceneRegisters) {
    SceneManager::Register(901, "singleton-a",
                           [](const engine::Scene&) { GameObject::Create("A")->AddComponent<Probe>(); });
    SceneManager::Register(902, "singleton-empty",
                           [](const engine::Scene&) { GameObject::Create("Nothing"); });
    SceneManager::Register(903, "singleton-b",
                           [](const engine::Scene&) { GameObject::Create("B")->AddComponent<Probe>(); });

    runtime().LoadFirstScene(901);
    Probe* a = Probe::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "A");

    // The empty scene in between separates two effects: the instance clears on unload, and not
    // merely because a successor replaces it.
    LoadScene(902);
    EXPECT_EQ(Probe::Instance(), nullptr);

    LoadScene(903);
    ASSERT_NE(Probe::Instance(), nullptr);
    EXPECT_EQ(Probe::Instance()->name(), "B");
    EXPECT_FALSE(Probe::Instance()->isDuplicate());
}

TEST_F(SingletonTest, KeptAcrossLoadsMakesTheNextScenesObjectADuplicate) {
    SceneManager::Register(904, "singleton-kept", [](const engine::Scene&) {
        engine::Runtime::Current().BeginBuild();
        auto* probe = GameObject::Create("Kept")->AddComponent<Probe>();
        // Set before EndBuild, so the probe is already marked as kept when its build completes.
        probe->dontDestroyOnLoad = true;
        engine::Runtime::Current().EndBuild();
    });
    SceneManager::Register(905, "singleton-other",
                           [](const engine::Scene&) { GameObject::Create("Other")->AddComponent<Probe>(); });

    runtime().LoadFirstScene(904);
    Probe* kept = Probe::Instance();
    ASSERT_NE(kept, nullptr);
    LoadScene(905);
    EXPECT_EQ(Probe::Instance(), kept);
    // One run for "Kept" and one for "Other", which executed its creation code before removing
    // itself.
    EXPECT_EQ(Probe::ownCreationRuns, 2);
    EXPECT_EQ(GameObject::Find("Other"), nullptr) << "the second scene's probe removed itself";
}

TEST_F(SingletonTest, DestroyedInstanceLetsANewOneRegister) {
    Probe* first = Spawn<Probe>("First");
    engine::Destroy(first->gameObject());
    // Destruction takes effect during the frame, so a step is needed before the place is free for
    // a new instance.
    Step();
    EXPECT_EQ(Probe::Instance(), nullptr);
    Probe* next = Spawn<Probe>("Next");
    EXPECT_EQ(Probe::Instance(), next);
    EXPECT_FALSE(next->isDuplicate());
}

TEST_F(SingletonTest, MonoSingletonFindsOrCreatesItsObject) {
    MonoProbe* created = MonoProbe::GetInstance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->name(), "MonoProbe");
    // The created object belongs to the persistent scene, so unloading an ordinary scene does not
    // take it away.
    EXPECT_EQ(created->gameObject()->sceneHandle(), SceneManager::PERSISTENT_HANDLE);
    EXPECT_EQ(MonoProbe::GetInstance(), created);

    engine::Destroy(created->gameObject());
    Step();
    // Instance only reads and stays null here, while GetInstance would have made a new object.
    EXPECT_EQ(MonoProbe::Instance(), nullptr);

    // An existing one in the scene is found rather than a new one made.
    auto* placed = Spawn<MonoProbe>("Placed");
    EXPECT_EQ(MonoProbe::GetInstance(), placed);
}

TEST_F(SingletonTest, MonoSingletonUsesAnObjectNamedAfterTheType) {
    // This object has no MonoProbe component yet; GetInstance picks it by its name and attaches
    // the component to it instead of creating a second object.
    GameObject* named = GameObject::Create("MonoProbe");
    MonoProbe* instance = MonoProbe::GetInstance();
    EXPECT_EQ(instance->gameObject(), named);
}

} // namespace
} // namespace pitlane::game::test
