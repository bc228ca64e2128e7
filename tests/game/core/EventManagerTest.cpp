/*
 * Handlers are attached to named events and called with an untyped parameter, and the tests fix
 * the exact bookkeeping behind that. A manager keeps two records: a handler list for each event
 * name, and one registry across all names that decides whether an attachment is refused. The two
 * can drift apart, and the first tests spell out the results. A handler may have an owner, whose
 * destruction takes it out of dispatch. Managers are shared by name, so the tests rely on the
 * fixture's reset to start with none attached.
 */
#include "game/core/EventManager.h"

#include "engine/platform/Log.h"
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using engine::LogCapture;

// It is a component so that its handlers have an owner that can be destroyed.
class Listener : public engine::Component {
  public:
    void OnInfo(const EventParam& param) {
        ++calls;
        // The pointer form of any_cast gives null for another type or an empty parameter instead
        // of throwing, so such a call is counted but last keeps its value.
        if (const auto* info = std::any_cast<EventInfo>(&param)) last = *info;
    }
    void OnOther(const EventParam&) { ++otherCalls; }
    int calls = 0;
    int otherCalls = 0;
    EventInfo last;
};

class EventManagerTest : public GameFixture {
  protected:
    Listener* MakeListener(const std::string& name) { return Spawn<Listener>(name); }
    // Each call builds a new delegate; it can still find or remove an earlier one because equality
    // goes by object and function.
    static EventHandlerDelegate InfoOf(Listener* l) { return EventHandlerDelegate::Of(l, &Listener::OnInfo); }
};

TEST_F(EventManagerTest, RegistryRulesAcrossEventNames) {
    LogCapture log;
    EventManager& bus = EventManager::Instance();
    Listener* l = MakeListener("L");
    const auto h = InfoOf(l);

    bus.AddEventListener("a", h);
    bus.AddEventListener("b", h);
    EXPECT_EQ(log.Count("CSEvent重复侦听"), 1u) << "a second attachment under another name is refused";
    EXPECT_TRUE(bus.HasEventListener("a"));
    EXPECT_FALSE(bus.HasEventListener("b"));

    // Removing it from "b" (where it never was) still unregisters it...
    bus.RemoveEventListener("b", h);
    EXPECT_FALSE(bus.HasEventListener(h));
    EXPECT_TRUE(bus.HasEventListener("a"));
    // ...so it can be attached to "a" a second time, and then runs twice.
    bus.AddEventListener("a", h);
    bus.DispatchEvent("a", EventInfo{true, nullptr, "x"});
    EXPECT_EQ(l->calls, 2);

    // Removal takes the last occurrence and the registry entry.
    bus.RemoveEventListener("a", h);
    // One copy of h is left in the list of "a" although the registry has dropped it, so the next
    // dispatch still raises calls from 2 to 3, and a second removal is needed to empty the list.
    EXPECT_FALSE(bus.HasEventListener(h));
    bus.DispatchEvent("a", EventInfo{});
    EXPECT_EQ(l->calls, 3);
    bus.RemoveEventListener("a", h);
    EXPECT_FALSE(bus.HasEventListener("a")) << "an emptied list is removed";
    EXPECT_EQ(log.Count("CSEvent重复侦听"), 1u);
}

TEST_F(EventManagerTest, DestoryEmptiesTheListsButKeepsTheRegistry) {
    LogCapture log;
    EventManager& bus = EventManager::Instance();
    Listener* l = MakeListener("L");
    bus.AddEventListener("c", InfoOf(l));
    bus.Destory();
    EXPECT_FALSE(bus.HasEventListener("c"));
    EXPECT_TRUE(bus.HasEventListener(InfoOf(l)));
    // The registry still holds the handler, so attaching it again is refused as a duplicate and
    // the event stays without a handler.
    bus.AddEventListener("c", InfoOf(l));
    EXPECT_TRUE(log.Contains("CSEvent重复侦听"));
    bus.DispatchEvent("c", EventInfo{});
    EXPECT_EQ(l->calls, 0);
}

TEST_F(EventManagerTest, IdentityIsTheSameFunctionOnTheSameObject) {
    EventManager& bus = EventManager::Instance();
    Listener* a = MakeListener("A");
    Listener* b = MakeListener("B");
    bus.AddEventListener("e", InfoOf(a));
    bus.AddEventListener("e", InfoOf(b));
    // Same object but another function, so this counts as a third handler, and one dispatch
    // reaches a through both functions.
    bus.AddEventListener("e", EventHandlerDelegate::Of(a, &Listener::OnOther));
    EXPECT_TRUE(InfoOf(a) == InfoOf(a));
    EXPECT_FALSE(InfoOf(a) == InfoOf(b));

    bus.DispatchEvent("e", EventInfo{false, nullptr, "限3级"});
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 1);
    EXPECT_EQ(a->otherCalls, 1);
    EXPECT_EQ(b->last.msg, "限3级");
    EXPECT_FALSE(b->last.infoBool);
}

