#pragma once
// A drop target of the garage board that lights up while a dragged car hovers over it: the board's
// spaces, the trash can and the track.

namespace pitlane::garage {

class IHighlightableUI {
  public:
    virtual ~IHighlightableUI() = default;
    virtual void Highlight() = 0;
    virtual void Unhighlight() = 0;
};

} // namespace pitlane::garage
