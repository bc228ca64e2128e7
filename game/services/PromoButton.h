#pragma once
// A button that advertises another game. From the second session on, and while "noAds" is not set, it
// fetches an icon and a link with two GET requests, puts the icon on its 3D object and shows itself
// until the player follows the link; a new link makes it show again. Any failure removes it quietly.

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/platform/Http.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::services {

class PromoButton : public engine::Component {
  public:
    static constexpr double REQUEST_TIMEOUT_SECONDS = 5;
    static constexpr float GIVE_UP_SECONDS = 2;
    static constexpr size_t MAX_LINK_BYTES = 2048;
    static constexpr const char* DEFAULT_TEXTURE_PATH = "/crossPromo/icon_GAMENAME.png";
    static constexpr const char* DEFAULT_DESTINATION_PATH_AND = "/crossPromo/url_GAMENAME_and.txt";
    static constexpr const char* DEFAULT_DESTINATION_PATH_IOS = "/crossPromo/url_GAMENAME_ios.txt";

    const char* TypeName() const override { return "PromoButton"; }

    // Scene data. The addresses default to the promotion server's paths; with no server set (a fresh
    // install has none) they stay empty and the promotion removes itself.
    engine::Ref<engine::GameObject> objectToTexture;
    std::string textureQueryUrl;
    std::string destinationQueryUrl_and;
    std::string destinationQueryUrl_ios; // not used
    engine::Ref<engine::GameObject> widget;

    std::string destinationUrl;
    bool incomplete = false;

    // The three addresses on a promotion server ("https://host"); empty texts when the server is empty.
    void UseServer(std::string_view server);

    void OnClick();
    void OnKill();

    // A link as the server sent it, or nullopt when it must not be opened: trimmed, at most
    // MAX_LINK_BYTES, no control characters, http or https only.
    static std::optional<std::string> ValidLink(std::string_view text);

    // "incomplete", "destinationUrl", "shown".
    void Describe(nlohmann::ordered_json& out) const override;
    void Start() override;

  private:
    engine::Routine Fetch();
    engine::Routine GiveUp();
    void LinkArrived(const std::string& text);
    void Show();
    void Remove();
    void SetRenderersEnabled(bool enabled);
    static void SendEvent(const std::string& name);

    bool _shown = false;
};

} // namespace pitlane::services
