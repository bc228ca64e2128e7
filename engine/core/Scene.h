#pragma once
// Scenes by build index, and asynchronous single-scene loads with an activation hold.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace pitlane::engine {

struct Scene {
    int handle = 0;
    int buildIndex = -1;
    std::string name;
    bool IsValid() const { return handle != 0; }
};

// Builds the objects of one scene; everything it creates lands in that scene.
using SceneBuilder = std::function<void(const Scene&)>;

class AsyncOperation {
  public:
    float progress() const { return _progress; }
    bool isDone() const { return _done; }
    // While false, the load stops at 0.9 and the scene does not activate.
    bool allowSceneActivation = true;

  private:
    friend class SceneManager;
    friend class Runtime;
    float _progress = 0;
    bool _done = false;
    int _buildIndex = -1;
    int _framesLoaded = 0;
};

class SceneManager {
  public:
    // Frames that a load takes before it is ready to activate (progress climbs to 0.9 meanwhile).
    static constexpr int LOAD_FRAMES = 6;
    static constexpr int PERSISTENT_HANDLE = -1;

    static void Register(int buildIndex, std::string name, SceneBuilder builder);
    static bool IsRegistered(int buildIndex);
    // Starts replacing the current scene with the scene of this build index.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadScene(int buildIndex) { return LoadSceneAsync(buildIndex); }
    // The same for the scene registered under this name (the lowest build index of that name); null,
    // with an error line, when no scene has it.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view sceneName);
    static Scene GetActiveScene();
    static int sceneCountInBuildSettings();
};

} // namespace pitlane::engine
