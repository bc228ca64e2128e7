/*
 * Tests the component that gives a reward button its look for a state: picture, caption and
 * whether it can be pressed. ChangeSprite looks up the first list item of the requested type, sets
 * the button's state by type and hides the shake label, while Snake shows that label again and
 * shakes it. The fixture puts image, button and component on one object with the caption and the
 * label as children. Results are read from those widgets and from the log, since a missing picture
 * is reported there and not returned.
 */
#include "game/core/ImageChangeComponent.h"

#include "engine/anim/Tweens.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using engine::GameObject;

class ImageChangeComponentTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameObject* go = GameObject::Create("RewardButton");
        image = go->AddComponent<engine::Image>();
        image->SetSprite("btn_start");
        button = go->AddComponent<engine::Button>();
        caption = GameObject::Create("Caption", go->transform())->AddComponent<engine::Text>();
        caption->SetText("old");
        shake = GameObject::Create("Shake", go->transform());
        changer = go->AddComponent<ImageChangeComponent>();
        // Type_1 appears twice, to show that the first item wins, and Type_3 has no sprite name.
        changer->imageItems = {{ImageType::Type_1, "btn_on"},
                               {ImageType::Type_2, "btn_off"},
                               {ImageType::Type_1, "btn_on_second"},
                               {ImageType::Type_3, ""}};
        changer->shakeTxt = shake;
    }

    engine::Image* image = nullptr;
    engine::Button* button = nullptr;
    engine::Text* caption = nullptr;
    GameObject* shake = nullptr;
    ImageChangeComponent* changer = nullptr;
};

TEST_F(ImageChangeComponentTest, ChangeSpriteCases) {
    struct Case {
        const char* what;
        std::vector<ImageItem> items;
        bool interactableBefore;
        ImageType type;
        std::string caption;
        bool interactable;
        const char* sprite;
        const char* text;
        bool errorLine;
    };
    const std::vector<ImageItem> all = {{ImageType::Type_1, "btn_on"},
                                        {ImageType::Type_2, "btn_off"},
                                        {ImageType::Type_1, "btn_on_second"},
                                        {ImageType::Type_3, ""}};
    // Type_1 makes the button pressable and Type_2 makes it not pressable, even when no picture is
    // found for them; Type_3 leaves that as it was. An item with an empty sprite name is treated
    // like a missing item: the error is logged and the old picture stays.
    const Case cases[] = {
        {"on: first item of the type, caption written", all, false, ImageType::Type_1, "1,200", true,
         "btn_on", "1,200", false},
        {"off with no caption keeps the text", all, true, ImageType::Type_2, "", false, "btn_off", "old",
         false},
        {"picture only leaves interactability", all, false, ImageType::Type_3, "", false, "btn_start", "old",
         true},
        {"a type without an item: error, picture kept",
         {{ImageType::Type_1, "btn_on"}},
         true,
         ImageType::Type_2,
         "",
         false,
         "btn_start",
         "old",
         true},
        {"no items at all", {}, false, ImageType::Type_1, "x", true, "btn_start", "x", true},
    };
    for (const auto& c : cases) {
        // The cases share one set of widgets, so everything ChangeSprite can alter is put back
        // first. The shake label is switched on so that its hiding can be seen.
        image->SetSprite("btn_start");
        caption->SetText("old");
        shake->SetActive(true);
        button->SetInteractable(c.interactableBefore);
        changer->imageItems = c.items;
        // A new capture in each round, so lines logged by an earlier case can't satisfy this one.
        engine::LogCapture log;
        changer->ChangeSprite(c.type, c.caption);
        EXPECT_EQ(button->interactable(), c.interactable) << c.what;
        EXPECT_EQ(image->sprite(), c.sprite) << c.what;
        EXPECT_EQ(caption->text(), c.text) << c.what;
        EXPECT_FALSE(shake->activeSelf()) << c.what << ": the shake label hides";
        // Has to match the logged line exactly, including the three full-width exclamation marks.
        const std::string errorLine = std::string("The _imageType ") + std::string(ImageTypeName(c.type)) +
                                      " sprite is null,please add the sprite to the imageItems list！！！";
        EXPECT_EQ(log.Contains(errorLine), c.errorLine) << c.what;
        // The reward line is logged when there is a caption to write and left out when the caption
        // is empty.
        EXPECT_EQ(log.Contains("Coin Reward:" + c.caption), !c.caption.empty()) << c.what;
    }
}

TEST_F(ImageChangeComponentTest, SnakeShowsTheLabelAndShakesIt) {
    // Hidden first, so that the label being active afterwards is the work of Snake.
    shake->SetActive(false);
    changer->Snake();
    EXPECT_TRUE(shake->activeSelf());
    EXPECT_TRUE(engine::Tweens::IsTweening(shake->transform()));
    changer->Snake(); // again: still one shake
    Step();
    // Two calls must not leave two tweens running on the same label, as they would both move it.
    EXPECT_EQ(engine::Tweens::ActiveCount(), 1);
}

} // namespace
} // namespace pitlane::game::test
