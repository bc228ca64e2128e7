// The publisher SDK bridge: each operation's activity call, the wire JSON of the records, and how the
// incoming messages are read (valid, missing field, wrong type, not JSON, unknown message).

#include "tests/game/services/ServicesFixture.h"
#include "game/services/PellumSDKCallback.h"
#include "game/services/PellumSDKInterface.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using engine::SdkArg;
using services::CallBackStatus;
using services::PellumSDKCallback;
using services::PellumSDKInterface;

class SdkBridgeTest : public ServicesFixture {
  protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        UsePlatform(engine::PlatformMode::PHONE);
        bridge = PellumSDKInterface::Instance();
        ASSERT_NE(bridge, nullptr);
        bridge->Init();
        RunSeconds(0.5); // the SDK's start and the login
        sdk->SetVideosReady(true);
    }
    // The calls an operation made, as "method(arg, arg)".
    std::vector<std::string> CallsDuring(const std::function<void()>& operation) {
        const size_t before = sdk->calls().size();
        operation();
        std::vector<std::string> out;
        for (size_t i = before; i < sdk->calls().size(); ++i) {
            std::string line = sdk->calls()[i].method + "(";
            // The separator goes before every argument but the first, so a call without arguments
            // reads "login()" and one with three reads "userUseBoosterInfo(nitro, 2, 1.5)".
            for (size_t a = 0; a < sdk->calls()[i].args.size(); ++a)
                line += (a ? ", " : "") + engine::SdkArgText(sdk->calls()[i].args[a]);
            out.push_back(line + ")");
        }
        return out;
    }
    void Deliver(const std::string& method, const std::string& text) {
        // A sent message reaches the receiver during a frame, so one is stepped before the caller
        // looks at the effects.
        sdk->Send(method, text);
        Step();
    }
    PellumSDKInterface* bridge = nullptr;
};

TEST_F(SdkBridgeTest, EveryOperationCallsItsActivityMethod) {
    PellumSDKInterface& b = *bridge;
    const std::vector<std::pair<std::function<void()>, std::vector<std::string>>> cases = {
        {[&] { b.Login(); }, {"login()"}},
        {[&] { b.ShowBanner(); }, {"showBanner()"}},
        {[&] { b.HideBanner(); }, {"hideBanner()"}},
        {[&] { b.ShowInters(); }, {"showInters()"}},
        {[&] { b.ShowSplash(); }, {"showSplash()"}},
        {[&] { b.Evaluation(); }, {"OnRate()"}},
        {[&] { b.GetRankInfos(); }, {"getRankInfos()"}},
        {[&] { b.GetIntersFlag(); }, {"getIntersFlag()"}},
        {[&] { b.GetSplashFlag(); }, {"getSplashFlag()"}},
        {[&] { b.GetVideoFlag(); }, {"getVideoFlag()"}},
        {[&] { b.GetRateFlag(); }, {"getRateFlag()"}},
        {[&] { b.GetElectFlag(); }, {"getElectFlag()"}},
        {[&] { b.IsSupportExit(); }, {"isSupportExit()"}},
        {[&] { b.IsSupportAccountCenter(); }, {"isSupportAccountCenter()"}},
        {[&] { b.IsSupportLogout(); }, {"isSupportLogout()"}},
        // Not supported on the desktop: only the support question is asked.
        {[&] { EXPECT_FALSE(b.Logout()); }, {"isSupportLogout()"}},
        {[&] { EXPECT_FALSE(b.ShowAccountCenter()); }, {"isSupportAccountCenter()"}},
        {[&] { EXPECT_TRUE(b.SDKExit()); }, {"exit()"}},
        {[&] { b.NativeLog("hello"); }, {"nativeLog(hello)"}},
        {[&] { b.StartLevel("12"); }, {"startLevel(12)"}},
        {[&] { b.FinishLevel("3"); }, {"finishLevel(3)"}},
        {[&] { b.FailLevel("4"); }, {"failLevel(4)"}},
        {[&] { b.UserCustomEvent("Turntable"); }, {"userCustomEvent(Turntable)"}},
        {[&] { b.ExchangeGift("0"); }, {"exchangeGift(0)"}},
        {[&] { b.GetDownloadUrl("p1"); }, {"getDownloadUrl(p1)"}},
        {[&] { b.ShowElect("click"); }, {"showElect(click)"}},
        {[&] { b.SetPropDeliveredComplete("o-9"); }, {"setPropDeliveredComplete(o-9)"}},
        {[&] { b.ShakePhone(250); }, {"shakePhone(250)"}},
        {[&] { b.UserUseBoosterInfo("nitro", 2, 1.5); }, {"userUseBoosterInfo(nitro, 2, 1.5)"}},
        {[&] { b.UserBuyBoosterInfo("nitro", 3, 0.25); }, {"userBuyBoosterInfo(nitro, 3, 0.25)"}},
        {[&] { b.UploadUserInfo("5", "x2", "900"); }, {"setUserInfo(5, x2, 900)"}},
        {[&] { b.PushMsg("t", "title", "body"); }, {"pushMsg(t, title, body)"}},
        {[&] { b.UploadRankInfo("Ann", "coins", 8); }, {"uploadRankInfo(Ann, coins, 8)"}},
        {[&] { b.ShowVideo(); }, {"showVideo()"}},
    };
    for (const auto& [operation, expected] : cases) {
        // Names the failing row by its first expected call, so no row may have an empty list.
        SCOPED_TRACE(expected.front());
        EXPECT_EQ(CallsDuring(operation), expected);
    }
    // Argument kinds: texts stay texts, ints 32-bit, prices 64-bit floats.
    const auto booster = sdk->CallsOf("userUseBoosterInfo").back().args;
    EXPECT_TRUE(std::holds_alternative<std::string>(booster[0]));
    EXPECT_TRUE(std::holds_alternative<std::int32_t>(booster[1]));
    EXPECT_TRUE(std::holds_alternative<double>(booster[2]));
}

