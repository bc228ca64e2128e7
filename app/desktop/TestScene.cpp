/*
 * Registers a scene whose contents are built in code, by a function handed to the scene manager.
 * That function creates a tagged camera, a mesh, two audio sources and a canvas with its widgets.
 * Widget positions come from TestSceneLayout, so code that checks the drawn picture can use the
 * same numbers.
 */
#include "app/desktop/TestScene.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Audio.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/UiKit.h"

namespace pitlane::desktop {

using namespace pitlane::engine;

namespace {
// A widget by its bottom-left corner and size in reference pixels.
RectTransform* Widget(const char* name, Transform* parent, float x, float y, float w, float h) {
    // Placed is given the centre, so half the size is added to the corner: the red panel at 140,
    // 1300 with size 400 by 300 is centred on 340, 1450.
    return game::ui::Placed(name, parent, {0, 0}, {x + w / 2, y + h / 2}, {w, h});
}
} // namespace

void RegisterTestScene() {
    using L = TestSceneLayout;
    SceneManager::Register(L::BUILD_INDEX, "DesktopTest", [](const Scene&) {
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag(Camera::MAIN_CAMERA_TAG);
        cameraObject->transform()->SetPosition({0, 0, -10});
        auto* camera = cameraObject->AddComponent<Camera>();
        camera->clearFlags = Camera::ClearFlags::SOLID_COLOR;
        camera->backgroundColor = Color{0.10f, 0.18f, 0.35f, 1};

        GameObject* box = GameObject::Create("TestBox");
        box->transform()->SetPosition({0, -L::BOX_DROP, 0});
        // Turned on two axes so that the camera does not see a single face straight on, and
        // shading can differ between faces.
        box->transform()->SetEulerAngles({-25, 35, 0});
        auto* mesh = box->AddComponent<MeshRenderer>();
        mesh->shape = "box";
        mesh->size = {2, 2, 2};
        mesh->SetColor(Color{0.15f, 0.85f, 0.25f, 1});

        // A music loop and a one-shot, so a run with sound goes through the whole audio path.
        GameObject* sound = GameObject::Create("Sound");
        auto* music = sound->AddComponent<AudioSource>();
        music->clip = AudioClip{"desktop-test-music", 1.8f};
        music->loop = true;
        music->volume = 0.5f;
        // A second source on the same object, because each source holds one clip; its loop flag is
        // left alone.
        sound->AddComponent<AudioSource>()->clip = AudioClip{"desktop-test-blip", 0.3f};

        Canvas* canvas = Canvas::Create("TestCanvas");
        Transform* root = canvas->transform();
        game::ui::AddImage(game::ui::Stretched("Background", root), Color{0.04f, 0.04f, 0.06f, 0.55f}, true);

        Widget("RedPanel", root, L::RED_X, L::RED_Y, L::RED_W, L::RED_H)
            ->gameObject()
            ->AddComponent<Image>()
            ->SetColor(Color{0.95f, 0.08f, 0.08f, 1});

        auto* gauge = Widget("Gauge", root, L::GAUGE_X, L::GAUGE_Y, L::GAUGE_SIZE, L::GAUGE_SIZE)
                          ->gameObject()
                          ->AddComponent<Image>();
        gauge->SetColor(Color{1, 0.85f, 0.1f, 1});
        // A quarter clockwise from the top fills the upper right part, from twelve to three
        // o'clock.
        gauge->MakeRadialFill(0.25f, 2, true);

        auto* bar =
            Widget("Bar", root, L::BAR_X, L::BAR_Y, L::BAR_W, L::BAR_H)->gameObject()->AddComponent<Image>();
        bar->SetColor(Color{0.1f, 0.85f, 0.95f, 1});
        // Half of the 600 wide bar, so it is filled from x 240 to 540.
        bar->MakeHorizontalFill(0.5f, 0);

        auto* text = Widget("Label", root, L::TEXT_X, L::TEXT_Y, L::TEXT_W, L::TEXT_H)
                         ->gameObject()
                         ->AddComponent<Text>();
        // The tag splits the text into runs of two colours, and the label mixes Latin with Chinese
        // characters. The white set below applies outside the tag.
        text->SetText("Pitlane <color=#FFD21A>测试</color>");
        text->SetFontSize(72);
        text->SetAlignment(TextAnchor::MIDDLE_CENTER);
        text->SetColor(Color::White());
    });
}

} // namespace pitlane::desktop
