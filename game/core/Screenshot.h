#pragma once
// The developer screen capture key.

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"

#include <string>

namespace pitlane::game {

// Developer screen capture: when the capture key goes down, saves "Screen_<0..999998>.png" into the
// data folder (the working folder when the host set none) through the screen-capture service.
class Screenshot : public engine::Component {
  public:
    // The engine's keyboard has no letter keys; the capture key is the developer key F12.
    static constexpr engine::KeyCode CAPTURE_KEY = engine::KeyCode::F12;
    static constexpr int FILE_NUMBER_LIMIT = 999999;

    const char* TypeName() const override { return "Screenshot"; }

    // The file name of a capture with this number.
    static std::string FileName(int number);

    void Update() override;
};

} // namespace pitlane::game