TEST_F(SdkBridgeTest, RecordsTravelAsJsonInWireOrderWithMissingTextsAsNull) {
    // Only a few fields are set in each record, so the expected text shows the rest: unset texts
    // travel as null, not as "" or left out, and unset numbers as 0. The texts are compared whole,
    // which fixes the field order as well.
    services::PellumExtraGameData data;
    data.dataType = services::PellumExtraGameData::TYPE_ENTER_GAME;
    data.roleName = "Ann";
    services::PellumPayParams pay;
    pay.productId = "zelt_qz_gempack2";
    pay.price = 600;
    services::ShareParams share;
    share.title = "Pitlane";
    share.dialogMode = true;
    // This field is set on purpose although it is absent from the expected JSON; left empty, it
    // could not prove that the writer skips it.
    share.imgUrl = "not sent";
    EXPECT_EQ(CallsDuring([&] { bridge->SubmitGameData(data); }),
              std::vector<std::string>{
                  R"(submitExtraData({"dataType":3,"roleID":null,"roleName":"Ann","roleLevel":null,)"
                  R"("serverID":0,"serverName":null,"moneyNum":0,"roleCreateTime":null,)"
                  R"("roleLevelUpTime":null}))"});
    EXPECT_EQ(CallsDuring([&] { bridge->Pay(pay); }),
              std::vector<std::string>{
                  R"(pay({"productId":"zelt_qz_gempack2","productName":null,"productDesc":null,)"
                  R"("price":600,"buyNum":0,"coinNum":0,"serverId":null,"serverName":null,)"
                  R"("roleId":null,"roleName":null,"roleLevel":0,"payNotifyUrl":null,"vip":null,)"
                  R"("extension":null}))"});
    EXPECT_EQ(CallsDuring([&] { bridge->Share(share); }),
              std::vector<std::string>{R"(shareToApp({"title":"Pitlane","content":null,"dialogMode":true,)"
                                       R"("sourceName":null,"sourceUrl":null,"titleUrl":null,"url":null}))"});
}

