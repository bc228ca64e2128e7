/*
 * Looks up game texts by id in a table read from CSV, fills in their placeholders and can
 * upper-case them. Table supplies the rows, either from the live Localizer or from a shared copy
 * loaded on first use; String searches them, and LocalizedString puts the result on its label. The
 * shared copy stays until another load or a process reset replaces or drops it, which also ends
 * any reference Table gave out to it.
 */
#include "game/core/Localizer.h"

#include "engine/platform/Log.h"
#include "engine/ui/Text.h"
#include "game/core/Csv.h"
#include "game/core/GamePaths.h"
#include "game/devtools/FileManager.h"

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <optional>
#include <sstream>

namespace pitlane::game {

bool Localizer::exportTable = false;

namespace {
constexpr size_t COLUMNS = 9;
// No value means not loaded yet, while an empty vector means loaded without rows. The difference
// stops a failed load from being retried at each lookup.
std::optional<std::vector<Localizer::Entry>> g_sharedTable;
} // namespace

const bool Localizer::_resetRegistered = engine::RegisterProcessReset([] {
    exportTable = false;
    g_sharedTable.reset();
});

std::vector<Localizer::Entry> Localizer::ParseTable(std::string_view csv, std::string_view source) {
    CsvTable parsed = ParseCsv(csv);
    // Errors are only logged; the rows that the parser returned are still used.
    for (const auto& error : parsed.errors)
        engine::LogSink::Error(fmt::format("{}: {}", source, error));
    std::vector<Entry> table;
    table.reserve(parsed.rows.size());
    for (size_t r = 0; r < parsed.rows.size(); ++r) {
        auto& row = parsed.rows[r];
        // Only the very first row can be a header, and only when its first cell is exactly "id".
        if (r == 0 && !row.empty() && row[0] == "id") continue;
        if (row.empty() || row[0].empty()) {
            engine::LogSink::Warning(fmt::format("{}: row {} has no id and is skipped", source, r + 1));
            continue;
        }
        if (row.size() > COLUMNS)
            engine::LogSink::Warning(
                fmt::format("{}: row {} ({}) has {} columns; those after the ninth are ignored", source,
                            r + 1, row[0], row.size()));
        // Short rows are padded with empty cells and long ones cut, so the nine moves below stay
        // in range. A row with an id and two texts gets six empty cells.
        row.resize(COLUMNS);
        // Cells are assigned by position, so the file's column order must match Entry's field
        // order.
        table.push_back(Entry{std::move(row[0]), std::move(row[1]), std::move(row[2]), std::move(row[3]),
                              std::move(row[4]), std::move(row[5]), std::move(row[6]), std::move(row[7]),
                              std::move(row[8])});
    }
    return table;
}

bool Localizer::LoadTable(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::LogSink::Error(
            fmt::format("localisation table {} cannot be read; texts will be empty", file.string()));
        // An empty table also replaces one loaded earlier, so old texts do not survive a failed
        // reload.
        g_sharedTable = std::vector<Entry>{};
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    g_sharedTable = ParseTable(text.str(), file.string());
    return true;
}

const std::vector<Localizer::Entry>& Localizer::Table() {
    // Rows held by the live instance win over the file; an instance with no rows falls through to
    // the shared table.
    if (Localizer* localizer = Instance(); localizer && !localizer->entries.empty())
        return localizer->entries;
    // LoadTable sets the shared table even when it fails, so the dereference below has a value.
    if (!g_sharedTable) LoadTable(GamePaths::AssetsDir() / TABLE_FILE);
    return *g_sharedTable;
}

std::string Localizer::String(std::string_view id, bool allcaps,
                              const std::vector<std::string>& replacements) {
    std::string result;
    const auto& table = Table();
    // Searching from the back makes the last row win when an id occurs twice.
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        if (it->id == id) {
            // Taken straight from the Chinese column, without Translate's fallback, so an empty
            // cell gives an empty text just as an unknown id does.
            result = it->Chinese;
            break;
        }
    }
    for (size_t i = 0; i < replacements.size(); ++i) {
        // The first placeholder carries no number and the second carries 2, so replacements[1]
        // fills the one numbered 2.
        const std::string name =
            fmt::format(fmt::runtime(placeholderText), i == 0 ? std::string() : std::to_string(i + 1));
        // The search resumes behind the inserted text. Otherwise a replacement that contains its
        // own placeholder would be expanded forever.
        for (size_t at = result.find(name); at != std::string::npos;
             at = result.find(name, at + replacements[i].size()))
            result.replace(at, name.size(), replacements[i]);
    }
    // Upper-casing comes last, so the placeholders are matched as written and the inserted texts
    // are capitalised too.
    return allcaps ? UpperCase(result) : result;
}

