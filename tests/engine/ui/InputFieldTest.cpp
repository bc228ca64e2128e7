/*
 * Drives a text field through real input: taps and keys enter the runtime's input queue, typed
 * text enters a queue shared by the InputField class, and stepping frames delivers both. The
 * checks then compare the field's text, its label, its placeholder and the strings reported when
 * an edit ends. Typed text names no target field, so focus at delivery time decides whether it
 * lands, and the order of tap, type and step matters.
 */
#include "tests/engine/ui/UiTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pitlane::engine;
using namespace pitlane::engine::testing_ui;

namespace {

struct NameForm {
    InputField* field = nullptr;
    Text* label = nullptr;
    Image* placeholder = nullptr;
    // Gets one entry per onEndEdit call, in order, so a repeated report shows up as an extra
    // element.
    std::vector<std::string> ended;
};

NameForm BuildForm() {
    NameForm f;
    Canvas* canvas = Canvas::Create("Canvas");
    Image* box = MakeImage("Name", canvas->transform(), {0, 0}, {400, 80});
    f.field = box->gameObject()->AddComponent<InputField>();
    f.label = MakeRect("Text", box->transform(), {0, 0}, {400, 80})->gameObject()->AddComponent<Text>();
    // Label and placeholder cover the same 400 x 80 area and draw above the box, so as raycast
    // targets they would be hit ahead of the object that holds the InputField.
    f.label->SetRaycastTarget(false);
    f.placeholder = MakeImage("Placeholder", box->transform(), {0, 0}, {400, 80});
    f.placeholder->SetRaycastTarget(false);
    f.field->SetTextComponent(f.label);
    f.field->SetPlaceholder(f.placeholder);
    f.field->onEndEdit.AddListener([&f](const std::string& t) { f.ended.push_back(t); });
    return f;
}

void Tap(Runtime& rt, Vector2 p) {
    Press(rt, p);
    Release(rt, p);
}

void Key(Runtime& rt, KeyCode key) {
    // Press and release are queued together, and the frames run here let callers check the outcome
    // straight away.
    rt.input().Queue({InputEvent::Kind::KEY_DOWN, {}, key});
    rt.input().Queue({InputEvent::Kind::KEY_UP, {}, key});
    rt.RunFrames(2);
}

} // namespace

TEST(InputFieldTest, TapTypeAndTapElsewhereEndsTheEdit) {
    Runtime rt;
    NameForm f = BuildForm();
    rt.Step();
    EXPECT_TRUE(f.placeholder->enabled());

    InputField::QueueTypedText("ignored"); // nobody is editing yet
    Tap(rt, CENTRE);
    ASSERT_TRUE(f.field->isFocused());
    InputField::QueueTypedText("赛车");
    rt.Step();
    InputField::QueueTypedText("手x");
    rt.Step();
    Key(rt, KeyCode::BACKSPACE);
    // "赛车" plus "手x" less the x that Backspace removed. The text queued before the tap is absent,
    // so it was dropped and not saved up for the first focus.
    EXPECT_EQ(f.field->text(), "赛车手");
    EXPECT_EQ(f.label->text(), "赛车手");
    EXPECT_FALSE(f.placeholder->enabled());
    EXPECT_TRUE(f.ended.empty());

    Tap(rt, CENTRE + Vector2(0, 600)); // on nothing
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_EQ(f.ended, (std::vector<std::string>{"赛车手"}));
    InputField::QueueTypedText("late");
    rt.Step();
    EXPECT_EQ(f.field->text(), "赛车手");

    // Return ends an edit too, once.
    Tap(rt, CENTRE);
    // Focusing again keeps the old text and types after it, giving "赛车手!".
    InputField::QueueTypedText("!");
    rt.Step();
    Key(rt, KeyCode::RETURN);
    // Return has already closed this edit, so losing focus now must not add a third entry.
    Tap(rt, CENTRE + Vector2(0, 600));
    EXPECT_EQ(f.ended, (std::vector<std::string>{"赛车手", "赛车手!"}));
}

TEST(InputFieldTest, SetTextAndEndEditLimitsAndRepairsText) {
    Runtime rt;
    NameForm f = BuildForm();
    std::vector<std::string> changes;
    f.field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    f.field->SetCharacterLimit(4);

    // Works without focus. The limit counts characters, not bytes: five characters are cut to
    // four, although those four still take 12 bytes in UTF-8.
    f.field->SetTextAndEndEdit("赛车手冠军");
    EXPECT_EQ(f.field->text(), "赛车手冠");
    EXPECT_EQ(f.ended, (std::vector<std::string>{"赛车手冠"}));
    f.field->SetText("ab\xff");
    // The byte FF cannot occur in UTF-8, so it becomes U+FFFD, stored as EF BF BD. That makes
    // three characters in five bytes, still within the limit of four.
    EXPECT_EQ(f.field->text(), "ab\xEF\xBF\xBD");
    // The comparison has to use the repaired text, since the raw bytes passed in differ from the
    // stored ones.
    f.field->SetText("ab\xff"); // the same text again is no change
    EXPECT_EQ(changes, (std::vector<std::string>{"赛车手冠", "ab\xEF\xBF\xBD"}));

    // A field that is not interactable does not start editing.
    f.field->SetInteractable(false);
    rt.Step();
    Tap(rt, CENTRE);
    EXPECT_FALSE(f.field->isFocused());
}
