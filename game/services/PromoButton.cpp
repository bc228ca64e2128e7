/*
 * Runs the promotion from its start conditions to its removal. Start hides the renderers and
 * launches two routines that share the incomplete flag: Fetch loads the icon and then the link,
 * while GiveUp limits the wait for the icon. LinkArrived compares the link with the one in the
 * prefs store and either shows or removes the button. The stored link and pressed mark carry that
 * decision from one session to the next.
 */
#include "game/services/PromoButton.h"

#include "engine/anim/OneClipPlayer.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Analytics.h"
#include "game/services/AnalyticsManager.h"
#include "engine/platform/Log.h"
#include "engine/platform/PngImage.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"
#include "engine/store/PrefsStore.h"
#include "game/core/GameController.h"
#include "game/core/StoredKeys.h"

namespace pitlane::services {

namespace {

// The result may be null, so callers test it before use.
engine::PrefsStore* Store() {
    return engine::Runtime::Current().GetService<engine::PrefsStore>();
}

// A fixed set of ASCII blanks keeps trimming independent of the locale and takes bytes above 127
// as they are, where std::isspace would need a cast to unsigned char.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

void PromoButton::UseServer(std::string_view server) {
    while (!server.empty() && server.back() == '/') server.remove_suffix(1);
    if (server.empty()) {
        textureQueryUrl.clear();
        destinationQueryUrl_and.clear();
        destinationQueryUrl_ios.clear();
        return;
    }
    textureQueryUrl = std::string(server) + DEFAULT_TEXTURE_PATH;
    destinationQueryUrl_and = std::string(server) + DEFAULT_DESTINATION_PATH_AND;
    destinationQueryUrl_ios = std::string(server) + DEFAULT_DESTINATION_PATH_IOS;
}

std::optional<std::string> PromoButton::ValidLink(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // The length is measured after trimming, so a link of 2048 bytes followed by a newline passes
    // and one of 2049 bytes does not.
    if (text.empty() || text.size() > MAX_LINK_BYTES) return std::nullopt;
    if (!engine::IsHttpUrl(text)) return std::nullopt;
    return std::string(text);
}

void PromoButton::Start() {
    engine::PrefsStore* store = Store();
    if (store) {
        // Defaults are written only for missing keys, so a link and a press saved by an earlier
        // session survive.
        if (!store->HasKey(std::string(game::keys::PROMO_LINK.name))) store->SetString(game::keys::PROMO_LINK, "");
        if (!store->HasKey(std::string(game::keys::PROMO_PRESSED.name))) store->SetInt(game::keys::PROMO_PRESSED, 0);
    }
    const bool noAds = store && store->GetInt(game::keys::NO_ADS, 0) == 1;
    // A session count of 1 ends here and 2 goes on. Without a store noAds is false, so the fetch
    // still starts.
    if (!objectToTexture || game::GameController::numSessions < 2 || noAds || textureQueryUrl.empty()) {
        Remove();
        return;
    }
    engine::DontDestroyOnLoad(gameObject());
    SetRenderersEnabled(false);
    // Set before the routines start, because GiveUp acts on it and Fetch clears it.
    incomplete = true;
    StartRoutine(Fetch());
    StartRoutine(GiveUp());
}

engine::Routine PromoButton::Fetch() {
    auto* http = engine::Runtime::Current().GetService<engine::HttpClient>();
    if (!http) {
        Remove();
        co_return;
    }
    engine::HttpRequestHandle icon = http->Get(textureQueryUrl, REQUEST_TIMEOUT_SECONDS);
    // Plain pointers in the wait's predicate: the handle itself stays in this frame.
    engine::HttpRequest* iconRequest = icon.get();
    co_await engine::Wait::Until([iconRequest] { return iconRequest->IsDone(); });
    if (!icon->Succeeded()) {
        // Remove stops all routines, this one included, so the routine returns at once and uses
        // nothing afterwards.
        Remove();
        co_return;
    }
    const auto& body = icon->Body();
    auto picture = engine::PngImage::Decode(
        std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    // A response that is no picture does nothing: the give-up removes the promotion.
    if (!picture) co_return;
    if (engine::GameObject* target = objectToTexture.Get())
        if (auto* renderer = target->GetComponent<engine::Renderer>())
            renderer->material().mainTexture = std::make_shared<const engine::RgbaImage>(std::move(*picture));
    // From here GiveUp no longer removes the button; the link request is bounded by its own
    // 5-second timeout.
    incomplete = false;

    engine::HttpRequestHandle link = http->Get(destinationQueryUrl_and, REQUEST_TIMEOUT_SECONDS);
    engine::HttpRequest* linkRequest = link.get();
    co_await engine::Wait::Until([linkRequest] { return linkRequest->IsDone(); });
    if (!link->Succeeded()) {
        Remove();
        co_return;
    }
    LinkArrived(link->Text());
}

engine::Routine PromoButton::GiveUp() {
    // Shorter than the 5-second request timeout, so an icon that needs 3 seconds is given up
    // although its request could still succeed.
    co_await engine::Wait::Seconds(GIVE_UP_SECONDS);
    if (incomplete) Remove();
}

void PromoButton::LinkArrived(const std::string& text) {
    if (text.empty()) return;
    std::optional<std::string> link = ValidLink(text);
    if (!link) {
        // Never opened: the promotion stays hidden, as for an empty link.
        engine::LogSink::Warning("Cross-promotion link refused: not an http(s) address of printable characters");
        return;
    }
    destinationUrl = *link;
    engine::PrefsStore* store = Store();
    if (!store) return;
    // If "A" is stored as pressed and "B" arrives, "B" is saved, the mark returns to 0 and the
    // button shows. In later sessions "B" shows again until it is clicked, after which it leads to
    // removal.
    if (destinationUrl != store->GetString(game::keys::PROMO_LINK, "")) {
        store->SetString(game::keys::PROMO_LINK, destinationUrl);
        store->SetInt(game::keys::PROMO_PRESSED, 0);
        Show();
    } else if (store->GetInt(game::keys::PROMO_PRESSED, 0) == 1) {
        Remove();
    } else {
        Show();
    }
}

void PromoButton::Show() {
    SetRenderersEnabled(true);
    if (engine::GameObject* w = widget.Get()) w->SetActive(true);
    if (auto* player = GetComponent<engine::OneClipPlayer>()) player->Play();
    _shown = true;
    SendEvent("CrossPromo_Shown");
}

// The pressed mark is stored before removal, so a later session that receives the same link
// removes the button instead of showing it.
void PromoButton::OnClick() {
    if (destinationUrl.empty()) return;
    if (auto* opener = engine::Runtime::Current().GetService<engine::UrlOpener>()) opener->Open(destinationUrl);
    if (engine::PrefsStore* store = Store()) store->SetInt(game::keys::PROMO_PRESSED, 1);
    SendEvent("CrossPromo_Clicked");
    Remove();
}

// Leaves the pressed mark alone, so a dismissed promotion can show again next session with the
// same link.
void PromoButton::OnKill() {
    SendEvent("CrossPromo_Dismissed");
    Remove();
}

void PromoButton::Remove() {
    incomplete = false;
    StopAllRoutines();
    engine::Destroy(gameObject());
}

void PromoButton::SetRenderersEnabled(bool enabled) {
    for (auto* renderer : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) renderer->SetEnabled(enabled);
}

void PromoButton::SendEvent(const std::string& name) {
    AnalyticsManager::CustomEvent(name);
}

void PromoButton::Describe(nlohmann::ordered_json& out) const {
    out["incomplete"] = incomplete;
    out["destinationUrl"] = destinationUrl;
    out["shown"] = _shown;
}

} // namespace pitlane::services
