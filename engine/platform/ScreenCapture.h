#pragma once
// Saves what the screen shows to an image file; the desktop writes a PNG of its window. Front ends
// without a screen (the runner) have nothing to capture.

#include <filesystem>
#include <vector>

namespace pitlane::engine {

class ScreenCapture {
  public:
    virtual ~ScreenCapture() = default;
    // True when the file was written.
    virtual bool Capture(const std::filesystem::path& path) = 0;
};

// No screen: every capture fails, with a log line.
class NullScreenCapture final : public ScreenCapture {
  public:
    bool Capture(const std::filesystem::path& path) override;
};

// Keeps the paths asked for and answers with `succeed`; writes nothing.
class RecordingScreenCapture final : public ScreenCapture {
  public:
    bool succeed = true;

    bool Capture(const std::filesystem::path& path) override {
        _paths.push_back(path);
        return succeed;
    }
    const std::vector<std::filesystem::path>& paths() const { return _paths; }
    void Clear() { _paths.clear(); }

  private:
    std::vector<std::filesystem::path> _paths;
};

} // namespace pitlane::engine
