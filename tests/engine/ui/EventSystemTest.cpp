/*
 * Drives UI widgets with simulated presses, moves and releases and checks which object gets each
 * event and when a press counts as a click. A test creates a Runtime, builds a canvas with
 * widgets, and runs a frame so that the canvas starts and an event system exists to take the
 * input. The pointer helpers then work on that Runtime, while listeners and handlers write what
 * they hear into the test's local variables. The tests share no objects with each other, but all
 * look up the one current event system through a static call.
 */
#include "engine/core/Dump.h"
#include "engine/platform/Log.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pitlane::engine;
using namespace pitlane::engine::testing_ui;

namespace {

// Records every pointer event it gets, by name.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
  public:
    // Has to be set before the first pointer event arrives, because the handlers use it without a
    // check. Several recorders may share one log, which then shows the order of events across
    // objects.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(PointerEventData&) override { log->push_back(name() + ".down"); }
    void OnPointerUp(PointerEventData&) override { log->push_back(name() + ".up"); }
    void OnPointerClick(PointerEventData&) override { log->push_back(name() + ".click"); }
};

// Plain pointers into the scene that the Runtime's canvas holds; the struct frees nothing.
struct ButtonScene {
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    Image* cover = nullptr;
    int clicks = 0;
};

// A button at the centre of the screen with a label child and a cover image above both.
ButtonScene BuildScene() {
    ButtonScene s;
    s.canvas = Canvas::Create("Canvas");
    s.button = MakeButton("Button", s.canvas->transform(), {0, 0}, {200, 100});
    // The label covers the whole button, so a press at the centre meets the label first and has to
    // find its way up to the button.
    RectTransform* label = MakeRect("Label", s.button->transform(), {0, 0}, {200, 100});
    label->gameObject()->AddComponent<Text>()->SetText("OK");
    s.cover = MakeImage("Cover", s.canvas->transform(), {0, 0}, {200, 100});
    // The cover is created last and so lies on top. It lets touches through until a case turns its
    // raycast target on, which keeps it out of the other cases.
    s.cover->SetRaycastTarget(false);
    return s;
}

struct ClickCase {
    const char* name;
    // May be null for cases that use the scene as built; it runs before the first frame.
    std::function<void(ButtonScene&)> setup;
    // Needs at least one point. With two points there is a press and a release and no move between
    // them.
    std::vector<Vector2> path; // press at the first point, move through the rest, release at the last
    int expectedClicks;
};

class ButtonClickTest : public ::testing::TestWithParam<ClickCase> {};

} // namespace

// The same steps serve every case, so a case differs only in how it changes the scene and where
// the pointer goes.
TEST_P(ButtonClickTest, ClicksThroughRealPointerInput) {
    const ClickCase& c = GetParam();
    Runtime rt;
    ButtonScene s = BuildScene();
    s.button->onClick.AddListener([&] { ++s.clicks; });
    if (c.setup) c.setup(s);
    rt.Step(); // canvases start (and make the event system)

    Press(rt, c.path.front());
    // Skips the first and last points, which belong to the press and the release. The path of
    // three points in out_and_back_in gives one move, at i = 1.
    for (size_t i = 1; i + 1 < c.path.size(); ++i)
        MoveTo(rt, c.path[i]);
    EXPECT_EQ(s.clicks, 0) << "no click before the release";
    Release(rt, c.path.back());
    EXPECT_EQ(s.clicks, c.expectedClicks);
    // Further frames without input must not repeat the click from a release already handled.
    rt.RunFrames(3);
    EXPECT_EQ(s.clicks, c.expectedClicks) << "one release, one click at most";
}

