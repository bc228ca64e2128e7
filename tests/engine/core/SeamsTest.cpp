/*
 * Tests three kinds of process-wide state: a hook with a default answer, a signal with
 * subscribers, and a static with a first value. Each lives in a function-local static that the
 * tests share, so the fixture calls ResetProcessState before and after every test to keep one from
 * leaking into the next. Answers and subscriptions may belong to a GameObject, and the tests end
 * such ownership with Destroy followed by a Step.
 */
#include "engine/core/Seams.h"

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pitlane::engine;

namespace {

// Seams register a reset that outlives any test, so they live for the whole process, as in the game.
Hook<int(int)>& Doubler() {
    static Hook<int(int)> hook([](int x) { return 2 * x; });
    return hook;
}

Signal<const std::string&>& Announced() {
    static Signal<const std::string&> signal;
    return signal;
}

ProcessStatic<std::vector<int>>& Counts() {
    // The value given here is the one a reset returns to.
    static ProcessStatic<std::vector<int>> counts(std::vector<int>{1, 2});
    return counts;
}

class SeamsTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { ResetProcessState(); }
    // As a member it is built before SetUp and destroyed after TearDown, so both resets run while
    // a Runtime exists.
    Runtime rt;
};

TEST_F(SeamsTest, AHookAnswersForItsOwnerAndFallsBackWhenTheOwnerIsGone) {
    EXPECT_EQ(Doubler()(4), 8) << "the default answer";
    GameObject* owner = GameObject::Create("Owner");
    Doubler().Set(owner, [](int x) { return x + 1; });
    EXPECT_TRUE(Doubler().IsSet());
    EXPECT_EQ(Doubler()(4), 5);
    Destroy(owner);
    // The owner counts as gone only after this Step; nothing is claimed about the time between
    // Destroy and the end of the frame.
    rt.Step();
    EXPECT_FALSE(Doubler().IsSet());
    EXPECT_EQ(Doubler()(4), 8) << "a destroyed owner answers no more";

    Doubler().Set(nullptr, [](int x) { return -x; });
    EXPECT_EQ(Doubler()(4), -4) << "an ownerless answer holds for the process";
    Doubler().Set(nullptr, nullptr);
    EXPECT_EQ(Doubler()(4), 8) << "an empty answer clears back to the default";
    Doubler().Set(nullptr, [](int x) { return -x; });
    ResetProcessState();
    EXPECT_EQ(Doubler()(4), 8) << "the reset puts the default back";
}

TEST_F(SeamsTest, AHookOverridePutsBackWhatWasThereOnEveryPath) {
    GameObject* owner = GameObject::Create("Owner");
    Doubler().Set(owner, [](int x) { return x + 1; });
    {
        // The guard puts the earlier answer back in its destructor, so its scope is the lifetime
        // of the override.
        HookOverride guard(Doubler(), [](int x) { return 100 * x; });
        EXPECT_EQ(Doubler()(2), 200);
        {
            HookOverride inner(Doubler(), [](int x) { return x; });
            EXPECT_EQ(Doubler()(2), 2);
        }
        EXPECT_EQ(Doubler()(2), 200) << "nested guards unwind in order";
    }
    EXPECT_EQ(Doubler()(2), 3) << "the owner's answer is back";
    auto throwing = [] {
        HookOverride guard(Doubler(), [](int) { return 0; });
        throw std::runtime_error("a failing test body");
    };
    // Unwinding destroys the guard before the exception is caught here, so the owner's answer, 2 +
    // 1 = 3, is already back.
    EXPECT_THROW(throwing(), std::runtime_error);
    EXPECT_EQ(Doubler()(2), 3) << "and after an exception too";
    Destroy(owner);
    rt.Step();
    {
        // The owner is destroyed by now, so leaving this scope must not revive x + 1: the default
        // gives 4, not 3.
        HookOverride guard(Doubler(), [](int) { return 0; });
    }
    EXPECT_EQ(Doubler()(2), 4) << "an owner gone while overridden stays gone";
}

TEST_F(SeamsTest, ASignalSkipsAndDropsSubscribersWhoseOwnerIsGone) {
    std::vector<std::string> heard;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Announced().Subscribe(a, [&](const std::string& s) { heard.push_back("a:" + s); });
    Announced().Subscribe(b, [&](const std::string& s) { heard.push_back("b:" + s); });
    // The id is kept because an ownerless subscription has no object whose end would drop it.
    const int process =
        Announced().Subscribe(nullptr, [&](const std::string& s) { heard.push_back("p:" + s); });
    Announced().Emit("one");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:one", "b:one", "p:one"})) << "in subscription order";

    heard.clear();
    Destroy(a);
    rt.Step();
    Announced().Emit("two");
    EXPECT_EQ(heard, (std::vector<std::string>{"b:two", "p:two"}));
    EXPECT_EQ(Announced().SubscriberCount(), 2u) << "the dead subscription is dropped";

    heard.clear();
    Announced().Unsubscribe(process);
    // Subscribes from inside its own callback, so Emit must cope with a list that grows while it
    // runs and must not deliver "three" to the newcomer.
    Announced().Subscribe(nullptr, [&](const std::string& s) {
        heard.push_back("late:" + s);
        Announced().Subscribe(nullptr, [&](const std::string& t) { heard.push_back("later:" + t); });
    });
    Announced().Emit("three");
    EXPECT_EQ(heard, (std::vector<std::string>{"b:three", "late:three"}))
        << "a new subscriber hears the next emit";

    // The callbacks refer to the local heard, so none may run after this test returns. The reset
    // drops ownerless ones too.
    ResetProcessState();
    EXPECT_EQ(Announced().SubscriberCount(), 0u);
}

TEST_F(SeamsTest, AProcessStaticGoesBackToItsFirstValue) {
    EXPECT_EQ(*Counts(), (std::vector<int>{1, 2}));
    // One change in place and one whole replacement; the reset must undo both.
    Counts()->push_back(3);
    Counts() = std::vector<int>{9};
    EXPECT_EQ(Counts()->size(), 1u);
    ResetProcessState();
    EXPECT_EQ(*Counts(), (std::vector<int>{1, 2}));
}

} // namespace
