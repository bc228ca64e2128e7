/*
 * Turns data files into typed values, gathering faults as lines in a LoadReport instead of
 * throwing. Text goes from file to parsed Json, and a JsonEntry then points at one value in that
 * tree, with a path for messages and the shared report. Typed reads look the field up, check kind
 * and range, and return nullopt after adding an error, so a loader can go on and collect several
 * faults in one pass. Entries hold pointers, not copies, so the Json tree and the report must
 * outlive them and every child taken from them.
 */
#include "engine/data/JsonReader.h"

#include "engine/platform/Log.h"

#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

namespace pitlane::engine {

namespace {

std::string Line(const std::string& source, std::string_view where, std::string_view what) {
    if (where.empty()) return fmt::format("{}: {}", source, what);
    return fmt::format("{}: {}: {}", source, where, what);
}

// Short form of a value for messages. The replace handler matters: by default dump throws on
// invalid UTF-8, which would turn a report line into an exception. Text over 40 bytes keeps its
// first 37 plus "...", so 41 bytes become 40 and exactly 40 stay whole.
std::string Describe(const Json& value) {
    std::string text = value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// OnlyKeys and Members both use this test, so a note is neither warned about nor listed. Field
// does not use it, so asking for such a key by name still finds it.
bool IsNote(const std::string& key) {
    return !key.empty() && key[0] == '_';
}

} // namespace

void LoadReport::Error(std::string_view where, std::string_view what) {
    errors.push_back(Line(source, where, what));
}

void LoadReport::Warning(std::string_view where, std::string_view what) {
    warnings.push_back(Line(source, where, what));
}

// Errors come first, then warnings, each in the order found; Text keeps the same order.
void LoadReport::Log() const {
    for (const auto& line : errors)
        LogSink::Error(line);
    for (const auto& line : warnings)
        LogSink::Warning(line);
}

std::string LoadReport::Text() const {
    std::string text;
    for (const auto& line : errors)
        text += line + "\n";
    for (const auto& line : warnings)
        text += line + "\n";
    return text;
}

std::optional<Json> ParseJsonText(std::string_view text, LoadReport& report) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, numbers that overflow a double, invalid UTF-8: all the same to a loader.
        report.Error("", fmt::format("is not valid JSON ({})", e.what()));
    } catch (const std::exception& e) {
        report.Error("", fmt::format("could not be read ({})", e.what()));
    }
    return std::nullopt;
}

std::optional<std::string> ReadTextFile(const std::string& path, LoadReport& report) {
    // A name the caller gave is kept. This comes before the first possible error so that the line
    // names the file.
    if (report.source.empty()) report.source = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.Error("", "cannot be read");
        return std::nullopt;
    }
    std::ostringstream buffer;
    // An empty file puts no characters in the buffer and does not set bad() on the input, so it is
    // returned as an empty string; ParseJsonText then reports it as invalid JSON.
    buffer << in.rdbuf();
    if (in.bad()) {
        report.Error("", "could not be read");
        return std::nullopt;
    }
    return buffer.str();
}

std::optional<Json> ReadJsonFile(const std::string& path, LoadReport& report) {
    const std::optional<std::string> text = ReadTextFile(path, report);
    if (!text) return std::nullopt;
    return ParseJsonText(*text, report);
}

bool JsonEntry::Has(std::string_view field) const {
    return Field(field) != nullptr;
}

// Null means absent, or that this entry is not an object. A field holding JSON null is present:
// Has is true, and a typed read reports the wrong kind instead of using a fallback.
const Json* JsonEntry::Field(std::string_view field) const {
    if (!_value->is_object()) return nullptr;
    auto it = _value->find(std::string(field));
    return it == _value->end() ? nullptr : &*it;
}

// Path of a child: 'boxSize' under "car 3" gives "car 3, 'boxSize'", and at the root just
// "'boxSize'".
std::string JsonEntry::At(std::string_view field) const {
    return _where.empty() ? fmt::format("'{}'", field) : fmt::format("{}, '{}'", _where, field);
}

// Does nothing on a value that is not an object; ExpectObject is the call that reports that.
void JsonEntry::OnlyKeys(std::initializer_list<std::string_view> allowed) const {
    if (!_value->is_object()) return;
    for (auto it = _value->begin(); it != _value->end(); ++it) {
        if (IsNote(it.key())) continue;
        bool known = false;
        for (auto a : allowed)
            known = known || a == it.key();
        if (!known) Warning(fmt::format("unknown field '{}'", it.key()));
    }
}

