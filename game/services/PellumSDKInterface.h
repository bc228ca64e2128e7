/*
 * Game code gets the instance, assigns the handler fields it needs and calls operations through
 * the abstract class. Commands return before any answer is known; results arrive later through the
 * callback receiver, which Init has to create first. Flag and support queries answer directly
 * instead. Records pass through ToWireJson and travel as one text argument, while simple values go
 * as positional arguments. Handlers and price points are state of the instance, so they last only
 * as long as it does.
 */
#pragma once
// The publisher SDK as the game sees it: one interface with a lazily made single instance, the handlers
// the SDK's answers reach, the price points of the last product message, and the wire records. Every
// operation is one call of an activity method by name (SDKInterfaceAndroid, over the platform's SDK
// transport); a call the phone side refuses is caught and logged, a bool query then answers false.

#include "engine/platform/SdkTransport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::services {

// FAILURE is 0, so a value-initialised status reads as a failure.
enum class CallBackStatus { FAILURE = 0, SUCCEED = 1 };

// Texts may be missing (sent as null).
using SdkText = std::optional<std::string>;

// The declaration order here has no effect on the message; ToWireJson assigns the members one by
// one, so a new field is sent only once it is added there too. Numbers left at 0 are sent as 0,
// not as null.
struct PellumPayParams {
    SdkText productId, productName, productDesc;
    int price = 0, buyNum = 0, coinNum = 0;
    SdkText serverId, serverName, roleId, roleName;
    int roleLevel = 0;
    SdkText payNotifyUrl, vip, extension;
};

// The default dataType of 0 matches none of the TYPE_ constants, so the caller has to choose one.
// With TYPE_LEVEL_UP the message carries "dataType":4.
struct PellumExtraGameData {
    static constexpr int TYPE_SELECT_SERVER = 1;
    static constexpr int TYPE_CREATE_ROLE = 2;
    static constexpr int TYPE_ENTER_GAME = 3;
    static constexpr int TYPE_LEVEL_UP = 4;
    static constexpr int TYPE_EXIT_GAME = 5;
    int dataType = 0;
    SdkText roleID, roleName, roleLevel;
    int serverID = 0;
    SdkText serverName;
    int moneyNum = 0;
    SdkText roleCreateTime, roleLevelUpTime;
};

// Both flags start false and the texts absent, so a record nobody filled in reads as an
// unsuccessful login.
struct PellumLoginResult {
    bool isSuc = false, isSwitchAccount = false;
    SdkText userID, sdkUserID, username, sdkUsername, token;
};

// A share with only title set to "Hi" sends that title, dialogMode false and null for the other
// five texts of the message.
struct ShareParams {
    SdkText title, titleUrl, sourceName, sourceUrl, content, url, imgUrl;
    bool dialogMode = false;
    int notifyIcon = 0;
    SdkText notifyIconText, comment;
};

// One price point, with BillingPoint as the search key. In aggregate initialisation the order
// matters: {5, 10, 6} means Quantity 5, BillingPoint 10 and Price 6.
struct PointConfiglist {
    int Quantity = 0, BillingPoint = 0, Price = 0;
};

// The JSON texts of the records, members in wire order.
std::string ToWireJson(const PellumExtraGameData& data);
std::string ToWireJson(const PellumPayParams& data);
std::string ToWireJson(const ShareParams& data);

// Operations are pure virtual, while the handlers, the price lookups and the instance live here,
// so code using the SDK depends on this class and not on the transport.
class PellumSDKInterface {
  public:
    using LoginSucHandler = std::function<void(const PellumLoginResult&)>;
    using LogoutHandler = std::function<void()>;
    using VideoHandler = std::function<void(CallBackStatus)>;
    using RankInfo = std::function<void(const std::string&)>;
    using PayHandler = std::function<void(CallBackStatus, int productId)>;
    using GetGiftInfo =
        std::function<void(int propNumber, const std::string& msg, const std::string& propType)>;
    using PriceData = std::function<void()>;

    // Must stay virtual: the holder owns the implementation through a pointer to this base and
    // deletes it that way.
    virtual ~PellumSDKInterface() = default;

