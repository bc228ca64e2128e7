/*
 * Switches a scroll view's end arrows each frame by comparing the content's position with the
 * sizes stored by Measure, so content resized later needs another Measure call.
 */
#include "game/garage/ScrollArrows.h"

#include "game/core/Util.h"

namespace pitlane::garage {

void ScrollArrows::OnEnable() {
    StartRoutine(MeasureAtEndOfFrame());
}

engine::Routine ScrollArrows::MeasureAtEndOfFrame() {
    co_await engine::Wait::EndOfFrame();
    Measure();
}

void ScrollArrows::Measure() {
    if (engine::RectTransform* c = content.Get()) {
        contentWidth = c->rect().width;
        contentHeight = c->rect().height;
    }
    if (engine::RectTransform* v = viewport.Get()) {
        viewportWidth = v->rect().width;
        viewportHeight = v->rect().height;
    }
    game::Util::LogFormat("Content width: {0}", contentWidth);
}

void ScrollArrows::Show(const engine::Ref<engine::GameObject>& arrow, bool show) {
    // Update asks for both arrows every frame, so SetActive is called just when the state differs.
    if (engine::GameObject* go = arrow.Get(); go && go->activeSelf() != show) go->SetActive(show);
}

void ScrollArrows::Update() {
    engine::RectTransform* c = content.Get();
    if (!c) return;
    if (horizontal) {
        scrollPosition = c->anchoredPosition().x;
        Show(arrowLeft_Up, !(scrollPosition > -padding));
        // With content 1000, viewport 400 and padding 100 the limit is -500: the arrow shows while
        // x is -500 or more and hides beyond.
        Show(arrowRight_Down, !(scrollPosition < -(contentWidth - viewportWidth - padding)));
    } else {
        // Scrolling down raises y, whereas scrolling right lowers x, so the comparisons are
        // reversed.
        scrollPosition = c->anchoredPosition().y;
        Show(arrowLeft_Up, !(scrollPosition < padding));
        Show(arrowRight_Down, !(scrollPosition > contentHeight - viewportHeight - padding));
    }
}

} // namespace pitlane::garage
