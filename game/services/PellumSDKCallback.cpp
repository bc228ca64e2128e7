/*
 * Receives the publisher SDK's messages, each a method name with a text, and passes their contents
 * to the handlers installed on PellumSDKInterface. InitCallback finds or creates the receiving
 * component; OnSdkMessage then picks the member function by name. The field readers return nothing
 * for a missing or unreadable value, and each receiver chooses its own default. Without an
 * interface instance no handler is called.
 */
#include "game/services/PellumSDKCallback.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/ui/Utf8.h"
#include "game/core/Util.h"
#include "game/services/PellumSDKInterface.h"

#include <charconv>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace pitlane::services {

using nlohmann::json;

engine::Ref<PellumSDKCallback> PellumSDKCallback::_instance;
std::mutex PellumSDKCallback::_lock;
// The initialiser runs for its side effect: it registers a reset that clears _instance, so the
// next InitCallback finds or creates a receiver again.
const bool PellumSDKCallback::_resetRegistered = engine::RegisterProcessReset([] { _instance.Reset(); });

namespace {

// The text as a JSON object, or nothing (with a log line showing the start of the text).
std::optional<json> ParseObject(const std::string& method, const std::string& text) {
    // The false argument turns parse exceptions off; bad text gives a discarded value instead.
    // Valid JSON such as [1] is turned away as well, since the callers look up fields by key.
    json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) return parsed;
    engine::LogSink::Warning(
        fmt::format("SDK message {}: not a JSON object: {}", method, PellumSDKCallback::LoggedText(text)));
    return std::nullopt;
}

