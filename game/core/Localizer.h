#pragma once
// Every text the game shows, by key ("qz_" and a number), from one table with a column per language;
// this build shows the Chinese column. Texts may hold numbered placeholders that callers fill.
// LocalizedString fills a static label from its key when the label's object starts.

#include "game/core/Singleton.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::game {

class Localizer : public Singleton<Localizer> {
  public:
    const char* TypeName() const override { return "Localizer"; }

    struct Entry {
        std::string id;
        std::string English;
        std::string French;
        std::string German;
        std::string Korean;
        std::string Portuguese;
        std::string Russian;
        std::string Spanish;
        std::string Chinese;
    };

    enum class Language {
        ENGLISH,
        FRENCH,
        GERMAN,
        KOREAN,
        PORTUGUESE,
        RUSSIAN,
        SPANISH,
        CHINESE,
        CHINESE_SIMPLIFIED,
        CHINESE_TRADITIONAL,
        ITALIAN,
        JAPANESE,
        UNKNOWN,
    };

    static constexpr const char* placeholderText = "_placeholder{0}_";
    static constexpr const char* placeholderTextReplace = "placeholder";
    static constexpr Language overrideLanguage = Language::CHINESE;
    // The table in the assets folder.
    static constexpr const char* TABLE_FILE = "localisation.csv";
    // Where the development export goes, under the data folder.
    static constexpr const char* EXPORT_FILE = "Resources/localiser.csv";

    // Scene data: the table. Empty means the table in the assets folder.
    std::vector<Entry> entries;

    // Development setting: write the table export when the localiser starts. Also switched on by the
    // environment variable PITLANE_EXPORT_LOCALISATION (any value but "" and "0").
    static bool exportTable;

    // The Chinese text of the last row with this id (empty for an unknown id), with the i-th replacement
    // put in place of "_placeholder_" (first) or "_placeholder<i>_" (second on); upper-cased with allcaps.
    static std::string String(std::string_view id, bool allcaps = false,
                              const std::vector<std::string>& replacements = {});
    // The entry's text in a language; English when that column is empty.
    static std::string Translate(const Entry& entry, Language language);
    static Language CurrentSystemLanguage() { return Language::CHINESE; }

    // The entries in use: the registered localiser's own, else the table loaded from the assets folder.
    static const std::vector<Entry>& Table();
    // Rows of a nine-column CSV text (id, English, French, German, Korean, Portuguese, Russian, Spanish,
    // Chinese), header row skipped; problems are logged with the source's name.
    static std::vector<Entry> ParseTable(std::string_view csv, std::string_view source);
    // Replaces the shared table with the one in this file; false (logged) when it cannot be read.
    static bool LoadTable(const std::filesystem::path& file);
    // Writes "id,English,Chinese " lines to folder/Resources/localiser.csv; false (logged) on failure.
    static bool ExportTable(const std::vector<Entry>& table, const std::filesystem::path& folder);

    // Upper case of Latin, Greek and Cyrillic letters (full-width Latin too); other characters unchanged.
    static std::string UpperCase(std::string_view text);

    void Start() override;

  private:
    static bool ExportRequested();
    static const bool _resetRegistered;
};

// On a label's object: when it starts, the label shows the text of `id` (upper-cased with allCaps).
// An id without a text leaves the label as the scene wrote it.
class LocalizedString : public engine::Component {
  public:
    const char* TypeName() const override { return "LocalizedString"; }

    // Scene data.
    std::string id;
    bool allCaps = true;

    void Start() override;
};

} // namespace pitlane::game
