/*
 * Reads JSON text into general values and converts date-times to and from ISO 8601 text. The
 * header's date-time serializer writes through IsoText and reads through TryParseIso, so a change
 * to one format must be matched in the other.
 */
#include "game/core/JsonHelper.h"

#include <fmt/format.h>

namespace pitlane::game {

nlohmann::ordered_json JsonHelper::Deserialize(std::string_view text) {
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const std::exception& e) {
        engine::LogSink::Warning(std::string("JSON text not read: ") + e.what());
        // Becomes a JSON null, which the valid text "null" also gives; only the log line tells
        // them apart.
        return nullptr;
    }
}

std::string JsonHelper::IsoText(engine::DateTime value) {
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", value.Year(), value.Month(),
                                   value.Day(), value.Hour(), value.Minute(), value.Second());
    const auto fraction = value.Ticks() % engine::TimeSpan::TICKS_PER_SECOND;
    if (fraction != 0) {
        // Padding to seven digits keeps the leading zeros that give the fraction its size: 500
        // ticks become "0000500", then "00005".
        std::string digits = fmt::format("{:07}", fraction);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

bool JsonHelper::TryParseIso(std::string_view text, engine::DateTime& result) {
    // yyyy-MM-ddTHH:mm:ss
    // 0123456789012345678
    if (text.size() < 19) return false;
    // Accepts plain digits only, with no sign or space. The length check above keeps its indexes
    // inside the text.
    auto digits = [&](size_t at, size_t count, int& out) {
        out = 0;
        for (size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return false;
    if (!digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day) || !digits(11, 2, hour) ||
        !digits(14, 2, minute) || !digits(17, 2, second))
        return false;
    std::int64_t fractionTicks = 0;
    size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        ++at;
        size_t count = 0;
        std::int64_t scale = engine::TimeSpan::TICKS_PER_SECOND;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // The seventh digit brings the scale down to one tick, so an eighth could not be
            // represented. In ".9" the digit adds 9,000,000 ticks.
            if (++count > 7) return false;
            scale /= 10;
            fractionTicks += (text[at] - '0') * scale;
            ++at;
        }
        if (count == 0) return false;
    }
    if (at < text.size() && text[at] == 'Z') ++at;
    // Any leftover text fails, including an offset such as "+02:00".
    if (at != text.size()) return false;
    auto value = engine::DateTime::TryFromYMDHMS(year, month, day, hour, minute, second);
    // Calendar limits such as month 13 are caught here. The result is assigned only after this, so
    // a failed parse leaves the caller's value unchanged.
    if (!value) return false;
    result = value->AddTicks(fractionTicks);
    return true;
}

} // namespace pitlane::game
