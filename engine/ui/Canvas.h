#pragma once
// A canvas is the root of a tree of widgets drawn together. Canvases draw (and take touches) in
// order: camera canvases below overlay canvases, then by sorting order, then by creation; within a
// canvas, widgets draw depth-first, so later siblings and children lie on top.
//
// UI space is screen space (reference pixels, origin bottom-left) in both render modes; a camera
// canvas only carries the camera the game converts world points with.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::engine {

class Camera;
class Graphic;

enum class RenderMode { SCREEN_SPACE_OVERLAY, SCREEN_SPACE_CAMERA };

class Canvas : public Component {
  public:
    static constexpr float REFERENCE_WIDTH = 1080;
    static constexpr float REFERENCE_HEIGHT = 1920;

    // A root UI object with a canvas that covers the screen.
    static Canvas* Create(std::string name, int sortingOrder = 0,
                          RenderMode mode = RenderMode::SCREEN_SPACE_OVERLAY);

    const char* TypeName() const override { return "Canvas"; }
    void Describe(nlohmann::ordered_json& out) const override;
    // A root canvas covers the screen; an event system is made if the scene has none.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    RenderMode renderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode mode) { _renderMode = mode; }
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    // A nested canvas sorts on its own (with its own sorting order) only when this is set.
    bool overrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool value) { _overrideSorting = value; }
    Vector2 referenceResolution() const { return _referenceResolution; }
    // Reference pixels per screen pixel: the screen is measured in reference pixels, so 1.
    float scaleFactor() const { return 1.0f; }

    // The camera of a camera canvas (a component of the render module), or null.
    Camera* worldCamera() const { return _worldCamera.Get(); }
    // Takes a Ref so that this header needs no camera definition: SetWorldCamera(Ref<Camera>(cam)).
    void SetWorldCamera(Ref<Camera> camera) { _worldCamera = std::move(camera); }
    float planeDistance() const { return _planeDistance; }
    void SetPlaneDistance(float d) { _planeDistance = d; }

    RectTransform* rectTransform() const;
    // No enabled canvas above this one.
    bool isRootCanvas() const;
    // The root canvas of this one's tree (itself if it is a root).
    Canvas* rootCanvas() const;
    // Whether this canvas sorts on its own: a root canvas, or a nested one with overrideSorting.
    bool isSortingCanvas() const;
    // The canvas this one's widgets sort with.
    Canvas* sortingCanvas() const;

    // Hits at a screen point among this canvas's widgets, topmost first. Nested canvases with their
    // own sorting are not included (they answer for themselves).
    std::vector<RaycastResult> Raycast(const Vector2& screenPoint) const;

    // Active sorting canvases in draw order, bottom first.
    static std::vector<Canvas*> SortingCanvasesInDrawOrder();

    // Makes a root canvas's rectangle cover the screen again.
    void DriveRootRect();

    Canvas();

  private:
    uint64_t _creationIndex;
    RenderMode _renderMode = RenderMode::SCREEN_SPACE_OVERLAY;
    int _sortingOrder = 0;
    bool _overrideSorting = false;
    Vector2 _referenceResolution{REFERENCE_WIDTH, REFERENCE_HEIGHT};
    Ref<Camera> _worldCamera;
    float _planeDistance = 100;
};

// The query object the game asks for hits on one canvas (found on the canvas's object).
class GraphicRaycaster : public Component {
  public:
    const char* TypeName() const override { return "GraphicRaycaster"; }
    // Hits on this object's canvas, topmost first; none without a canvas.
    std::vector<RaycastResult> Raycast(const Vector2& screenPoint) const;
};

// Clips its children to its rectangle: they are neither drawn nor hit outside it (a scroll view's
// viewport).
class RectMask : public Component {
  public:
    const char* TypeName() const override { return "RectMask"; }
};

// One graphic as the desktop front end draws it, bottom first.
struct UiDrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    std::array<Vector3, 4> corners; // world (= screen) corners, as GetWorldCorners
    float alpha = 1;                // product of the canvas groups' alpha above
    std::optional<Rect> clip;       // screen rectangle of the masks above, if any
};
// Every active, enabled graphic on active canvases in draw order, valid until the next frame.
std::vector<UiDrawItem> CollectUiDrawList();

} // namespace pitlane::engine