// The button is 200 by 100, so it reaches 50 up and down from the centre and an offset of 300 is
// well outside. A click needs both the press and the release on the button, but the pointer may
// leave and come back between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonClickTest,
    ::testing::Values(
        ClickCase{"down_and_up_on_it", nullptr, {CENTRE, CENTRE}, 1},
        ClickCase{"on_its_label", nullptr, {CENTRE + Vector2(30, 10), CENTRE + Vector2(40, 10)}, 1},
        ClickCase{"released_elsewhere", nullptr, {CENTRE, CENTRE + Vector2(0, 300)}, 0},
        ClickCase{"out_and_back_in", nullptr, {CENTRE, CENTRE + Vector2(0, 300), CENTRE}, 1},
        ClickCase{"pressed_elsewhere_released_on_it", nullptr, {CENTRE + Vector2(0, 300), CENTRE}, 0},
        ClickCase{"not_interactable",
                  [](ButtonScene& s) { s.button->SetInteractable(false); },
                  {CENTRE, CENTRE},
                  0},
        ClickCase{"group_not_interactable",
                  [](ButtonScene& s) {
                      // The group sits on the canvas, two levels above the label, so this needs
                      // the setting to reach down to the button.
                      s.canvas->gameObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
                  },
                  {CENTRE, CENTRE},
                  0},
        ClickCase{"cover_takes_touches",
                  [](ButtonScene& s) { s.cover->SetRaycastTarget(true); },
                  {CENTRE, CENTRE},
                  0},
        ClickCase{"button_object_inactive",
                  [](ButtonScene& s) { s.button->gameObject()->SetActive(false); },
                  {CENTRE, CENTRE},
                  0}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The object that is hit need not be the one that handles the event: the search goes up from it
// and stops at the first handler, so a parent hears nothing once a child handles events.
TEST(EventSystemTest, EventsGoToTheNearestHandlerUpTheHierarchyInOrder) {
    Runtime rt;
    std::vector<std::string> log;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* panel = MakeRect("Panel", canvas->transform(), {0, 0}, {400, 400});
    auto* panelRec = panel->gameObject()->AddComponent<Recorder>();
    panelRec->log = &log;
    // With no handler on the icon, events at the centre climb to the panel's recorder.
    Image* icon = MakeImage("Icon", panel, {0, 0}, {100, 100}); // no handler of its own
    rt.Step();
    ASSERT_NE(EventSystem::current(), nullptr) << "a canvas makes an event system";
    EXPECT_EQ(EventSystem::current()->gameObject()->name(), "EventSystem");

    Press(rt, CENTRE);
    Release(rt, CENTRE);
    EXPECT_EQ(log, (std::vector<std::string>{"Panel.down", "Panel.up", "Panel.click"}));

    // A handler on the hit object itself takes the events; the panel hears nothing.
    log.clear();
    icon->gameObject()->AddComponent<Recorder>()->log = &log;
    Press(rt, CENTRE);
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
    // An offset of 150 is beyond the icon's half width of 50 but within the panel's 200. The up
    // event still goes to the object that was pressed, and the click is left out because the
    // release was not over it.
    Release(rt, CENTRE + Vector2(150, 0)); // released over the panel, not the icon
    EXPECT_EQ(log, (std::vector<std::string>{"Icon.down", "Icon.up"}));

    // Pressing where no widget is hits nothing.
    log.clear();
    // This point is near the screen's corner, far from the panel, which reaches only 200 from the
    // centre.
    Press(rt, Vector2(10, 10));
    EXPECT_FALSE(EventSystem::IsPointerOverUI());
    Release(rt, Vector2(10, 10));
    EXPECT_TRUE(log.empty());
}

TEST(EventSystemTest, PressAndReleaseDriveTheAnimatorTriggers) {
    Runtime rt;
    std::vector<std::string> triggers;
    // Collects each trigger as "object:trigger", so the list at the end shows both the order and
    // which button it came from.
    HookOverride listen(ButtonAnimator(), [&](GameObject* go, const std::string& t) {
        triggers.push_back(go->name() + ":" + t);
    });
    Canvas* canvas = Canvas::Create("Canvas");
    Button* button = MakeButton("Play", canvas->transform(), {0, 0}, {200, 100});
    rt.Step();
    Press(rt, CENTRE);
    EXPECT_TRUE(button->isPressed());
    // Releasing far off the button still ends the press and sends Normal; without that the button
    // would stay drawn as pressed.
    Release(rt, CENTRE + Vector2(0, 400));
    EXPECT_FALSE(button->isPressed());
    button->SetInteractable(false);
    Press(rt, CENTRE);
    Release(rt, CENTRE);
    // Only two entries, so the press and release on the disabled button sent no trigger at all.
    EXPECT_EQ(triggers, (std::vector<std::string>{"Play:Pressed", "Play:Normal"}));
}

// Uses one list of six listeners to cover removal during a call, a listener tied to an object, and
// one that throws.
TEST(EventSystemTest, ClickFromCodeAndListenerBookkeeping) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    Button* button = MakeButton("Button", canvas->transform(), {0, 0}, {200, 100});
    std::vector<int> calls;
    ListenerId first = button->onClick.AddListener([&] { calls.push_back(1); });
    // Removing a later listener while the list runs means it is not called this time.
    ListenerId third = 0;
    // Captures third by reference because the id is assigned only after this listener has been
    // added; a copy would hold 0.
    button->onClick.AddListener([&] {
        calls.push_back(2);
        button->onClick.RemoveListener(third);
    });
    third = button->onClick.AddListener([&] { calls.push_back(3); });
    GameObject* owner = GameObject::Create("Owner");
    // Passing an owner ties the listener to that object, so it stops being called once the object
    // is destroyed.
    button->onClick.AddListener(owner, [&] { calls.push_back(4); });
    button->onClick.AddListener([] { throw std::runtime_error("listener broke"); });
    button->onClick.AddListener([&] { calls.push_back(5); });

    {
        LogCapture log;
        EXPECT_TRUE(button->Click());
        EXPECT_TRUE(log.Contains("listener broke")) << "a throwing listener is logged, the rest still run";
    }
    // Listener 3 is missing because listener 2 removed it during the run, and 5 shows that the
    // exception before it did not end the loop.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 4, 5}));

    calls.clear();
    button->onClick.RemoveListener(first);
    Destroy(owner);
    rt.Step(); // destroyed at the end of the frame
    {
        LogCapture log;
        // Listener 2 removes the same id again here, which has to be harmless. The log is captured
        // because the throwing listener is still in the list.
        button->Click();
    }
    EXPECT_EQ(calls, (std::vector<int>{2, 5}));
    // Of the six listeners added, the third, the first and the owner's are gone, which leaves 2,
    // the throwing one and 5.
    EXPECT_EQ(button->onClick.listenerCount(), 3u) << "the dead owner's listener was dropped";

    calls.clear();
    button->SetInteractable(false);
    // Click respects the interactable state too: it returns false and calls no one, just as a tap
    // would do nothing.
    EXPECT_FALSE(button->Click());
    EXPECT_TRUE(calls.empty());
    button->onClick.RemoveAllListeners();
    EXPECT_EQ(button->onClick.listenerCount(), 0u);
}