bool JsonEntry::ExpectObject() const {
    if (_value->is_object()) return true;
    Error(fmt::format("must be an object, not {}", Describe(*_value)));
    return false;
}

namespace {

std::optional<double> CheckNumber(const JsonEntry& e, const Json& v, std::string_view field, Range range) {
    if (!v.is_number()) {
        e.Error(fmt::format("'{}' must be a number, not {}", field, Describe(v)));
        return std::nullopt;
    }
    double d = v.get<double>();
    // NaN would pass both range comparisons below, as each is false for it, so it must be caught
    // here.
    if (!std::isfinite(d)) {
        e.Error(fmt::format("'{}' must be a finite number", field));
        return std::nullopt;
    }
    if (d < range.min || d > range.max) {
        // A maximum of 1e300 stands for an open end, so the message names only the minimum. With
        // Above0 a value of 0 fails as below 1e-300.
        if (range.max >= 1e300)
            e.Error(fmt::format("'{}' must be at least {} (is {})", field, range.min, d));
        else
            e.Error(fmt::format("'{}' must lie in [{}, {}] (is {})", field, range.min, range.max, d));
        return std::nullopt;
    }
    return d;
}

std::optional<long long> CheckInteger(const JsonEntry& e, const Json& v, std::string_view field,
                                      Range range) {
    // The stored kind decides, not the value: 3 passes, while 3.0 is parsed as floating point and
    // is refused.
    if (!v.is_number_integer()) {
        e.Error(fmt::format("'{}' must be a whole number, not {}", field, Describe(v)));
        return std::nullopt;
    }
    // The double serves only for the range check. The result is read again from the stored
    // integer, because a double cannot hold every whole number beyond 2^53.
    auto d = CheckNumber(e, v, field, range);
    if (!d) return std::nullopt;
    return v.is_number_unsigned() ? static_cast<long long>(v.get<unsigned long long>()) : v.get<long long>();
}

} // namespace

std::optional<double> JsonEntry::Number(std::string_view field, Range range) const {
    const Json* v = Field(field);
    if (!v) {
        Error(fmt::format("'{}' is missing", field));
        return std::nullopt;
    }
    return CheckNumber(*this, *v, field, range);
}

std::optional<long long> JsonEntry::Integer(std::string_view field, Range range) const {
    const Json* v = Field(field);
    if (!v) {
        Error(fmt::format("'{}' is missing", field));
        return std::nullopt;
    }
    return CheckInteger(*this, *v, field, range);
}

std::optional<std::string> JsonEntry::Text(std::string_view field, bool allowEmpty) const {
    const Json* v = Field(field);
    if (!v) {
        Error(fmt::format("'{}' is missing", field));
        return std::nullopt;
    }
    if (!v->is_string()) {
        Error(fmt::format("'{}' must be a text, not {}", field, Describe(*v)));
        return std::nullopt;
    }
    std::string s = v->get<std::string>();
    if (s.empty() && !allowEmpty) {
        Error(fmt::format("'{}' must not be empty", field));
        return std::nullopt;
    }
    return s;
}

std::optional<bool> JsonEntry::Bool(std::string_view field) const {
    const Json* v = Field(field);
    if (!v) {
        Error(fmt::format("'{}' is missing", field));
        return std::nullopt;
    }
    if (!v->is_boolean()) {
        Error(fmt::format("'{}' must be true or false, not {}", field, Describe(*v)));
        return std::nullopt;
    }
    return v->get<bool>();
}

// The fallback is returned as it is, without a check against the range.
std::optional<double> JsonEntry::Number(std::string_view field, double fallback, Range range) const {
    return Has(field) ? Number(field, range) : std::optional<double>(fallback);
}

std::optional<long long> JsonEntry::Integer(std::string_view field, long long fallback, Range range) const {
    return Has(field) ? Integer(field, range) : std::optional<long long>(fallback);
}

// Passing true lets a present but empty text through, so "" is returned as "" and not replaced by
// the fallback.
std::optional<std::string> JsonEntry::Text(std::string_view field, const std::string& fallback) const {
    return Has(field) ? Text(field, true) : std::optional<std::string>(fallback);
}

std::optional<bool> JsonEntry::Bool(std::string_view field, bool fallback) const {
    return Has(field) ? Bool(field) : std::optional<bool>(fallback);
}

