#pragma once
// JSON text of the game's records: indented output, and reading back into general values or typed
// records. Date-times are written as ISO 8601 strings ("2019-05-01T13:07:45.9").

#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::game {

class JsonHelper {
  public:
    // Indented JSON of any value nlohmann can convert.
    template <class T> static std::string Serialize(const T& value) {
        return nlohmann::ordered_json(value).dump(2);
    }

    // A general JSON value; null (with a log line) when the text is not JSON.
    static nlohmann::ordered_json Deserialize(std::string_view text);
    // The text read as a T; none (with a log line) when it is not JSON or not a T.
    template <class T> static std::optional<T> Deserialize(std::string_view text) {
        try {
            return nlohmann::ordered_json::parse(text).get<T>();
        } catch (const std::exception& e) {
            engine::LogSink::Warning(std::string("JSON text not read: ") + e.what());
            return std::nullopt;
        }
    }
    // A JSON array read as a list of T; empty (with a log line) when it is not one.
    template <class T> static std::vector<T> DeserializeToList(std::string_view text) {
        return Deserialize<std::vector<T>>(text).value_or(std::vector<T>{});
    }

    // ISO 8601 without a zone: seconds, then the fraction with its trailing zeros dropped.
    static std::string IsoText(engine::DateTime value);
    // Reads "yyyy-MM-ddTHH:mm:ss" with an optional fraction of up to 7 digits and an optional "Z";
    // false for anything else.
    static bool TryParseIso(std::string_view text, engine::DateTime& result);
};

} // namespace pitlane::game

namespace nlohmann {
template <> struct adl_serializer<pitlane::engine::DateTime> {
    template <class Json> static void to_json(Json& j, const pitlane::engine::DateTime& value) {
        j = pitlane::game::JsonHelper::IsoText(value);
    }
    template <class Json> static void from_json(const Json& j, pitlane::engine::DateTime& value) {
        if (!j.is_string() || !pitlane::game::JsonHelper::TryParseIso(j.template get<std::string>(), value))
            throw std::invalid_argument("not an ISO 8601 date-time: " + j.dump());
    }
};
} // namespace nlohmann
