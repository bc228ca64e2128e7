#pragma once
// The road to the publisher SDK on the phone. Outgoing, the game calls a method of the current activity
// by name with plain arguments (texts, 32-bit ints, 64-bit floats; JSON records travel as one text);
// incoming, the SDK sends one-text messages by method name to a named scene object, where a component
// that is an SdkMessageReceiver takes them. On a desktop an in-process stand-in sits behind this
// interface; a real phone bridge can take its place without the game noticing.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pitlane::engine {

using SdkArg = std::variant<std::string, std::int32_t, double>;

// A call the phone side refused or could not take.
class SdkCallError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SdkTransport {
  public:
    virtual ~SdkTransport() = default;
    // A method without an answer. Throws SdkCallError when the call fails.
    virtual void Call(const std::string& method, const std::vector<SdkArg>& args) = 0;
    // A query answered with a bool. Throws SdkCallError when the call fails.
    virtual bool CallBool(const std::string& method) = 0;
};

// What the SDK's messages are addressed to: a component on the receiving scene object.
class SdkMessageReceiver {
  public:
    virtual ~SdkMessageReceiver() = default;
    virtual void OnSdkMessage(const std::string& method, const std::string& text) = 0;
};

// Hands one message to the first receiver component on the active scene object of that name (the loaded
// scenes, kept-across-loads objects included). False when there is none, and the message is lost, as a
// message to a missing object is on the phone.
bool DeliverSdkMessage(std::string_view objectName, const std::string& method, const std::string& text);

// The text of an argument as a log line shows it.
std::string SdkArgText(const SdkArg& arg);

} // namespace pitlane::engine
