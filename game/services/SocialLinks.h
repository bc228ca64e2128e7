#pragma once
// Small components that leave the game or talk to the device: the social pages with a thank-you on
// return, a fixed-address button, the support mail with device information, the return reminders
// (cleared at every launch; nothing schedules them yet) and the store-review request hook. They act only
// through the URL opener, the device information and the local-notification services.

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

#include <string>
#include <string_view>

namespace pitlane::services {

// The addresses and the support mail, from assets/social.json (settings of ours).
struct SocialSettings {
    std::string facebookPageBase;
    std::string idFacebook;
    std::string urlTwitter, urlYoutube, urlDiscord, urlReddit, urlInstagram;
    std::string supportMail;
    std::string mailSubject;
    std::string mailBody;

    // Reads the file; a missing or bad file gives empty addresses (nothing opens) and a log line.
    static SocialSettings Load();
};

class SocialPrize : public engine::Component {
  public:
    const char* TypeName() const override { return "SocialPrize"; }
    static SocialPrize* Instance();

    // Scene data.
    std::string facebookPageBase;
    std::string idFacebook;
    std::string urlTwitter, urlYoutube, urlDiscord, urlReddit, urlInstagram;
    engine::Ref<engine::GameObject> instaWindow;
    engine::Ref<engine::GameObject> youtubeWindow;

    bool gotPressed = false;
    int socialThingyId = 0; // 0 none, 1 the photo network, 2 the video channel
    bool leftApp = false;

    void Use(const SocialSettings& settings);

    void OpenInstagramForPrize();
    void OpenYoutubeForPrize();
    void OpenFacebook();
    void OpenTwitter() { Open(urlTwitter); }
    void OpenYoutube() { Open(urlYoutube); }
    void OpenDiscord() { Open(urlDiscord); }
    void OpenReddit() { Open(urlReddit); }
    void OpenInstagram() { Open(urlInstagram); }

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

  private:
    static void Open(const std::string& url);
    void Returned();
    engine::Routine OpenFacebookSoon();
};

class UrlButton : public engine::Component {
  public:
    const char* TypeName() const override { return "UrlButton"; }
    std::string url;
    void OnPressed();
};

class Emailer : public engine::Component {
  public:
    const char* TypeName() const override { return "Emailer"; }
    static Emailer* Instance();

    // Scene data.
    std::string supportAddress;
    std::string subject;
    std::string body;

    // The URL escaping of the mail form: UTF-8 bytes percent-encoded, blanks as "%20".
    static std::string Escape(std::string_view text);
    // "mailto:" + address + "?subject=" + S + "&body=" + B, the body ending with the device lines.
    std::string MailUrl() const;
    void SendEmail();

    void Awake() override;
};

class Notifications : public engine::Component {
  public:
    const char* TypeName() const override { return "Notifications"; }
    static constexpr const char* emojis = "";

    bool needToSetupReturnNotifications = true;

    static void CancelAllNotifications();
    static void SetLocalNotification(const std::string& text, int minutes, bool withBadge);
    // The reminder schedule, from the earning track's offline forecast. Nothing calls it yet.
    static void SetUpReturnNotifications();
    static void RegisterForNotifications() {}
    static void ResetAppBadgeIcon() {}

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
};

class NativeReviewRequest {
  public:
    static void RequestReview() {}
};

} // namespace pitlane::services