std::string Localizer::Translate(const Entry& entry, Language language) {
    // English is preset and serves the languages that have no case below.
    const std::string* text = &entry.English;
    switch (language) {
    case Language::CHINESE:
    case Language::CHINESE_SIMPLIFIED:
    case Language::CHINESE_TRADITIONAL:
    case Language::UNKNOWN:
        text = &entry.Chinese;
        break;
    case Language::FRENCH:
        text = &entry.French;
        break;
    case Language::GERMAN:
        text = &entry.German;
        break;
    case Language::KOREAN:
        text = &entry.Korean;
        break;
    case Language::PORTUGUESE:
        text = &entry.Portuguese;
        break;
    case Language::RUSSIAN:
        text = &entry.Russian;
        break;
    case Language::SPANISH:
        text = &entry.Spanish;
        break;
    default:
        break;
    }
    // An empty translation falls back to English, which may itself be empty.
    return text->empty() ? entry.English : *text;
}

namespace {
// Decodes one UTF-8 sequence at i; a malformed byte comes back as itself with length 1.
char32_t DecodeAt(std::string_view s, size_t i, size_t& length) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the
    // comparisons and shifts.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    // The bounds test comes before the read, so a sequence cut off at the end of the text counts
    // as malformed.
    auto continuation = [&](size_t k) { return k < s.size() && (byte(k) & 0xC0) == 0x80; };
    if (b0 < 0x80) {
        length = 1;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0 && continuation(i + 1)) {
        length = 2;
        return static_cast<char32_t>(((b0 & 0x1F) << 6) | (byte(i + 1) & 0x3F));
    }
    // For the bytes E4 B8 AD the parts are 0x4000, 0xE00 and 0x2D, together 0x4E2D.
    if ((b0 & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
        length = 3;
        return static_cast<char32_t>(((b0 & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) |
                                     (byte(i + 2) & 0x3F));
    }
    if ((b0 & 0xF8) == 0xF0 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
        length = 4;
        return static_cast<char32_t>(((b0 & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) |
                                     ((byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F));
    }
    // Four bytes carry at most 21 bits, so no decoded value can equal the marker returned here.
    length = 1;
    return 0xFFFFFFFF; // not a character: copied through as the byte it is
}

// Writes the shortest UTF-8 form for the value. 0x42F takes two bytes: 0xC0 | 0x10 gives D0 and
// 0x80 | 0x2F gives AF.
void Encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Maps one character to one character, without locale rules; anything outside the listed ranges
// comes back unchanged.
char32_t Upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    // 0xF7 is the division sign, which sits among the letters but has no capital.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20; // Latin-1 letters
    // The capital of this letter lies outside Latin-1, so the fixed distance does not apply.
    if (c == 0xFF) return 0x178;
    // The excluded codes do not follow the pairing. By the odd rule 0x131 would turn into 0x130, a
    // different letter.
    if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs: even upper, odd lower, except the block of 0x139..0x148 and 0x179..0x17E.
        const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x101 is odd and becomes 0x100; in the shifted block the even 0x13A becomes 0x139.
        if (shifted ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
        return c;
    }
    // 0x3C2 is the final sigma; subtracting 0x20 would give 0x3A2, which is not assigned.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20; // Greek
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;               // Cyrillic
    // These letters lie 0x50 above their capitals: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20; // full-width Latin
    return c;
}
} // namespace

std::string Localizer::UpperCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        const char32_t c = DecodeAt(text, i, length);
        if (c == 0xFFFFFFFF)
            out.push_back(text[i]);
        else
            Encode(Upper(c), out);
        // The length is at least 1 even for a malformed byte, so the loop always moves on.
        i += length;
    }
    return out;
}

bool Localizer::ExportTable(const std::vector<Entry>& table, const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / EXPORT_FILE;
    std::error_code ec;
    // With the error code the call does not throw on a file system error; a folder that could not
    // be made shows up as a failed write below.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string text;
    // Exports three of the nine columns, so the file is not a full copy of the table.
    for (const auto& entry : table) text += entry.id + ',' + entry.English + ',' + entry.Chinese + " \n";
    if (!FileUtility::FileManager::WriteToTxt(text, file.string(), true)) {
        engine::LogSink::Warning(fmt::format("localisation export {} cannot be written", file.string()));
        return false;
    }
    return true;
}

bool Localizer::ExportRequested() {
    if (exportTable) return true;
    const char* env = std::getenv("PITLANE_EXPORT_LOCALISATION");
    // Unset, empty and "0" mean no; any other value, even "false", asks for the export.
    return env && *env && std::string_view(env) != "0";
}

void Localizer::Start() {
    // Reading the table now puts any problem with it in the log at start, not at the first menu.
    const auto& table = Table();
    // The export is a development aid only: written when asked for, and only into the host's data folder.
    if (!ExportRequested()) return;
    if (GamePaths::DataDir().empty()) {
        engine::LogSink::Warning("localisation export asked for, but the host has set no data folder");
        return;
    }
    ExportTable(table, GamePaths::DataDir());
}

void LocalizedString::Start() {
    // The one text component covers plain and rich text alike.
    engine::Text* label = GetComponent<engine::Text>();
    if (!label) return;
    std::string text = Localizer::String(id, allCaps);
    // An empty result leaves the label's existing text in place, so an unknown id does not blank
    // it.
    if (!text.empty()) label->SetText(std::move(text));
}

} // namespace pitlane::game
