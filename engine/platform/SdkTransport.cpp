/*
 * Carries an SDK message to a scene object found by name, giving it to the first component that
 * can receive it, and separately turns call arguments into text.
 */
#include "engine/platform/SdkTransport.h"

#include "engine/core/GameObject.h"

#include <fmt/format.h>

namespace pitlane::engine {

bool DeliverSdkMessage(std::string_view objectName, const std::string& method, const std::string& text) {
    GameObject* target = GameObject::Find(objectName);
    if (!target) return false;
    for (const auto& component : target->components()) {
        // The receiver interface is no base of the component type, so only a run-time cast can
        // find it.
        if (auto* receiver = dynamic_cast<SdkMessageReceiver*>(component.get())) {
            receiver->OnSdkMessage(method, text);
            return true;
        }
    }
    return false;
}

std::string SdkArgText(const SdkArg& arg) {
    if (const auto* text = std::get_if<std::string>(&arg)) return *text;
    if (const auto* number = std::get_if<std::int32_t>(&arg)) return std::to_string(*number);
    // Only double remains here; 0.1 prints as "0.1", where std::to_string would give "0.100000".
    return fmt::format("{}", std::get<double>(arg));
}

} // namespace pitlane::engine