// Runs the strict read against a scratch report, so its errors never reach the real one and ok()
// is unaffected.
double JsonEntry::NumberOr(std::string_view field, double fallback, Range range) const {
    LoadReport scratch(_report->source);
    const JsonEntry probe(*_value, _where, scratch);
    if (auto value = probe.Number(field, range)) return *value;
    // These lines already carry source and path, so they are appended directly; going through
    // Warning would add both a second time.
    for (const auto& line : scratch.errors)
        _report->warnings.push_back(fmt::format("{}; using {}", line, fallback));
    return fallback;
}

std::optional<std::string> JsonEntry::OneOf(std::string_view field,
                                            std::initializer_list<std::string_view> accepted) const {
    return OneOf(field, std::span<const std::string_view>(accepted.begin(), accepted.size()));
}

std::optional<std::string> JsonEntry::OneOf(std::string_view field,
                                            std::span<const std::string_view> accepted) const {
    // An empty text is an error here even if the accepted list contains one. Matching below is
    // exact, including case.
    auto text = Text(field);
    if (!text) return std::nullopt;
    for (auto a : accepted)
        if (a == *text) return text;
    std::string list;
    for (auto a : accepted)
        list += (list.empty() ? "" : ", ") + std::string(a);
    Error(fmt::format("'{}' must be one of {} (is '{}')", field, list, *text));
    return std::nullopt;
}

std::optional<JsonEntry> JsonEntry::Object(std::string_view field) const {
    const Json* v = Field(field);
    if (!v) {
        Error(fmt::format("'{}' is missing", field));
        return std::nullopt;
    }
    if (!v->is_object()) {
        Error(fmt::format("'{}' must be an object", field));
        return std::nullopt;
    }
    return JsonEntry(*v, At(field), *_report);
}

std::optional<JsonEntry> JsonEntry::List(std::string_view field) const {
    const Json* v = Field(field);
    if (!v) {
        Error(fmt::format("'{}' is missing", field));
        return std::nullopt;
    }
    if (!v->is_array()) {
        Error(fmt::format("'{}' must be a list", field));
        return std::nullopt;
    }
    return JsonEntry(*v, At(field), *_report);
}

// nullopt has two meanings: absent, with nothing reported, or of the wrong kind, with an error
// added. OptionalList works the same way.
std::optional<JsonEntry> JsonEntry::OptionalObject(std::string_view field) const {
    return Has(field) ? Object(field) : std::nullopt;
}

std::optional<JsonEntry> JsonEntry::OptionalList(std::string_view field) const {
    return Has(field) ? List(field) : std::nullopt;
}

// A value that is not a list gives no items and no report line; List does that check beforehand.
// For a root field 'cars' with label "car", the second item is named "'cars', car 2".
std::vector<JsonEntry> JsonEntry::Items(std::string_view label, bool countFromZero) const {
    std::vector<JsonEntry> items;
    if (!_value->is_array()) return items;
    size_t n = countFromZero ? 0 : 1;
    for (const Json& item : *_value) {
        std::string name = fmt::format("{} {}", label, n++);
        items.emplace_back(item, _where.empty() ? name : fmt::format("{}, {}", _where, name), *_report);
    }
    return items;
}

// Members come in file order, because Json is the ordered variant. The key is returned beside the
// entry since the entry holds it only inside its path.
std::vector<std::pair<std::string, JsonEntry>> JsonEntry::Members(std::string_view label) const {
    std::vector<std::pair<std::string, JsonEntry>> members;
    if (!_value->is_object()) return members;
    for (auto it = _value->begin(); it != _value->end(); ++it) {
        if (IsNote(it.key())) continue;
        std::string name = fmt::format("{} '{}'", label, it.key());
        members.emplace_back(
            it.key(),
            JsonEntry(it.value(), _where.empty() ? name : fmt::format("{}, {}", _where, name), *_report));
    }
    return members;
}

// There is no field name here, so messages speak of 'value' and the entry's path tells which item
// it is.
std::optional<double> JsonEntry::AsNumber(Range range) const {
    return CheckNumber(*this, *_value, "value", range);
}

// Unlike Text with its default, this accepts an empty text.
std::optional<std::string> JsonEntry::AsText() const {
    if (_value->is_string()) return _value->get<std::string>();
    Error(fmt::format("must be a text, not {}", Describe(*_value)));
    return std::nullopt;
}

} // namespace pitlane::engine
