#pragma once
// The one way a loader reads a data file: parse errors of every kind (syntax, number overflow, bad
// UTF-8, a missing file) become report lines instead of exceptions, and typed field reads check
// presence, type and range. Every line names the file and the entry it is about.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::engine {

using Json = nlohmann::ordered_json;

// What a load found: errors make the data unusable (the loader falls back), warnings do not.
struct LoadReport {
    LoadReport() = default;
    explicit LoadReport(std::string sourceName) : source(std::move(sourceName)) {}

    std::string source; // the file (or text) being read
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

    bool ok() const { return errors.empty(); }
    void Error(std::string_view where, std::string_view what);
    void Warning(std::string_view where, std::string_view what);
    // Writes every line to the always-on log sink (errors as errors, warnings as warnings).
    void Log() const;
    // All lines, one per line, for messages and tests.
    std::string Text() const;
};

// A file's bytes; nullopt (with a report line) when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path, LoadReport& report);
// Reads and parses a file; nullopt (with a report line) when it cannot be read or parsed.
std::optional<Json> ReadJsonFile(const std::string& path, LoadReport& report);
// Parses text; `report.source` names where it came from.
std::optional<Json> ParseJsonText(std::string_view text, LoadReport& report);

// Inclusive range for numeric reads; open ends by default.
struct Range {
    double min = -1e300;
    double max = 1e300;
    static Range AtLeast(double v) { return {v, 1e300}; }
    static Range Above0() { return {1e-300, 1e300}; }
    static Range Between(double a, double b) { return {a, b}; }
};

// One object (or value) of a data file with the path that names it in report lines, e.g.
// "cars.json: car 3: 'boxSize' must be a number". Reads report and return nullopt on a fault.
class JsonEntry {
  public:
    JsonEntry(const Json& value, std::string where, LoadReport& report)
        : _value(&value), _where(std::move(where)), _report(&report) {}

    const Json& value() const { return *_value; }
    const std::string& where() const { return _where; }
    LoadReport& report() const { return *_report; }
    bool IsObject() const { return _value->is_object(); }
    bool Has(std::string_view field) const;

    void Error(std::string_view what) const { _report->Error(_where, what); }
    void Warning(std::string_view what) const { _report->Warning(_where, what); }

    // Reports (as warnings) keys outside `allowed`; keys beginning with '_' are notes.
    void OnlyKeys(std::initializer_list<std::string_view> allowed) const;
    // Reports an error unless this is an object; returns whether it is.
    bool ExpectObject() const;

    // Required fields: a missing or wrongly typed field is an error.
    std::optional<double> Number(std::string_view field, Range range = {}) const;
    std::optional<long long> Integer(std::string_view field, Range range = {}) const;
    std::optional<std::string> Text(std::string_view field, bool allowEmpty = false) const;
    std::optional<bool> Bool(std::string_view field) const;
    // Optional fields: absent gives the fallback; present but wrong is still an error.
    std::optional<double> Number(std::string_view field, double fallback, Range range) const;
    std::optional<long long> Integer(std::string_view field, long long fallback, Range range) const;
    std::optional<std::string> Text(std::string_view field, const std::string& fallback) const;
    std::optional<bool> Bool(std::string_view field, bool fallback) const;
    // Lenient reads for values that have a safe stand-in: a missing or faulty field is a warning that
    // names the fallback used ("...; using 1"), never an error.
    double NumberOr(std::string_view field, double fallback, Range range = {}) const;
    // One of the listed texts (for enums); the error lists the accepted ones.
    std::optional<std::string> OneOf(std::string_view field,
                                     std::initializer_list<std::string_view> accepted) const;
    std::optional<std::string> OneOf(std::string_view field,
                                     std::span<const std::string_view> accepted) const;

    // A child entry: required object or list. nullopt (reported) when missing or of the wrong kind.
    std::optional<JsonEntry> Object(std::string_view field) const;
    std::optional<JsonEntry> List(std::string_view field) const;
    // Present only when the field exists (then it must be of the right kind).
    std::optional<JsonEntry> OptionalObject(std::string_view field) const;
    std::optional<JsonEntry> OptionalList(std::string_view field) const;

    // The items of a list entry, each named "<where>, <label> <n>" counted from 1 (or from 0).
    std::vector<JsonEntry> Items(std::string_view label, bool countFromZero = false) const;
    // The members of an object entry, each named "<where>, <label> '<key>'"; note keys skipped.
    std::vector<std::pair<std::string, JsonEntry>> Members(std::string_view label) const;

    // This value itself read as a type (for list items that are plain values).
    std::optional<double> AsNumber(Range range = {}) const;
    std::optional<std::string> AsText() const;

  private:
    const Json* Field(std::string_view field) const;
    std::string At(std::string_view field) const;

    const Json* _value;
    std::string _where;
    LoadReport* _report;
};

// The root of a parsed file, named by the report's source.
inline JsonEntry RootEntry(const Json& root, LoadReport& report) {
    return JsonEntry(root, "", report);
}

} // namespace pitlane::engine
