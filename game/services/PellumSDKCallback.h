#pragma once
// The receiver of the publisher SDK's messages: a component on the scene object "(pellumsdk_callback)",
// kept across scene loads. Each message carries one text; this reads it by the message's rules and
// calls the handler the SDK interface holds. A text that does not parse counts as no data; an unknown
// message is dropped with a log line.

#include "engine/core/GameObject.h"
#include "engine/platform/SdkTransport.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace pitlane::services {

struct PellumLoginResult;

class PellumSDKCallback : public engine::Component, public engine::SdkMessageReceiver {
  public:
    const char* TypeName() const override { return "PellumSDKCallback"; }

    static constexpr const char* OBJECT_NAME = "(pellumsdk_callback)";
    // How much of an incoming text a log line shows.
    static constexpr size_t LOGGED_TEXT_LIMIT = 200;

    // Finds or makes the receiver; repeated calls return the same one.
    static PellumSDKCallback* InitCallback();

    void OnSdkMessage(const std::string& method, const std::string& text) override;

    void OnInitSuc(const std::string& text);
    void OnLoginSuc(const std::string& text);
    void OnSwitchLogin(const std::string& text);
    void OnLogout(const std::string& text);
    void OnGetRankInfo(const std::string& text);
    void OnPlayVideoSuc(const std::string& text);
    void OnPaySuc(const std::string& text);
    void OnGetGiftInfo(const std::string& text);
    void OnGetProductInfo(const std::string& text);

    // The login record of a message text; empty when the text is not a JSON object.
    static std::optional<PellumLoginResult> ReadLoginResult(const std::string& text);
    // The first LOGGED_TEXT_LIMIT bytes of a text (cut on a character boundary), marked when cut.
    static std::string LoggedText(std::string_view text);

  private:
    static engine::Ref<PellumSDKCallback> _instance;
    static std::mutex _lock;
    static const bool _resetRegistered;
};

} // namespace pitlane::services