// A value's text: a string as it stands, anything else as its JSON text; null has none.
std::optional<std::string> ValueText(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// Works on the value's text, so both 3 and "3" give 3. Missing, null and empty values give
// nothing, which lets the caller tell them from a real 0.
std::optional<int> ReadInt(const json& object, const char* key) {
    auto text = ValueText(object, key);
    if (!text || text->empty()) return std::nullopt;
    int value = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over: "+5"
    // gives 5.
    if (*begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be used up and fit an int: "12a", "1.5" and 3000000000 all give nothing,
    // not a partial value.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Accepts a JSON boolean or its text in any ASCII case, such as "True". Numbers do not count: 1
// gives nothing, not true.
std::optional<bool> ReadBool(const json& object, const char* key) {
    auto text = ValueText(object, key);
    if (!text) return std::nullopt;
    std::string lower;
    for (char c : *text)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

// The default stands in for a missing or null field only; an empty string that is present stays
// empty.
std::string ReadText(const json& object, const char* key, std::string def = "") {
    return ValueText(object, key).value_or(std::move(def));
}

PellumSDKInterface* Sdk() {
    return PellumSDKInterface::Instance();
}

void NativeLog(const std::string& text) {
    if (PellumSDKInterface* sdk = Sdk()) sdk->NativeLog(text);
}

} // namespace

std::string PellumSDKCallback::LoggedText(std::string_view text) {
    std::string shown = engine::Utf8Prefix(text, LOGGED_TEXT_LIMIT);
    // The note is added only when the text was cut, and gives the size of the whole text in bytes,
    // not characters.
    if (shown.size() < text.size()) shown += fmt::format("… ({} bytes in all)", text.size());
    return shown;
}

PellumSDKCallback* PellumSDKCallback::InitCallback() {
    engine::LogSink::Error("Callback->InitCallback");
    // Held over the search and the creation, so two callers cannot both find nothing and each make
    // a receiver.
    std::lock_guard<std::mutex> hold(_lock);
    if (!_instance) {
        engine::GameObject* go = engine::GameObject::Find(OBJECT_NAME);
        if (!go) {
            go = engine::GameObject::Create(OBJECT_NAME);
            _instance = engine::Ref<PellumSDKCallback>(go->AddComponent<PellumSDKCallback>());
            // Keeps the new receiver alive over scene loads, so messages that arrive after a scene
            // change still have an object to go to.
            engine::DontDestroyOnLoad(go);
        } else {
            auto* found = go->GetComponent<PellumSDKCallback>();
            // An object of that name without a receiver gets one, so the messages have somewhere to go.
            if (!found) found = go->AddComponent<PellumSDKCallback>();
            _instance = engine::Ref<PellumSDKCallback>(found);
        }
    }
    return _instance.Get();
}

void PellumSDKCallback::OnSdkMessage(const std::string& method, const std::string& text) {
    using Handler = void (PellumSDKCallback::*)(const std::string&);
    // The names must match the incoming method text exactly, including case. A new message needs
    // an entry here as well as its member function, or it ends in the warning below.
    static const std::pair<const char*, Handler> handlers[] = {
        {"OnInitSuc", &PellumSDKCallback::OnInitSuc},
        {"OnLoginSuc", &PellumSDKCallback::OnLoginSuc},
        {"OnSwitchLogin", &PellumSDKCallback::OnSwitchLogin},
        {"OnLogout", &PellumSDKCallback::OnLogout},
        {"OnGetRankInfo", &PellumSDKCallback::OnGetRankInfo},
        {"OnPlayVideoSuc", &PellumSDKCallback::OnPlayVideoSuc},
        {"OnPaySuc", &PellumSDKCallback::OnPaySuc},
        {"OnGetGiftInfo", &PellumSDKCallback::OnGetGiftInfo},
        {"OnGetProductInfo", &PellumSDKCallback::OnGetProductInfo},
    };
    for (const auto& [name, handler] : handlers) {
        if (method == name) {
            (this->*handler)(text);
            return;
        }
    }
    engine::LogSink::Warning(fmt::format("SDK message dropped: no handler for {}", LoggedText(method)));
}

// Login starts only from this message, so the SDK has reported its initialisation before it is
// asked to log in.
void PellumSDKCallback::OnInitSuc(const std::string&) {
    engine::LogSink::Error("Callback->OnInitSuc");
    if (PellumSDKInterface* sdk = Sdk()) sdk->Login();
}

std::optional<PellumLoginResult> PellumSDKCallback::ReadLoginResult(const std::string& text) {
    // The login answer carries the player's token: its text never reaches a log line.
    json object = json::parse(text, nullptr, false);
    // ParseObject is not used here because it logs the start of a text it rejects.
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    PellumLoginResult result;
    // A flag that is missing or unreadable keeps the default of PellumLoginResult. The text fields
    // below stay empty optionals when absent, and a numeric id such as 42 becomes "42".
    if (auto v = ReadBool(object, "isSuc")) result.isSuc = *v;
    if (auto v = ReadBool(object, "isSwitchAccount")) result.isSwitchAccount = *v;
    result.userID = ValueText(object, "userID");
    result.sdkUserID = ValueText(object, "sdkUserID");
    result.username = ValueText(object, "username");
    result.sdkUsername = ValueText(object, "sdkUsername");
    result.token = ValueText(object, "token");
    return result;
}

void PellumSDKCallback::OnLoginSuc(const std::string& text) {
    engine::LogSink::Error("Callback->OnLoginSuc");
    auto result = ReadLoginResult(text);
    if (!result) {
        engine::LogSink::Error(fmt::format("The data parse error. ({} bytes, not shown)", text.size()));
        return;
    }
    PellumSDKInterface* sdk = Sdk();
    if (!sdk) return;
    // Called for every answer that parses, even with isSuc false, so the handler itself must tell
    // a login from a refusal.
    if (auto handler = sdk->OnLoginSuc) handler(*result);
}

// An account switch goes to the same OnLogout handler as a logout; that handler gets no argument
// and cannot tell the two apart.
void PellumSDKCallback::OnSwitchLogin(const std::string&) {
    engine::LogSink::Error("Callback->OnSwitchLogin");
    PellumSDKInterface* sdk = Sdk();
    if (!sdk) return;
    if (auto handler = sdk->OnLogout) handler();
}

void PellumSDKCallback::OnLogout(const std::string&) {
    engine::LogSink::Error("Callback->OnLogout");
    PellumSDKInterface* sdk = Sdk();
    if (!sdk) return;
    if (auto handler = sdk->OnLogout) handler();
}

void PellumSDKCallback::OnGetRankInfo(const std::string& text) {
    engine::LogSink::Error("OnGetRankInfo  :  " + LoggedText(text));
    // An empty answer never reaches the handler. Any other text is passed on unparsed, so the
    // handler must cope with malformed content.
    if (text.empty()) return;
    PellumSDKInterface* sdk = Sdk();
    if (!sdk) return;
    if (auto handler = sdk->OnGetRankInfo) handler(text);
}

void PellumSDKCallback::OnPlayVideoSuc(const std::string& text) {
    // Unreadable text or a missing videoResult leaves 0, which counts as failure. The handler is
    // still called then, so the requester gets an answer; only 1 is success.
    int result = 0;
    if (auto object = ParseObject("OnPlayVideoSuc", text))
        result = ReadInt(*object, "videoResult").value_or(0);
    PellumSDKInterface* sdk = Sdk();
    if (!sdk) return;
    // A copy: the handler clears (or replaces) the installed one while it runs.
    if (auto handler = sdk->OnVideoCallBack) {
        if (result == 1) {
            game::Util::Log("PellumSDKInterface.Instance.OnVideoCallBack SUCCEED");
            handler(CallBackStatus::SUCCEED);
        } else {
            handler(CallBackStatus::FAILURE);
        }
    }
    sdk->NativeLog(fmt::format("OnPlayVideoSuc:The OnPlayVideoSuc video Result = {}", result));
}

void PellumSDKCallback::OnPaySuc(const std::string& text) {
    // The defaults are -1 because 0 means paid: an unreadable message must not pass for a payment.
    // {"payResult":0,"productId":3} gives SUCCEED with 3, and {"productId":3} gives FAILURE with
    // 3.
    int payResult = -1, productId = -1;
    std::string orderID;
    if (auto object = ParseObject("OnPaySuc", text)) {
        payResult = ReadInt(*object, "payResult").value_or(-1);
        productId = ReadInt(*object, "productId").value_or(-1);
        orderID = ReadText(*object, "orderID");
    }
    PellumSDKInterface* sdk = Sdk();
    if (!sdk) return;
    auto handler = sdk->OnPayCallBack;
    if (payResult != 0) {
        if (handler) handler(CallBackStatus::FAILURE, productId);
        return;
    }
    // With no handler nobody has delivered the goods, so the order is not reported as delivered.
    if (!handler) return;
    handler(CallBackStatus::SUCCEED, productId);
    // Comes after the handler, so the order is marked delivered only once the handler has
    // returned. The id is empty if the message had none.
    sdk->SetPropDeliveredComplete(orderID);
}

void PellumSDKCallback::OnGetGiftInfo(const std::string& text) {
    // Logged before parsing, so a malformed gift message is recorded in full as well.
    NativeLog("OnGetGiftInfo:" + text);
    auto object = ParseObject("OnGetGiftInfo", text);
    if (!object) return;
    // Missing fields do not stop the gift: the handler then gets 0 for the number and empty texts.
    const int propNumber = ReadInt(*object, "propNumber").value_or(0);
    const std::string msg = ReadText(*object, "msg");
    const std::string propType = ReadText(*object, "propType");
    PellumSDKInterface* sdk = Sdk();
    if (!sdk) return;
    if (auto handler = sdk->OnGetGiftInfo) {
        handler(propNumber, msg, propType);
        sdk->NativeLog(fmt::format("礼包兑换成功{}{}{}", propNumber, msg, propType));
    }
}

void PellumSDKCallback::OnGetProductInfo(const std::string& text) {
    json parsed = json::parse(text, nullptr, false);
    // Text that is not JSON leaves the earlier price list in place, because the list is replaced
    // only further down.
    if (parsed.is_discarded()) {
        engine::LogSink::Warning("SDK message OnGetProductInfo: not JSON: " + LoggedText(text));
        return;
    }
    PellumSDKInterface* sdk = Sdk();
    if (!sdk) return;
    // Replaces the former list with an empty one before the shape is checked. Valid JSON that is
    // not an object therefore empties the list and returns without calling OnPriceData.
    sdk->PointConfig.emplace();
    if (!parsed.is_object()) {
        engine::LogSink::Warning("SDK message OnGetProductInfo: not a JSON object: " + LoggedText(text));
        return;
    }
    auto list = parsed.find("pointConfiglist");
    if (list != parsed.end() && list->is_array()) {
        for (const json& element : *list) {
            // Every element adds one entry, so positions match the SDK's list. [{"price":6}, 5]
            // gives two entries, the second with default values only.
            PointConfiglist point;
            if (element.is_object()) {
                if (auto v = ReadInt(element, "quantity")) point.Quantity = *v;
                if (auto v = ReadInt(element, "billingPoint")) point.BillingPoint = *v;
                if (auto v = ReadInt(element, "price")) point.Price = *v;
            }
            sdk->PointConfig->push_back(point);
        }
    }
    sdk->NativeLog("OnGetProductInfo:" + text);
    // Runs after the list is filled, since the handler takes no argument and has to read
    // PointConfig. It also runs when pointConfiglist is missing or not an array, with the list
    // empty.
    if (auto handler = sdk->OnPriceData) handler();
}

} // namespace pitlane::services