TEST_F(EventManagerTest, HandlersRunInAttachmentOrderWithTheParameter) {
    EventManager& bus = EventManager::Instance();
    std::vector<std::string> order;
    // These delegates have no owner object and differ in the text given with them. The value form
    // of any_cast throws on another type, so this handler needs a parameter that holds exactly a
    // std::string.
    bus.AddEventListener("o", EventHandlerDelegate(nullptr, "first", [&](const EventParam& p) {
                             order.push_back("first:" + std::any_cast<std::string>(p));
                         }));
    bus.AddEventListener(
        "o", EventHandlerDelegate(nullptr, "second", [&](const EventParam&) { order.push_back("second"); }));
    // The explicit std::string matters: a bare literal would be stored as a const char* and the
    // cast in the first handler would throw.
    bus.DispatchEvent("o", std::string("go"));
    bus.DispatchEvent("", std::string("ignored"));
    bus.DispatchEvent("nobody", std::string("ignored"));
    EXPECT_EQ(order, (std::vector<std::string>{"first:go", "second"}));
}

TEST_F(EventManagerTest, EmptyTypeIsIgnored) {
    EventManager& bus = EventManager::Instance();
    Listener* l = MakeListener("L");
    bus.AddEventListener("", InfoOf(l));
    EXPECT_FALSE(bus.HasEventListener(InfoOf(l)));
    EXPECT_FALSE(bus.HasEventListener(std::string()));
}

TEST_F(EventManagerTest, HandlerOfADestroyedOwnerIsSkippedAndDropped) {
    EventManager& bus = EventManager::Instance();
    Listener* gone = MakeListener("Gone");
    Listener* stays = MakeListener("Stays");
    bus.AddEventListener(EventManager::RACE_AREA_BOSS_INFO, InfoOf(gone));
    bus.AddEventListener(EventManager::RACE_AREA_BOSS_INFO, InfoOf(stays));
    // The owner goes without RemoveEventListener being called, and the step lets its destruction
    // finish, so the next dispatch meets an entry whose owner is dead.
    engine::Destroy(gone->gameObject());
    Step();

    bus.DispatchEvent(EventManager::RACE_AREA_BOSS_INFO, EventInfo{true, nullptr, "挑战赛"});
    EXPECT_EQ(stays->calls, 1);
    EXPECT_EQ(stays->last.msg, "挑战赛");

    // A new owner of the same class (as the earning track on each garage load) attaches fine.
    Listener* fresh = MakeListener("Fresh");
    bus.AddEventListener(EventManager::RACE_AREA_BOSS_INFO, InfoOf(fresh));
    EXPECT_TRUE(bus.HasEventListener(InfoOf(fresh)));
    bus.DispatchEvent(EventManager::RACE_AREA_BOSS_INFO, EventInfo{});
    EXPECT_EQ(fresh->calls, 1);
    EXPECT_EQ(stays->calls, 2);

    engine::Destroy(stays->gameObject());
    engine::Destroy(fresh->gameObject());
    Step();
    bus.DispatchEvent(EventManager::RACE_AREA_BOSS_INFO, EventInfo{});
    EXPECT_FALSE(bus.HasEventListener(EventManager::RACE_AREA_BOSS_INFO))
        << "a list left with no live owner goes";
}

TEST_F(EventManagerTest, HandlerMayRemoveItselfWhileBeingCalled) {
    EventManager& bus = EventManager::Instance();
    int calls = 0;
    // The variable is declared before it is assigned because the handler captures it by reference
    // and passes it to RemoveEventListener. The list therefore shrinks in the middle of its own
    // dispatch, and the second dispatch finds nobody.
    EventHandlerDelegate self;
    self = EventHandlerDelegate(nullptr, "self", [&](const EventParam&) {
        ++calls;
        bus.RemoveEventListener("r", self);
    });
    bus.AddEventListener("r", self);
    bus.DispatchEvent("r");
    bus.DispatchEvent("r");
    EXPECT_EQ(calls, 1);
}

TEST_F(EventManagerTest, NamedManagersAreSeparate) {
    EXPECT_EQ(&EventManager::Get(), &EventManager::Instance());
    EXPECT_EQ(&EventManager::Get(EventManager::DEFAULT), &EventManager::Instance());
    EventManager& named = EventManager::Get("race");
    EXPECT_NE(&named, &EventManager::Instance());
    EXPECT_EQ(&EventManager::Get("race"), &named);

    Listener* l = MakeListener("L");
    EventManager::Instance().AddEventListener("x", InfoOf(l));
    // The same handler is accepted by both managers because each has its own registry; a dispatch
    // on one makes one call, not two.
    named.AddEventListener("x", InfoOf(l));
    EXPECT_TRUE(named.HasEventListener(InfoOf(l)));
    named.DispatchEvent("x");
    EXPECT_EQ(l->calls, 1);
}

} // namespace
} // namespace pitlane::game::test
