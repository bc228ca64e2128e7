#include "game/scenes/GameScenes.h"

#include "engine/core/Runtime.h"
#include "engine/store/PrefsStore.h"

namespace pitlane::game {

using namespace pitlane::engine;

namespace {
// Start-up placeholder until the game's own start-up scene lands: counts frames and records the
// application events in the store, so runs and dumps have something to show.
class BootProbe : public Component {
public:
    const char* TypeName() const override { return "BootProbe"; }
    void Update() override { ++_frames; }
    void OnApplicationPause(bool paused) override { Record(paused ? "probePauses" : "probeResumes"); }
    void OnApplicationFocus(bool focused) override { Record(focused ? "probeFocus" : "probeUnfocus"); }
    void OnApplicationQuit() override {
        Record("probeQuits");
        if (auto* store = Runtime::Current().GetService<PrefsStore>()) {
            store->SetInt("probeFrames", _frames);
            store->Commit();
        }
    }

private:
    void Record(const char* key) {
        if (auto* store = Runtime::Current().GetService<PrefsStore>()) store->SetInt(key, store->GetInt(key) + 1);
    }
    int _frames = 0;
};
} // namespace

void RegisterGameScenes() {
    SceneManager::Register(0, "Startup", [](const Scene&) { GameObject::Create("BootProbe")->AddComponent<BootProbe>(); });
}

} // namespace pitlane::game