    // The single instance, made on first use over the runtime's SDK transport. Null (logged) while there
    // is no transport; the next use tries again.
    static PellumSDKInterface* Instance();

    // Absent until the first product-info message.
    std::optional<std::vector<PointConfiglist>> PointConfig;
    // Each handler is a single slot, so assigning one replaces the previous listener. They start
    // empty, and calling an empty std::function throws std::bad_function_call, so test a slot
    // before invoking it. After a process reset they must be assigned again on the new instance.
    LoginSucHandler OnLoginSuc;
    LogoutHandler OnLogout;
    VideoHandler OnVideoCallBack;
    RankInfo OnGetRankInfo;
    // The product id arrives as an int here, although PellumPayParams sends productId as a text.
    PayHandler OnPayCallBack;
    GetGiftInfo OnGetGiftInfo;
    // Carries no arguments; a listener reads the points from PointConfig or through GetPriceData
    // and GetQuantityData.
    PriceData OnPriceData;

    // Makes (or finds) the callback receiver.
    virtual void Init();
    // Returns nothing about the outcome; the login record is delivered to OnLoginSuc.
    virtual void Login() = 0;
    virtual void ShowBanner() = 0;
    virtual void ShowInters() = 0;
    virtual void ShowSplash() = 0;
    virtual void ShowVideo() = 0;
    virtual void HideBanner() = 0;
    virtual bool GetIntersFlag() = 0;
    virtual bool GetSplashFlag() = 0;
    virtual bool GetVideoFlag() = 0;
    virtual bool GetRateFlag() = 0;
    virtual bool Logout() = 0;
    virtual bool ShowAccountCenter() = 0;
    virtual void SubmitGameData(const PellumExtraGameData& data) = 0;
    virtual bool SDKExit() = 0;
    virtual void Pay(const PellumPayParams& data) = 0;
    virtual bool IsSupportExit() = 0;
    virtual bool IsSupportAccountCenter() = 0;
    virtual bool IsSupportLogout() = 0;
    virtual void Evaluation() = 0;
    virtual void NativeLog(const std::string& str) = 0;
    virtual void Share(const ShareParams& shareParams) = 0;
    virtual void StartLevel(const std::string& num) = 0;
    virtual void FinishLevel(const std::string& num) = 0;
    virtual bool GetElectFlag() = 0;
    virtual void ShowElect(const std::string& partName) = 0;
    virtual void GetDownloadUrl(const std::string& partID) = 0;
    virtual void PushMsg(const std::string& ticker, const std::string& title, const std::string& content) = 0;
    virtual void SetPropDeliveredComplete(const std::string& orderID) = 0;
    virtual void FailLevel(const std::string& num) = 0;
    virtual void UserUseBoosterInfo(const std::string& item, int num, double price) = 0;
    virtual void UserBuyBoosterInfo(const std::string& item, int num, double price) = 0;
    virtual void UserCustomEvent(const std::string& eventName) = 0;
    virtual void ExchangeGift(const std::string& code) = 0;
    virtual void UploadUserInfo(const std::string& level, const std::string& buff,
                                const std::string& coin) = 0;
    virtual void ShakePhone(int tm) = 0;
    virtual void UploadRankInfo(const std::string& name, const std::string& type, int level) = 0;
    virtual void GetRankInfos() = 0;

    // The Price (or Quantity) of the first price point of this billing point; the default without one.
    int GetPriceData(int x, int defaultPrice) const;
    // The default is the caller's own, so a value that cannot occur as a quantity, such as -1,
    // lets the caller recognise a missing point.
    int GetQuantityData(int x, int defaultPrice) const;

  private:
    // Exists for its initialiser, which registers the process reset during static initialisation.
    static const bool _resetRegistered;
};

// The one implementation: each operation calls one activity method through the transport.
class SDKInterfaceAndroid final : public PellumSDKInterface {
  public:
    // Only a reference is stored, so the transport must outlive this object.
    explicit SDKInterfaceAndroid(engine::SdkTransport& jo) : _jo(jo) {}