TEST(EventSystemTest, RunnerTapOnAWidgetPathClicksIt) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Garage");
    RectTransform* hud = MakeRect("HUD", canvas->transform(), {0, 0}, {1080, 1920});
    // Anchors at opposite corners with a size delta of zero make the HUD fill the canvas, whatever
    // size was given above.
    hud->SetAnchors({0, 0}, {1, 1});
    hud->SetSizeDelta({0, 0});
    Button* shop = MakeButton("ShopButton", hud, {0, 0}, {160, 90});
    shop->rectTransform()->SetAnchors({1, 0}, {1, 0});
    // Anchor and pivot are both at the bottom right and the button is turned by 15 degrees, so its
    // position is not its centre. The tap works only if the screen point takes pivot and rotation
    // into account.
    shop->rectTransform()->SetPivot({1, 0});
    shop->rectTransform()->SetAnchoredPosition({-20, 40});
    shop->rectTransform()->SetLocalEulerAngles(Vector3(0, 0, 15));
    int clicks = 0;
    shop->onClick.AddListener([&] { ++clicks; });
    rt.Step();

    // What the runner's "tap Garage/HUD/ShopButton" does: the widget's screen point, down and up.
    RectTransform* found = FindWidget("Garage/HUD/ShopButton");
    ASSERT_EQ(found, shop->rectTransform());
    auto p = ScreenPointOf(found->gameObject());
    ASSERT_TRUE(p.has_value());
    rt.input().Queue({InputEvent::Kind::POINTER_MOVE, *p});
    rt.input().Queue({InputEvent::Kind::POINTER_DOWN, *p});
    // Move, down and up are all queued before a frame runs, so the click must be found even when
    // no frame separates the press from the release.
    rt.input().Queue({InputEvent::Kind::POINTER_UP, *p});
    rt.RunFrames(2);
    EXPECT_EQ(clicks, 1);
}

