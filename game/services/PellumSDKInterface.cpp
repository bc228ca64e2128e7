/*
 * Turns the game's SDK requests into named calls on the transport and keeps the one instance that
 * makes them. The records become JSON text first, with members in the order they are assigned,
 * because ordered_json keeps insertion order. Call and Query then catch std::exception, so a
 * refused call reaches the caller as no effect or as false. The instance refers to the transport
 * it was made with and lives until the registered process reset drops it.
 */
#include "game/services/PellumSDKInterface.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "game/services/PellumSDKCallback.h"

#include <fmt/format.h>

namespace pitlane::services {

using nlohmann::ordered_json;

namespace {
// Being a function-local static, the holder is built on first use, so the reset registration and
// Instance can both reach it whatever the order of static initialisation.
std::unique_ptr<PellumSDKInterface>& Held() {
    static std::unique_ptr<PellumSDKInterface> instance;
    return instance;
}

// An absent text becomes JSON null, while a present but empty one stays "", so the two remain
// distinct in the message.
ordered_json Text(const SdkText& text) {
    return text ? ordered_json(*text) : ordered_json(nullptr);
}

// Indent -1 gives one line. The replace handler swaps invalid UTF-8 for U+FFFD; the default
// handler would throw, and ToWireJson runs while the arguments are built, before Call's try block
// is entered.
std::string Dump(const ordered_json& json) {
    return json.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}
} // namespace

// The reset also discards the handlers and PointConfig stored in the instance, and pointers
// obtained from Instance before it dangle.
const bool PellumSDKInterface::_resetRegistered = engine::RegisterProcessReset([] { Held().reset(); });

std::string ToWireJson(const PellumExtraGameData& d) {
    ordered_json j;
    j["dataType"] = d.dataType;
    j["roleID"] = Text(d.roleID);
    j["roleName"] = Text(d.roleName);
    j["roleLevel"] = Text(d.roleLevel);
    j["serverID"] = d.serverID;
    j["serverName"] = Text(d.serverName);
    j["moneyNum"] = d.moneyNum;
    j["roleCreateTime"] = Text(d.roleCreateTime);
    j["roleLevelUpTime"] = Text(d.roleLevelUpTime);
    return Dump(j);
}

// The keys here end in "Id" where the game-data record writes "ID", and roleLevel is a number here
// but a text there. JSON keys are case-sensitive, so the two spellings must not be unified.
std::string ToWireJson(const PellumPayParams& d) {
    ordered_json j;
    j["productId"] = Text(d.productId);
    j["productName"] = Text(d.productName);
    j["productDesc"] = Text(d.productDesc);
    j["price"] = d.price;
    j["buyNum"] = d.buyNum;
    j["coinNum"] = d.coinNum;
    j["serverId"] = Text(d.serverId);
    j["serverName"] = Text(d.serverName);
    j["roleId"] = Text(d.roleId);
    j["roleName"] = Text(d.roleName);
    j["roleLevel"] = d.roleLevel;
    j["payNotifyUrl"] = Text(d.payNotifyUrl);
    j["vip"] = Text(d.vip);
    j["extension"] = Text(d.extension);
    return Dump(j);
}

std::string ToWireJson(const ShareParams& d) {
    // The picture, the notification icon and the comment are not part of the message.
    ordered_json j;
    j["title"] = Text(d.title);
    j["content"] = Text(d.content);
    j["dialogMode"] = d.dialogMode;
    j["sourceName"] = Text(d.sourceName);
    j["sourceUrl"] = Text(d.sourceUrl);
    j["titleUrl"] = Text(d.titleUrl);
    j["url"] = Text(d.url);
    return Dump(j);
}

PellumSDKInterface* PellumSDKInterface::Instance() {
    auto& held = Held();
    if (held) return held.get();
    auto* jo = engine::Runtime::HasCurrent() ? engine::Runtime::Current().GetService<engine::SdkTransport>()
                                             : nullptr;
    if (!jo) {
        engine::LogSink::Error("PellumSDKInterface: no SDK transport on this platform");
        return nullptr;
    }
    held = std::make_unique<SDKInterfaceAndroid>(*jo);
    return held.get();
}

void PellumSDKInterface::Init() {
    PellumSDKCallback::InitCallback();
}

// An empty list acts like an absent one. With billing points 10 (price 6) and 10 (price 8), x = 10
// gives 6 and x = 11 gives defaultPrice; a stored price of 0 is returned as it is.
int PellumSDKInterface::GetPriceData(int x, int defaultPrice) const {
    if (!PointConfig) return defaultPrice;
    for (const auto& point : *PointConfig)
        if (point.BillingPoint == x) return point.Price;
    return defaultPrice;
}

int PellumSDKInterface::GetQuantityData(int x, int defaultPrice) const {
    if (!PointConfig) return defaultPrice;
    for (const auto& point : *PointConfig)
        if (point.BillingPoint == x) return point.Quantity;
    return defaultPrice;
}

void SDKInterfaceAndroid::Call(const std::string& method, const std::vector<engine::SdkArg>& args) {
    try {
        _jo.Call(method, args);
    } catch (const std::exception& e) {
        engine::LogSink::Error(fmt::format("SDK call {} failed: {}", method, e.what()));
    }
}

bool SDKInterfaceAndroid::Query(const std::string& method) {
    try {
        return _jo.CallBool(method);
    } catch (const std::exception& e) {
        engine::LogSink::Error(fmt::format("SDK call {} failed: {}", method, e.what()));
        return false;
    }
}

// True means the call was attempted, not that it succeeded, because Call swallows the exception. A
// failed support query also reads as false, and then no logout is sent.
bool SDKInterfaceAndroid::Logout() {
    if (!IsSupportLogout()) return false;
    Call("logout");
    return true;
}

bool SDKInterfaceAndroid::ShowAccountCenter() {
    if (!IsSupportAccountCenter()) return false;
    Call("showAccountCenter");
    return true;
}

// Sent without asking IsSupportExit, so a caller that depends on the support answer has to query
// it first.
bool SDKInterfaceAndroid::SDKExit() {
    Call("exit");
    return true;
}

} // namespace pitlane::services