TEST_F(SdkBridgeTest, ARefusedCallIsLoggedAndAQueryThenAnswersFalse) {
    sdk->FailCalls("getVideoFlag");
    sdk->FailCalls("startLevel");
    engine::LogCapture log;
    EXPECT_FALSE(bridge->GetVideoFlag());
    bridge->StartLevel("3");
    EXPECT_TRUE(log.Contains("SDK call getVideoFlag failed"));
    EXPECT_TRUE(log.Contains("SDK call startLevel failed"));
}

// The video result message: 1 is success, anything else (or nothing readable) a failure.
TEST_F(SdkBridgeTest, TheVideoResultIsReadByItsRules) {
    // heard is the status passed to the handler and logged the number in the native log line. They
    // are separate because a readable 2 is logged as 2 yet counts as a failure, while text,
    // fractions and missing fields are logged as 0.
    struct Case {
        const char* text;
        std::optional<CallBackStatus> heard;
        int logged;
    };
    const Case cases[] = {
        {R"({"videoResult":1})", CallBackStatus::SUCCEED, 1},
        {R"({"videoResult":"1"})", CallBackStatus::SUCCEED, 1},
        {R"({"videoResult":0})", CallBackStatus::FAILURE, 0},
        {R"({"videoResult":2})", CallBackStatus::FAILURE, 2},
        {R"({"videoResult":"yes"})", CallBackStatus::FAILURE, 0},
        {R"({"videoResult":1.5})", CallBackStatus::FAILURE, 0},
        {R"({"other":1})", CallBackStatus::FAILURE, 0},
        {R"([1])", CallBackStatus::FAILURE, 0},
        {"not json at all {", CallBackStatus::FAILURE, 0},
        {"", CallBackStatus::FAILURE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<CallBackStatus> heard;
        // The handler writes into this round's vector, so it is replaced in each round and cleared
        // after the loop, before another message is sent. A leftover handler would write to a
        // vector that no longer exists.
        bridge->OnVideoCallBack = [&](CallBackStatus s) { heard.push_back(s); };
        Deliver("OnPlayVideoSuc", c.text);
        // Exactly one call is expected even for an empty or broken text: whoever waits for the
        // video has to hear about its end.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], *c.heard);
        EXPECT_EQ(sdk->NativeLogs().back(),
                  "OnPlayVideoSuc:The OnPlayVideoSuc video Result = " + std::to_string(c.logged));
    }
    bridge->OnVideoCallBack = nullptr;
    const size_t logs = sdk->NativeLogs().size();
    Deliver("OnPlayVideoSuc", R"({"videoResult":1})");
    EXPECT_EQ(sdk->NativeLogs().size(), logs + 1) << "without a handler only the native log line goes out";
}

TEST_F(SdkBridgeTest, ThePaymentResultIsConfirmedOnlyWithAHandler) {
    // A paid order that no handler took must stay unconfirmed, because the confirmation states
    // that the goods were delivered.
    Deliver("OnPaySuc", R"({"payResult":0,"productId":7,"orderID":"o-1"})");
    EXPECT_TRUE(sdk->CallsOf("setPropDeliveredComplete").empty()) << "no pay handler, no confirmation";

    std::vector<std::pair<CallBackStatus, int>> heard;
    bridge->OnPayCallBack = [&](CallBackStatus s, int id) { heard.emplace_back(s, id); };
    // For payments 0 means success, unlike the video result, where it is 1. The product number may
    // come as text, so "7" is heard as 7.
    Deliver("OnPaySuc", R"({"payResult":0,"productId":"7","orderID":"o-2"})");
    Deliver("OnPaySuc", R"({"payResult":3,"productId":8})");
    // Text that is not JSON still reaches the handler, as a failure with the product number -1. A
    // message without payResult fails too but keeps its number 9, so a missing result is not
    // mistaken for 0.
    Deliver("OnPaySuc", "garbage");
    Deliver("OnPaySuc", R"({"productId":9})");
    EXPECT_EQ(heard, (std::vector<std::pair<CallBackStatus, int>>{{CallBackStatus::SUCCEED, 7},
                                                                  {CallBackStatus::FAILURE, 8},
                                                                  {CallBackStatus::FAILURE, -1},
                                                                  {CallBackStatus::FAILURE, 9}}));
    // Out of five messages one is confirmed, the success that found a handler, and the
    // confirmation carries its order number and not the product number.
    ASSERT_EQ(sdk->CallsOf("setPropDeliveredComplete").size(), 1u);
    EXPECT_EQ(engine::SdkArgText(sdk->CallsOf("setPropDeliveredComplete")[0].args[0]), "o-2");
}

TEST_F(SdkBridgeTest, TheLoginResultIsReadAndItsTokenNeverLogged) {
    std::vector<services::PellumLoginResult> heard;
    bridge->OnLoginSuc = [&](const services::PellumLoginResult& r) { heard.push_back(r); };
    engine::LogCapture log;
    // Flags are read from text in any case and numbers are taken as text, so "TRUE" becomes true
    // and 42 becomes "42".
    Deliver("OnLoginSuc", R"({"isSuc":"TRUE","isSwitchAccount":false,"userID":42,"token":"secret-token-1"})");
    Deliver("OnLoginSuc", R"({"isSuc":"maybe"})");
    Deliver("OnLoginSuc", R"(not json "secret-token-2")");
    // Three messages give two results: unlike a broken payment message, a login text that cannot
    // be parsed does not reach the handler at all.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].isSuc);
    EXPECT_FALSE(heard[0].isSwitchAccount);
    EXPECT_EQ(heard[0].userID, "42");
    EXPECT_EQ(heard[0].token, "secret-token-1");
    // An absent text stays an empty optional, so it can be told from a text that was sent as "".
    EXPECT_FALSE(heard[0].username.has_value());
    EXPECT_FALSE(heard[1].isSuc) << "a flag that does not read as a bool keeps its default";
    EXPECT_TRUE(log.Contains("Callback->OnLoginSuc"));
    EXPECT_TRUE(log.Contains("The data parse error."));
    // The common start of both tokens is searched for, which covers the parsed message and the
    // broken one. The error path therefore must not put the received text into the log, as other
    // messages do.
    EXPECT_FALSE(log.Contains("secret-token"));

    // The stand-in's own answer to "login" (sent at the start) carries a token too.
    EXPECT_FALSE(sdk->CallsOf("login").empty());
}

TEST_F(SdkBridgeTest, TheSmallerMessagesFollowTheirRules) {
    int logouts = 0;
    std::vector<std::string> ranks;
    bridge->OnLogout = [&] { ++logouts; };
    bridge->OnGetRankInfo = [&](const std::string& t) { ranks.push_back(t); };
    engine::LogCapture log;
    Deliver("OnSwitchLogin", "");
    Deliver("OnLogout", "");
    Deliver("OnGetRankInfo", "");
    Deliver("OnGetRankInfo", "raw rank data");
    // Switching the account runs the same handler as a logout, hence 2 calls from two different
    // messages.
    EXPECT_EQ(logouts, 2);
    // The rank text is handed on as it came, without JSON parsing, and an empty one is dropped
    // before the handler.
    EXPECT_EQ(ranks, std::vector<std::string>{"raw rank data"});
    EXPECT_TRUE(log.Contains("OnGetRankInfo  :  raw rank data"));

    std::vector<std::string> gifts;
    bridge->OnGetGiftInfo = [&](int n, const std::string& m, const std::string& t) {
        gifts.push_back(std::to_string(n) + "|" + m + "|" + t);
    };
    Deliver("OnGetGiftInfo", R"({"propNumber":"5","msg":"ok","propType":"gem"})");
    // Missing fields take 0 and an empty text, and the number 1 is read as the text "1", which
    // gives "0|1|".
    Deliver("OnGetGiftInfo", R"({"msg":1})");
    Deliver("OnGetGiftInfo", "[]");
    EXPECT_EQ(gifts, (std::vector<std::string>{"5|ok|gem", "0|1|"}));
    // The array does not reach the gift handler, but its raw text still goes to the native log, so
    // that line is written whether or not the message can be used.
    EXPECT_EQ(sdk->NativeLogs()[sdk->NativeLogs().size() - 1], "OnGetGiftInfo:[]");
}

TEST_F(SdkBridgeTest, ProductInfoReplacesThePricePoints) {
    // The second argument is the answer for an unknown billing point. 99 occurs nowhere in the
    // data, so getting it back always means that the point was not found.
    EXPECT_EQ(bridge->GetPriceData(2, 99), 99) << "no price points before the first message";
    int priceMessages = 0;
    bridge->OnPriceData = [&] { ++priceMessages; };
    Deliver(
        "OnGetProductInfo",
        R"({"pointConfiglist":[{"quantity":10,"billingPoint":2,"price":600},{"billingPoint":3,"price":"x"}]})");
    EXPECT_EQ(bridge->GetPriceData(2, 99), 600);
    EXPECT_EQ(bridge->GetQuantityData(2, 99), 10);
    // The point itself was found, so the caller's 99 is not used; only its price could not be
    // read.
    EXPECT_EQ(bridge->GetPriceData(3, 99), 0) << "an unreadable price takes 0";
    EXPECT_EQ(bridge->GetPriceData(4, 99), 99);
    Deliver("OnGetProductInfo", "not json");
    EXPECT_EQ(bridge->GetPriceData(2, 99), 600) << "text that is not JSON leaves the points as they were";
    Deliver("OnGetProductInfo", "[1,2]");
    EXPECT_EQ(bridge->GetPriceData(2, 99), 99) << "JSON that is not an object leaves them empty";
    Deliver("OnGetProductInfo", "{}");
    EXPECT_EQ(bridge->GetPriceData(2, 99), 99);
    // Four messages arrived but the handler ran twice, so it must not be called simply because a
    // message came in.
    EXPECT_EQ(priceMessages, 2);
}

TEST_F(SdkBridgeTest, UnknownMessagesAndLongTextsAreLoggedShort) {
    engine::LogCapture log;
    Deliver("OnSomethingNew", "{}");
    EXPECT_TRUE(log.Contains("SDK message dropped: no handler for OnSomethingNew"));

    // The text is cut for the log: a run of 200 letters has to be there and a run of 201 must not
    // be, while the full length of 5000 bytes is still reported.
    const std::string longText(5000, 'z');
    Deliver("OnPlayVideoSuc", longText);
    // The checks sit inside a filter, so without this flag the test would pass if no such line had
    // been logged at all.
    bool found = false;
    for (const auto& line : log.Lines()) {
        if (line.text.find("OnPlayVideoSuc: not a JSON object") == std::string::npos) continue;
        found = true;
        EXPECT_NE(line.text.find(std::string(200, 'z')), std::string::npos);
        EXPECT_EQ(line.text.find(std::string(201, 'z')), std::string::npos);
        EXPECT_NE(line.text.find("5000 bytes"), std::string::npos);
    }
    EXPECT_TRUE(found);
}

TEST_F(SdkBridgeTest, TheReceiverIsMadeOnceOrAdopted) {
    PellumSDKCallback* first = PellumSDKCallback::InitCallback();
    EXPECT_EQ(PellumSDKCallback::InitCallback(), first);
    EXPECT_EQ(first->gameObject()->name(), "(pellumsdk_callback)");
    // The receiver lives in the persistent scene, so loading another scene does not cut the SDK
    // off from the game.
    EXPECT_EQ(first->gameObject()->sceneHandle(), engine::SceneManager::PERSISTENT_HANDLE);

    // Starts over with the base set-up only. The set-up of this class would run the bridge's Init
    // first, while this part needs a game where the placed object is the only receiver. The
    // pointer first is dead from here on.
    TearDown();
    ServicesFixture::SetUp();
    engine::GameObject* placed = engine::GameObject::Create("(pellumsdk_callback)");
    auto* own = placed->AddComponent<PellumSDKCallback>();
    // A receiver already placed under the expected name is returned as it is, so two of them never
    // compete for the SDK's messages.
    EXPECT_EQ(PellumSDKCallback::InitCallback(), own);
}

} // namespace
} // namespace pitlane::game::test