TEST(EventSystemTest, DraggingAScrollViewFromAButtonCancelsTheClick) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    RectTransform* view = MakeRect("View", canvas->transform(), {0, 0}, {400, 200});
    view->gameObject()->AddComponent<Image>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    // Scrolling is sideways only, which is why the drag below moves along x alone.
    scroll->SetVertical(false);
    RectTransform* content = MakeRect("Content", view, {0, 0}, {1200, 200});
    // Anchor and pivot on the left edge make x = 0 mean that content and view start at the same
    // place. The content is 1200 wide in a view of 400, so there is room to scroll left.
    content->SetAnchors({0, 0.5f}, {0, 0.5f});
    content->SetPivot({0, 0.5f});
    content->SetAnchoredPosition({0, 0});
    scroll->SetContent(content);
    Button* card = MakeButton("Card", content, {0, 0}, {150, 150});
    card->rectTransform()->SetAnchors({0, 0.5f}, {0, 0.5f});
    card->rectTransform()->SetAnchoredPosition({100, 0}); // centre at x 440
    int clicks = 0;
    card->onClick.AddListener([&] { ++clicks; });
    rt.Step();

    Vector2 start(440, 960);
    Press(rt, start);
    EXPECT_TRUE(card->isPressed());
    // Five pixels count as an unsteady finger, so the button keeps the press; at 60 the scroll
    // view takes the drag over.
    MoveTo(rt, start + Vector2(-5, 0)); // under the drag threshold: still a tap
    EXPECT_TRUE(card->isPressed());
    MoveTo(rt, start + Vector2(-60, 0));
    EXPECT_FALSE(card->isPressed()) << "the drag released the card";
    EXPECT_TRUE(scroll->dragging());
    // Moving on from -60 to -100 is 40 further left, so the content goes from 0 to -40 and not to
    // -100.
    MoveTo(rt, start + Vector2(-100, 0));
    // The content follows the finger from where the drag began (past the threshold, at -60).
    EXPECT_NEAR(content->anchoredPosition().x, -40, 1e-3f);
    // The button already lost its press when the drag began, so this release must not click,
    // wherever the card is by now.
    Release(rt, start + Vector2(-100, 0));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(scroll->dragging());

    // A plain tap on the card still clicks.
    scroll->StopMovement();
    rt.Step();
    // The card has moved with the content, so its place is read again. The scroll is stopped
    // first, or the card could drift between this reading and the press.
    Vector2 cardCentre = card->rectTransform()->ScreenCenter();
    Press(rt, cardCentre);
    Release(rt, cardCentre);
    EXPECT_EQ(clicks, 1);
}

TEST(EventSystemTest, TogglesFlipOnTapAndEventTriggersForwardEvents) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    Image* box = MakeImage("Sound", canvas->transform(), {0, 0}, {100, 100});
    auto* toggle = box->gameObject()->AddComponent<Toggle>();
    Image* check = MakeImage("Check", box->transform(), {0, 0}, {60, 60});
    // The toggle shows or hides this image to match its state; it starts off, so the image is
    // disabled at once.
    toggle->SetGraphic(check);
    std::vector<bool> values;
    toggle->onValueChanged.AddListener([&](bool on) { values.push_back(on); });
    EXPECT_FALSE(check->enabled());

    // Placed 500 above the toggle and 300 high, it begins 350 from the centre, so taps on the
    // toggle do not reach it.
    Image* layer = MakeImage("Dim", canvas->transform(), {0, 500}, {300, 300});
    auto* trigger = layer->gameObject()->AddComponent<EventTrigger>();
    std::vector<Vector2> downs;
    trigger->onPointerDown.AddListener([&](PointerEventData& e) { downs.push_back(e.position); });
    rt.Step();

    Press(rt, CENTRE);
    Release(rt, CENTRE);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());
    Press(rt, CENTRE);
    Release(rt, CENTRE);
    // The state changes to on but no third value is recorded, which is how code can set a toggle
    // without starting its own listeners.
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_EQ(values, (std::vector<bool>{true, false}));

    // Deliberately off the layer's centre at (0, 500), so the recorded position has to be the
    // pointer's and not the widget's.
    Press(rt, CENTRE + Vector2(20, 480));
    Release(rt, CENTRE + Vector2(20, 480));
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], CENTRE + Vector2(20, 480));
}