    void Login() override { Call("login"); }
    void ShowBanner() override { Call("showBanner"); }
    void ShowInters() override { Call("showInters"); }
    void ShowSplash() override { Call("showSplash"); }
    void ShowVideo() override { Call("showVideo"); }
    void HideBanner() override { Call("hideBanner"); }
    // The method name is a plain string the compiler cannot check. Renaming a C++ method must
    // leave its string unchanged, or the call no longer names the same activity method.
    bool GetIntersFlag() override { return Query("getIntersFlag"); }
    bool GetSplashFlag() override { return Query("getSplashFlag"); }
    bool GetVideoFlag() override { return Query("getVideoFlag"); }
    bool GetRateFlag() override { return Query("getRateFlag"); }
    bool Logout() override;
    bool ShowAccountCenter() override;
    void SubmitGameData(const PellumExtraGameData& data) override {
        // The record is serialised before Call is entered, and the activity method receives it as
        // one JSON string.
        Call("submitExtraData", {ToWireJson(data)});
    }
    bool SDKExit() override;
    void Pay(const PellumPayParams& data) override { Call("pay", {ToWireJson(data)}); }
    bool IsSupportExit() override { return Query("isSupportExit"); }
    bool IsSupportAccountCenter() override { return Query("isSupportAccountCenter"); }
    bool IsSupportLogout() override { return Query("isSupportLogout"); }
    // The activity's name differs from the C++ one here, as it does for Share (shareToApp),
    // UploadUserInfo (setUserInfo), SubmitGameData (submitExtraData) and SDKExit (exit).
    void Evaluation() override { Call("OnRate"); }
    void NativeLog(const std::string& str) override { Call("nativeLog", {str}); }
    void Share(const ShareParams& shareParams) override { Call("shareToApp", {ToWireJson(shareParams)}); }
    void StartLevel(const std::string& num) override { Call("startLevel", {num}); }
    void FinishLevel(const std::string& num) override { Call("finishLevel", {num}); }
    bool GetElectFlag() override { return Query("getElectFlag"); }
    void ShowElect(const std::string& partName) override { Call("showElect", {partName}); }
    void GetDownloadUrl(const std::string& partID) override { Call("getDownloadUrl", {partID}); }
    void PushMsg(const std::string& ticker, const std::string& title, const std::string& content) override {
        Call("pushMsg", {ticker, title, content});
    }
    void SetPropDeliveredComplete(const std::string& orderID) override {
        Call("setPropDeliveredComplete", {orderID});
    }
    void FailLevel(const std::string& num) override { Call("failLevel", {num}); }
    void UserUseBoosterInfo(const std::string& item, int num, double price) override {
        // Arguments are positional, so their order is part of the call. The braces fix the count
        // as a 32-bit integer and reject a narrowing source type at compile time; price stays a
        // double.
        Call("userUseBoosterInfo", {item, std::int32_t{num}, price});
    }
    void UserBuyBoosterInfo(const std::string& item, int num, double price) override {
        Call("userBuyBoosterInfo", {item, std::int32_t{num}, price});
    }
    void UserCustomEvent(const std::string& eventName) override { Call("userCustomEvent", {eventName}); }
    void ExchangeGift(const std::string& code) override { Call("exchangeGift", {code}); }
    void UploadUserInfo(const std::string& level, const std::string& buff, const std::string& coin) override {
        Call("setUserInfo", {level, buff, coin});
    }
    void ShakePhone(int tm) override { Call("shakePhone", {std::int32_t{tm}}); }
    void UploadRankInfo(const std::string& name, const std::string& type, int level) override {
        Call("uploadRankInfo", {name, type, std::int32_t{level}});
    }
    void GetRankInfos() override { Call("getRankInfos"); }

  private:
    // A refused call is logged and given up.
    void Call(const std::string& method, const std::vector<engine::SdkArg>& args = {});
    // False stands both for a "no" from the phone and for a failed call, so callers treat a
    // feature they cannot ask about as unavailable; only the log tells the cases apart.
    bool Query(const std::string& method);

    engine::SdkTransport& _jo;
};

} // namespace pitlane::services
