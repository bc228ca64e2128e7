/*
 * Walks the widget trees under canvases to find what to draw, back to front, and which graphics
 * lie under a screen point. One depth-first walk serves both, carrying the world transform,
 * canvas-group state and masks down the tree, so hits and drawing share one order. A registry,
 * filled in OnEnable and pruned in OnDisable, supplies the canvases for the draw list. Each canvas
 * that sorts on its own gets a separate walk, and the walk above it stops there.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

namespace {

using Quad = std::array<Vector3, 4>;

// An affine transform (linear part as three columns plus a translation): composing and applying
// it by hand keeps a walk over hundreds of widgets cheap.
struct Affine {
    Vector3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1}, t{0, 0, 0};

    static Affine FromMatrix(const glm::mat4& m) {
        return {Vector3(m[0]), Vector3(m[1]), Vector3(m[2]), Vector3(m[3])};
    }
    // translate * rotate * scale of a transform's local pose.
    static Affine Local(const Transform* tr) {
        glm::mat3 r = glm::mat3_cast(tr->localRotation());
        Vector3 s = tr->localScale();
        return {r[0] * s.x, r[1] * s.y, r[2] * s.z, tr->localPosition()};
    }
    Vector3 Linear(const Vector3& v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
    Vector3 PointXY(float x, float y) const { return c0 * x + c1 * y + t; }
    Affine operator*(const Affine& local) const {
        // The right-hand side acts first: a parent with scale 2 at x = 10 and a child at x = 5 put
        // the child's origin at 5 * 2 + 10 = 20.
        return {Linear(local.c0), Linear(local.c1), Linear(local.c2), Linear(local.t) + t};
    }
};

Quad WorldQuad(const Rect& r, const Affine& world) {
    // Goes round the rectangle from (xMin, yMin), so neighbouring entries share an edge.
    return {world.PointXY(r.xMin(), r.yMin()), world.PointXY(r.xMin(), r.yMax()),
            world.PointXY(r.xMax(), r.yMax()), world.PointXY(r.xMax(), r.yMin())};
}

template <class T> bool HasEnabled(const GameObject* go) {
    for (const auto& c : go->components())
        if (dynamic_cast<const T*>(c.get()) && c->IsAlive() && c->enabled()) return true;
    return false;
}

} // namespace

// Visits the graphics of one sorting canvas in draw order with their corners, the canvas-group
// state and the clipping masks above them, bringing each widget's layout in line on the way.
struct detail::UiLayoutAccess {
    // Holds references into the walk's own frames and its changing mask stack, so it is valid only
    // during the callback; copy what must outlive it.
    struct Visit {
        Graphic* graphic;
        const Rect& rect;
        const Affine& world;
        const CanvasGroup::State& groups;
        const std::vector<Quad>& masks;
        Quad Corners() const { return WorldQuad(rect, world); }
    };

    template <class F> static void Run(const Canvas* canvas, F&& visit) {
        GameObject* go = canvas->gameObject();
        Transform* parent = go->transform()->parent();
        if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) rt->SyncChain();
        Affine parentWorld = parent ? Affine::FromMatrix(parent->localToWorldMatrix()) : Affine{};
        // The walk starts at the canvas, so the group state of its ancestors has to be resolved
        // beforehand. The mask stack starts empty: masks above a nested sorting canvas do not clip
        // it.
        CanvasGroup::State groups =
            parent ? CanvasGroup::Resolve(parent->gameObject()) : CanvasGroup::State{};
        auto* parentRect = dynamic_cast<RectTransform*>(parent);
        std::vector<Quad> masks;
        Walk(go, parentWorld, parentRect ? parentRect->rect() : Rect{}, groups, masks, true, visit);
    }

  private:
    // groups is passed by value, so a change stays within its branch, while masks is one shared
    // stack whose pushes must be undone before the siblings are walked. isStart lets a canvas that
    // overrides sorting begin its own walk instead of being stopped as nested.
    template <class F>
    static void Walk(GameObject* go, const Affine& parentWorld, const Rect& parentRect,
                     CanvasGroup::State groups, std::vector<Quad>& masks, bool isStart, F& visit) {
        if (!go->IsAlive() || go->pendingDestroy() || !go->activeSelf()) return;
        Transform* t = go->transform();
        auto* rt = dynamic_cast<RectTransform*>(t);
        if (!rt) {
            // A plain transform inside a UI tree has no rectangle of its own; its children still count.
            if (!isStart && StopsWalk(go->GetComponent<Canvas>())) return;
            CanvasGroup::ApplyGroupsOf(go, groups);
            Affine world = parentWorld * Affine::Local(t);
            for (Transform* child : t->children())
                Walk(child->gameObject(), world, Rect{}, groups, masks, false, visit);
            return;
        }
        const UiParts& parts = rt->Parts();
        if (!isStart && StopsWalk(parts.canvas)) return;
        // Has to run before Affine::Local reads the pose below, so that world is built from the
        // layout for the present parentRect.
        rt->SyncTo(rt->ReferencePointIn(parentRect));
        Rect rect = rt->RectIn(parentRect);
        Affine world = parentWorld * Affine::Local(t);
        for (CanvasGroup* g : parts.groups)
            CanvasGroup::Apply(*g, groups);
        bool masked = parts.mask && parts.mask->IsAlive() && parts.mask->enabled();
        // Pushed before the graphics are visited, so a mask clips those on its own object as well
        // as its children.
        if (masked) masks.push_back(WorldQuad(rect, world));
        // Graphics come before children, so a child is drawn over its parent and a later sibling
        // over an earlier one.
        for (Graphic* g : parts.graphics)
            if (g->IsAlive() && g->enabled()) visit(Visit{g, rect, world, groups, masks});
        for (Transform* child : t->children())
            Walk(child->gameObject(), world, rect, groups, masks, false, visit);
        if (masked) masks.pop_back();
    }

    // A disabled canvas hides its branch; one that sorts on its own is walked by itself.
    static bool StopsWalk(const Canvas* nested) {
        return nested && nested->IsAlive() && (!nested->enabled() || nested->overrideSorting());
    }
};

namespace {
using CanvasWalk = detail::UiLayoutAccess;

// Enabled canvases, so that a raycast need not search the whole scene for them.
std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> registry;
    return registry;
}
uint64_t g_nextCanvasIndex = 0;

} // namespace

// ---- Canvas ----

Canvas::Canvas() : _creationIndex(g_nextCanvasIndex++) {}

Canvas* Canvas::Create(std::string name, int sortingOrder, RenderMode mode) {
    GameObject* go = GameObject::CreateWith<RectTransform>(std::move(name));
    auto* canvas = go->AddComponent<Canvas>();
    canvas->_sortingOrder = sortingOrder;
    canvas->_renderMode = mode;
    canvas->DriveRootRect();
    go->AddComponent<GraphicRaycaster>();
    return canvas;
}

void Canvas::Describe(nlohmann::ordered_json& out) const {
    out["sortingOrder"] = _sortingOrder;
    out["renderMode"] = _renderMode == RenderMode::SCREEN_SPACE_OVERLAY ? "overlay" : "camera";
}

void Canvas::Awake() {
    DriveRootRect();
}
void Canvas::OnEnable() {
    DriveRootRect();
    auto& registry = Registry();
    std::erase_if(registry, [](const Ref<Canvas>& c) { return !c; });
    // A second entry would put the canvas's graphics in the draw list twice.
    if (std::find(registry.begin(), registry.end(), this) == registry.end()) registry.emplace_back(this);
}
void Canvas::OnDisable() {
    std::erase_if(Registry(), [this](const Ref<Canvas>& c) { return !c || c == this; });
}
void Canvas::Start() {
    if (!EventSystem::current()) EventSystem::Ensure();
}

RectTransform* Canvas::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

// Disabled ancestors do not count, so a canvas whose parent canvases are all disabled is a root. A
// missing transform also gives true.
bool Canvas::isRootCanvas() const {
    for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
        if (HasEnabled<Canvas>(t->gameObject())) return false;
    return true;
}

// Keeps climbing after a match, so the outermost enabled canvas wins: with C inside B inside A, C
// yields A, or itself when A and B are disabled.
Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* cv = dynamic_cast<const Canvas*>(c.get()); cv && cv->IsAlive() && cv->enabled())
                root = cv;
    return const_cast<Canvas*>(root);
}

bool Canvas::isSortingCanvas() const {
    return _overrideSorting || isRootCanvas();
}

// Unlike rootCanvas, stops at the nearest match: with a root A, an overriding B inside it and a
// plain C inside B, C yields B.
Canvas* Canvas::sortingCanvas() const {
    if (isSortingCanvas()) return const_cast<Canvas*>(this);
    // transform() is non-null here, because without one isRootCanvas() is true and the function
    // has already returned.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* cv = dynamic_cast<Canvas*>(c.get());
                cv && cv->IsAlive() && cv->enabled() && cv->isSortingCanvas())
                return cv;
    return const_cast<Canvas*>(this);
}

void Canvas::DriveRootRect() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;
    if (dynamic_cast<RectTransform*>(rt->parent())) return; // a canvas inside a layout is laid out by it
    Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    rt->SetAnchors(Vector2(0, 0), Vector2(0, 0));
    rt->SetPivot(Vector2(0.5f, 0.5f));
    // With both anchors on one point the size delta is the size itself. On a 1920 x 1080 screen
    // the centred pivot goes to (960, 540), so the rectangle spans 0 to 1920 and 0 to 1080 and
    // world units match pixels.
    rt->SetSizeDelta(screen);
    rt->SetRotation(IdentityQuaternion());
    rt->SetLocalScale(Vector3(1, 1, 1));
    rt->SetPosition(Vector3(screen.x / 2, screen.y / 2, 0));
}

std::vector<RaycastResult> Canvas::Raycast(const Vector2& screenPoint) const {
    std::vector<RaycastResult> hits;
    if (!IsAlive() || !isActiveAndEnabled()) return hits;
    Canvas* sorting = sortingCanvas();
    int depth = 0;
    CanvasWalk::Run(this, [&](const CanvasWalk::Visit& v) {
        // Counted before the filters, so depth is the place in draw order, not among the hits. Of
        // three graphics under the point whose second is no raycast target, the result holds
        // depths 2 and 0, topmost first after the reverse.
        int myDepth = depth++;
        if (!v.graphic->raycastTarget() || !v.groups.blocksRaycasts) return;
        if (!detail::QuadContains(v.Corners().data(), screenPoint)) return;
        for (const Quad& m : v.masks)
            if (!detail::QuadContains(m.data(), screenPoint)) return;
        if (!v.graphic->IsRaycastLocationValid(screenPoint)) return;
        RaycastResult r;
        r.gameObject = v.graphic->gameObject();
        r.graphic = v.graphic;
        r.canvas = sorting;
        r.sortingOrder = sorting->sortingOrder();
        r.depth = myDepth;
        r.screenPosition = screenPoint;
        hits.push_back(std::move(r));
    });
    std::reverse(hits.begin(), hits.end());
    return hits;
}

std::vector<Canvas*> Canvas::SortingCanvasesInDrawOrder() {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& ref : Registry()) {
        Canvas* c = ref.Get();
        if (!c || !c->isActiveAndEnabled() || c->gameObject()->pendingDestroy() || !c->isSortingCanvas())
            continue;
        // A disabled canvas above hides this one too.
        bool hidden = false;
        // Needed because isRootCanvas skips disabled parents: a canvas below one counts as a root
        // and would otherwise be listed.
        for (Transform* t = c->transform()->parent(); t && !hidden; t = t->parent())
            for (const auto& comp : t->gameObject()->components())
                if (dynamic_cast<Canvas*>(comp.get()) && comp->IsAlive() && !comp->enabled()) hidden = true;
        if (!hidden) out.push_back(c);
    }
    // Among equals the canvas created later lies on top.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        // The mode outranks the sorting order: a camera canvas with order 100 still lies below an
        // overlay canvas with order 0.
        int la = a->renderMode() == RenderMode::SCREEN_SPACE_OVERLAY ? 1 : 0;
        int lb = b->renderMode() == RenderMode::SCREEN_SPACE_OVERLAY ? 1 : 0;
        if (la != lb) return la < lb;
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        // Creation indices are unique, so no two canvases tie and the order stays the same from
        // call to call.
        return a->_creationIndex < b->_creationIndex;
    });
    return out;
}

// ---- GraphicRaycaster ----

std::vector<RaycastResult> GraphicRaycaster::Raycast(const Vector2& screenPoint) const {
    Canvas* canvas = GetComponent<Canvas>();
    return canvas ? canvas->Raycast(screenPoint) : std::vector<RaycastResult>{};
}

// ---- draw list ----

std::vector<UiDrawItem> CollectUiDrawList() {
    std::vector<UiDrawItem> items;
    for (Canvas* canvas : Canvas::SortingCanvasesInDrawOrder()) {
        CanvasWalk::Run(canvas, [&](const CanvasWalk::Visit& v) {
            UiDrawItem item;
            item.graphic = v.graphic;
            item.canvas = canvas;
            item.corners = v.Corners();
            item.alpha = v.groups.alpha;
            // Reduces each mask to its axis-aligned bounds and intersects them; clip stays unset
            // when there are no masks.
            for (const Quad& m : v.masks) {
                Vector2 lo(m[0].x, m[0].y), hi = lo;
                for (const auto& p : m) {
                    lo = glm::min(lo, Vector2(p.x, p.y));
                    hi = glm::max(hi, Vector2(p.x, p.y));
                }
                if (item.clip) {
                    lo = glm::max(lo, item.clip->min());
                    // Keeps hi from falling below lo when masks do not overlap: x ranges 0 to 100
                    // and 150 to 200 give lo = 150 and hi = max(150, 100) = 150, an empty clip
                    // instead of an inverted one.
                    hi = glm::max(lo, glm::min(hi, item.clip->max()));
                }
                item.clip = Rect::MinMax(lo, hi);
            }
            items.push_back(std::move(item));
        });
    }
    return items;
}

} // namespace pitlane::engine