TEST(EventSystemTest, OnlyOneEventSystemHandlesThePointer) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    // Both systems exist before the first frame, so the starting canvas finds one and makes none
    // of its own. The first created is the one that becomes current.
    GameObject::Create("SceneEvents")->AddComponent<EventSystem>();
    GameObject::Create("SecondEvents")->AddComponent<EventSystem>();
    Button* button = MakeButton("Button", canvas->transform(), {0, 0}, {100, 100});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    rt.Step();
    EXPECT_EQ(EventSystem::current()->gameObject()->name(), "SceneEvents");
    EXPECT_EQ(GameObject::FindObjectsOfType<EventSystem>().size(), 2u) << "none made while one exists";
    Press(rt, CENTRE);
    Release(rt, CENTRE);
    // Two systems each handling the same tap would have counted 2.
    EXPECT_EQ(clicks, 1);

    // The current system goes away mid-press: the next one takes over, and the press clicks nothing.
    Press(rt, CENTRE);
    Destroy(EventSystem::current()->gameObject());
    // Destruction takes effect at the end of a frame, so one must pass before the second system
    // can take over.
    rt.Step();
    // The system that gets this release took over after the press, so it has nothing to complete
    // and the count stays at 1.
    Release(rt, CENTRE);
    EXPECT_EQ(EventSystem::current()->gameObject()->name(), "SecondEvents");
    EXPECT_EQ(clicks, 1);
    // A full tap shows that the new system starts clean and is not stuck in the interrupted press.
    Press(rt, CENTRE);
    Release(rt, CENTRE);
    EXPECT_EQ(clicks, 2);
}

TEST(EventSystemTest, WidgetsMovedUnderARestingPointerAreWhatItPressesAndReleasesOver) {
    Runtime rt;
    Canvas* canvas = Canvas::Create("Canvas");
    Button* a = MakeButton("A", canvas->transform(), {0, 0}, {200, 100});
    Button* b = MakeButton("B", canvas->transform(), {0, 400}, {200, 100});
    int clicksA = 0, clicksB = 0;
    a->onClick.AddListener([&] { ++clicksA; });
    b->onClick.AddListener([&] { ++clicksB; });
    // Moves only the widget and sends no pointer input, so any change in what is hit comes from
    // the layout alone.
    auto moveTo = [](Button* button, Vector2 anchored) {
        static_cast<RectTransform*>(button->transform())->SetAnchoredPosition(anchored);
    };
    MoveTo(rt, CENTRE);
    // Frames with no input let the event system settle on what lies under the resting pointer,
    // which is A at first.
    rt.RunFrames(3);
    ASSERT_FALSE(EventSystem::current()->lastRaycast().empty());
    EXPECT_EQ(EventSystem::current()->lastRaycast().front().gameObject.Get(), a->gameObject());

    // The pointer rests while the buttons trade places; the press then finds the one now under it.
    moveTo(a, {0, -400});
    moveTo(b, {0, 0});
    rt.RunFrames(3);
    Press(rt, CENTRE);
    // The press must use a fresh lookup: a result remembered from the last pointer move would
    // still name A.
    EXPECT_EQ(EventSystem::current()->pointer().pointerPressRaycast.gameObject.Get(), b->gameObject());
    Release(rt, CENTRE);
    EXPECT_EQ(clicksB, 1);
    EXPECT_EQ(clicksA, 0);

    // While a press is held the pointer is looked under every frame: B moving away under a still
    // pointer means the release is over A, which clicks neither.
    Press(rt, CENTRE);
    moveTo(b, {0, 400});
    moveTo(a, {0, 0});
    rt.Step();
    // The hit follows the layout during the press, while the pressed object stays B. Release and
    // press then name different buttons, and neither counter moves.
    EXPECT_EQ(EventSystem::current()->lastRaycast().front().gameObject.Get(), a->gameObject());
    Release(rt, CENTRE);
    EXPECT_EQ(clicksB, 1);
    EXPECT_EQ(clicksA, 0);
}
