/*
 * Exercises the object pool through its static entry points: CreatePooled hands out a copy of a
 * template, DestroyPooled puts it back on that template's queue, and the tests read the pool's
 * count and the copies' state in between. The fixture's template has a root and a child, both with
 * a call-counting component, so a reused copy can be told from a new one and the root from its
 * child. The manager comes into being on the first take, so the tests take a copy before they ask
 * instance() for its pool. Step() runs frames, which destruction and first starts need before they
 * can be checked.
 */
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "game/core/ObjectPoolManager.h"
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pitlane::game::test {
namespace {

// Counts its lifecycle calls, so reuse can be told from creation.
class Lifecycle : public engine::Component {
  public:
    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
    void Start() override { ++starts; }
    // For a copy that is started, returned and taken again the counters end at 1 awake, 2 enables
    // and 2 starts. That pattern proves reuse, since a new copy would show 1 awake, 1 enable and
    // no start yet.
    int awakes = 0;
    int enables = 0;
    int starts = 0;
};

class PoolTest : public GameFixture {
  protected:
    // The builder names its object differently on purpose: the pool names copies after the template.
    engine::Prefab MakeCone() {
        return engine::MakePrefab("Cone", [](engine::Transform* parent) {
            engine::GameObject* go = engine::GameObject::Create("Built", parent);
            go->AddComponent<Lifecycle>();
            engine::GameObject* tip = engine::GameObject::Create("Tip", go->transform());
            // The child has its own counter so that a test can see which components a reuse starts
            // again: those on the root, not this one.
            tip->AddComponent<Lifecycle>();
            return go;
        });
    }
    engine::GameObject* Take(const engine::Prefab& prefab, engine::Vector3 at = {0, 0, 0}) {
        return ObjectPoolManager::CreatePooled(prefab, at, engine::IdentityQuaternion());
    }
};

TEST_F(PoolTest, CopiesComeBackFirstInFirstOut) {
    const engine::Prefab cone = MakeCone();
    engine::GameObject* one = Take(cone);
    engine::GameObject* two = Take(cone);
    engine::GameObject* three = Take(cone);
    ASSERT_TRUE(one && two && three);
    EXPECT_NE(one, two);
    EXPECT_NE(two, three);
    ObjectPool* pool = ObjectPoolManager::instance()->PoolOf(cone);
    ASSERT_NE(pool, nullptr);
    // Count() is the number of copies waiting in the queue. The three copies that are out do not
    // add to it.
    EXPECT_EQ(pool->Count(), 0u);

    // The return order (two, one, three) differs from the creation order, so the takes further
    // down can only match if the queue follows the returns.
    ObjectPoolManager::DestroyPooled(two);
    ObjectPoolManager::DestroyPooled(one);
    ObjectPoolManager::DestroyPooled(three);
    EXPECT_EQ(pool->Count(), 3u);
    // A queued copy is switched off and hangs under the pool's own object, so it goes wherever
    // that object goes.
    for (engine::GameObject* queued : {one, two, three}) {
        EXPECT_FALSE(queued->activeSelf());
        EXPECT_EQ(queued->transform()->parent(), pool->transform());
    }
    Step();
    EXPECT_EQ(Take(cone), two);
    EXPECT_EQ(Take(cone), one);
    EXPECT_EQ(Take(cone), three);
    EXPECT_EQ(pool->Count(), 0u);
    EXPECT_NE(Take(cone), three); // the queue is empty again: a new copy
}

TEST_F(PoolTest, ACopyHasTheTemplatesExactNameNoParentAndTheRequestedPose) {
    const engine::Prefab cone = MakeCone();
    engine::GameObject* fresh = ObjectPoolManager::CreatePooled(cone, {1, 2, 3}, engine::Euler(0, 90, 0));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->name(), "Cone");
    EXPECT_EQ(fresh->transform()->parent(), nullptr);
    EXPECT_EQ(fresh->transform()->position(), engine::Vector3(1, 2, 3));

    ObjectPoolManager::DestroyPooled(fresh);
    // The rename comes after the return, while the copy sits in the queue. The name must therefore
    // be set again when the copy is handed out, not when it comes back.
    fresh->SetName("Renamed while out");
    // Each coordinate and the angle differ from the first request, so a pose left over from the
    // earlier use would show.
    engine::GameObject* reused = ObjectPoolManager::CreatePooled(cone, {4, 5, 6}, engine::Euler(0, 180, 0));
    ASSERT_EQ(reused, fresh);
    EXPECT_EQ(reused->name(), "Cone");
    EXPECT_EQ(reused->transform()->parent(), nullptr);
    EXPECT_TRUE(reused->activeInHierarchy());
    const engine::Vector3 p = reused->transform()->position();
    EXPECT_FLOAT_EQ(p.x, 4);
    EXPECT_FLOAT_EQ(p.y, 5);
    EXPECT_FLOAT_EQ(p.z, 6);
    // The angle is read back from a stored rotation, which costs some precision, hence the
    // tolerance.
    EXPECT_NEAR(reused->transform()->eulerAngles().y, 180, 1e-3);

    // The manager and the pool object sit where the overlay and the dump expect them.
    engine::GameObject* manager = engine::GameObject::Find(ObjectPoolManager::OBJECT_NAME);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(ObjectPoolManager::instance()->gameObject(), manager);
    // The pool's object is a direct child of the manager, named after the template with " Pool"
    // appended.
    engine::Transform* poolObject = manager->transform()->Find("Cone Pool");
    ASSERT_NE(poolObject, nullptr);
    EXPECT_EQ(poolObject->gameObject()->GetComponent<ObjectPool>()->prefab(), cone);
}

TEST_F(PoolTest, ReturningAnObjectNoPoolKnowsDestroysIt) {
    // A Ref turns false once its object is destroyed, which a raw pointer could not tell.
    engine::Ref<engine::GameObject> stray(engine::GameObject::Create("Stray"));
    ObjectPoolManager::DestroyPooled(stray.Get());
    // Null must pass through without a crash and, like the stray object, without bringing a
    // manager into being.
    ObjectPoolManager::DestroyPooled(static_cast<engine::GameObject*>(nullptr));
    Step();
    EXPECT_FALSE(stray);
    // Returning needs no manager: none was made for it.
    EXPECT_EQ(engine::GameObject::Find(ObjectPoolManager::OBJECT_NAME), nullptr);

    const engine::Prefab cone = MakeCone();
    // Now a manager and a pool exist, so the second foreign object is turned down by a real
    // lookup. It must be destroyed and must not land in the cone's queue.
    Take(cone);
    engine::Ref<engine::GameObject> other(engine::GameObject::Create("Other"));
    ObjectPoolManager::DestroyPooled(other.Get());
    Step();
    EXPECT_FALSE(other);
    EXPECT_EQ(ObjectPoolManager::instance()->PoolOf(cone)->Count(), 0u);
}

TEST_F(PoolTest, ASceneLoadGivesANewManagerOnFirstUse) {
    const engine::Prefab cone = MakeCone();
    engine::GameObject* first = Take(cone);
    // The copy is left in the queue on purpose, so the old pool has something that the new manager
    // could wrongly inherit.
    ObjectPoolManager::DestroyPooled(first);
    engine::Ref<ObjectPoolManager> before(ObjectPoolManager::instance());
    ASSERT_TRUE(before);

    // The next scene's builder is empty, so a manager found after the load could not come from the
    // scene itself.
    engine::SceneManager::Register(901, "pool-next", [](const engine::Scene&) {});
    auto load = engine::SceneManager::LoadSceneAsync(901);
    // The frame limit turns a load that never finishes into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 20 && !load->isDone(); ++i)
        Step();
    ASSERT_TRUE(load->isDone());
    EXPECT_FALSE(before); // gone with its scene, queued copies and all
    // Checked before the next take, because that take makes the new manager.
    EXPECT_EQ(engine::GameObject::Find(ObjectPoolManager::OBJECT_NAME), nullptr);

    engine::GameObject* copy = Take(cone);
    ASSERT_NE(copy, nullptr);
    engine::GameObject* manager = engine::GameObject::Find(ObjectPoolManager::OBJECT_NAME);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(ObjectPoolManager::instance()->gameObject(), manager);
    // The new manager belongs to the scene that is active now, so the next load will take it away
    // in the same manner.
    EXPECT_EQ(manager->sceneHandle(), engine::SceneManager::GetActiveScene().handle);
    EXPECT_EQ(ObjectPoolManager::instance()->PoolOf(cone)->Count(), 0u);
}

TEST_F(PoolTest, AReusedCopyRunsItsStartStepAgainButIsNotCreatedAgain) {
    const engine::Prefab cone = MakeCone();
    engine::GameObject* copy = Take(cone);
    auto* life = copy->GetComponent<Lifecycle>();
    auto* tipLife = copy->transform()->Find("Tip")->gameObject()->GetComponent<Lifecycle>();
    EXPECT_EQ(life->awakes, 1);
    // Awake runs during creation, but Start waits for the next frame.
    EXPECT_EQ(life->starts, 0);
    Step();
    EXPECT_EQ(life->starts, 1);
    EXPECT_EQ(tipLife->starts, 1);

    ObjectPoolManager::DestroyPooled(copy);
    // A frame spent in the queue must not start anything, as the copy is inactive.
    Step();
    EXPECT_EQ(life->starts, 1);
    ASSERT_EQ(Take(cone), copy);
    EXPECT_EQ(life->awakes, 1);
    EXPECT_EQ(life->enables, 2);
    EXPECT_EQ(life->starts, 2);    // at once, before the copy's next frame
    EXPECT_EQ(tipLife->starts, 1); // only the copy's own components start again
    // The pool has already run the second start itself. More frames show that the runtime does not
    // add a third.
    Step(3);
    EXPECT_EQ(life->starts, 2);

    // A copy returned before it ever started gets its one first start from the runtime.
    engine::GameObject* early = Take(cone);
    // No frame has run since the take, so Start is still due. If the pool ran it on reuse as well,
    // the count after the step would be 2 instead of 1.
    ObjectPoolManager::DestroyPooled(early);
    ASSERT_EQ(Take(cone), early);
    auto* earlyLife = early->GetComponent<Lifecycle>();
    EXPECT_EQ(earlyLife->starts, 0);
    Step();
    EXPECT_EQ(earlyLife->starts, 1);
}

TEST_F(PoolTest, AReusedCopyIsActivatedWithAllItsChildren) {
    const engine::Prefab cone = MakeCone();
    engine::GameObject* copy = Take(cone);
    engine::GameObject* tip = copy->transform()->Find("Tip")->gameObject();
    // The child is switched off by its own flag, so activating the root alone would leave it
    // inactive. The pool has to switch on the children too.
    tip->SetActive(false);
    ObjectPoolManager::DestroyPooled(copy);
    ASSERT_EQ(Take(cone), copy);
    EXPECT_TRUE(tip->activeInHierarchy());
}

TEST_F(PoolTest, ReturningAQueuedCopyAgainDoesNotQueueItTwice) {
    const engine::Prefab cone = MakeCone();
    engine::GameObject* copy = Take(cone);
    engine::LogCapture log;
    ObjectPoolManager::DestroyPooled(copy);
    ObjectPoolManager::DestroyPooled(copy);
    EXPECT_TRUE(log.Contains("already back in its pool"));
    EXPECT_EQ(ObjectPoolManager::instance()->PoolOf(cone)->Count(), 1u);
    EXPECT_EQ(Take(cone), copy);
    EXPECT_NE(Take(cone), copy); // never handed to two owners
}

TEST_F(PoolTest, ACopyDestroyedWhileQueuedIsSkipped) {
    const engine::Prefab cone = MakeCone();
    engine::GameObject* a = Take(cone);
    engine::GameObject* b = Take(cone);
    ObjectPoolManager::DestroyPooled(a);
    ObjectPoolManager::DestroyPooled(b);
    // The destroyed copy is the head of the queue, the one the next take would meet first. It
    // leaves the count before any take, and the take moves on to the second copy.
    engine::Destroy(a);
    Step();
    ObjectPool* pool = ObjectPoolManager::instance()->PoolOf(cone);
    EXPECT_EQ(pool->Count(), 1u);
    EXPECT_EQ(Take(cone), b);
}

TEST_F(PoolTest, DelayedReturnWaitsItsSeconds) {
    const engine::Prefab cone = MakeCone();
    engine::GameObject* copy = Take(cone);
    ObjectPoolManager::DestroyPooled(copy, 0.5f);
    // The two runs lie on either side of the delay: 0.45 s is before 0.5 s, and 0.45 + 0.1 = 0.55
    // s is past it.
    RunSeconds(0.45);
    EXPECT_TRUE(copy->activeSelf());
    RunSeconds(0.1);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(ObjectPoolManager::instance()->PoolOf(cone)->Count(), 1u);
}

TEST_F(PoolTest, PurgeForgetsEveryPoolAndDestroysWhatTheyHold) {
    const engine::Prefab cone = MakeCone();
    engine::Ref<engine::GameObject> queued(Take(cone));
    engine::Ref<engine::GameObject> out(Take(cone));
    ObjectPoolManager::DestroyPooled(queued.Get());
    ObjectPoolManager* manager = ObjectPoolManager::instance();
    manager->Purge();
    Step();
    EXPECT_FALSE(queued);
    EXPECT_EQ(manager->PoolCount(), 0u);
    // Purge drops the record of copies that are out as well as the queues, so the manager treats
    // this one like any foreign object from here on.
    EXPECT_FALSE(manager->Knows(out.Get()));
    // A copy still out is no longer known, so returning it destroys it.
    ObjectPoolManager::DestroyPooled(out.Get());
    Step();
    EXPECT_FALSE(out);
}

TEST_F(PoolTest, DebugOverlayListsThePoolsAndTheirQueues) {
    const engine::Prefab cone = MakeCone();
    const engine::Prefab flag = engine::MakePrefab(
        "Flag", [](engine::Transform* parent) { return engine::GameObject::Create("Flag", parent); });
    engine::GameObject* c1 = Take(cone);
    engine::GameObject* c2 = Take(cone);
    Take(flag);
    ObjectPoolManager::DestroyPooled(c1);
    ObjectPoolManager::DestroyPooled(c2);
    // The first line counts the pools, then each pool shows its template's name and queue length.
    // The flag's only copy is still out, so its line shows 0.
    EXPECT_EQ(ObjectPoolManager::instance()->DebugLines(),
              (std::vector<std::string>{"Pools: 2", "Cone: 2", "Flag: 0"}));
    const engine::Rect rect = ObjectPoolManager::instance()->debugGuiRect;
    EXPECT_EQ((std::vector<float>{rect.x, rect.y, rect.width, rect.height}),
              (std::vector<float>{5, 200, 160, 400}));
}

TEST_F(PoolTest, AnEmptyTemplateGivesNothing) {
    EXPECT_EQ(ObjectPoolManager::CreatePooled(engine::Prefab{}, {0, 0, 0}, engine::IdentityQuaternion()),
              nullptr);
    // This template has a name and a builder, but the builder returns null. Unlike the
    // default-made one above, it can be named in the log.
    const engine::Prefab empty = engine::MakePrefab("Nothing", [](engine::Transform*) { return nullptr; });
    engine::LogCapture log;
    EXPECT_EQ(ObjectPoolManager::CreatePooled(empty, {0, 0, 0}, engine::IdentityQuaternion()), nullptr);
    EXPECT_TRUE(log.Contains("template 'Nothing' built no object"));
}

} // namespace
} // namespace pitlane::game::test
