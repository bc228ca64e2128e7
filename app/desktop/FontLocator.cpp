/*
 * Asks fontconfig for the installed face nearest to a family name, through the library when
 * PITLANE_HAVE_FONTCONFIG is defined and through the fc-match tool otherwise. Both variants fill a
 * FontFace from the reported file and index, and Usable has the last word before it is returned.
 * FindDefaultFont runs that search for the CJK family first and for sans-serif if nothing usable
 * came back.
 */
#include "app/desktop/FontLocator.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#ifdef PITLANE_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace pitlane::desktop {

namespace {
bool Usable(const FontFace& face) {
    std::error_code ec;
    // The error_code overload keeps a bad path from throwing; it simply counts as not usable.
    return !face.file.empty() && std::filesystem::is_regular_file(face.file, ec);
}
} // namespace

#ifdef PITLANE_HAVE_FONTCONFIG
std::optional<FontFace> FindFont(const std::string& family) {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return std::nullopt;
    // FcFontMatch expects a pattern that has been through both substitutions, so they come before
    // it.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    FontFace face;
    FcChar8* file = nullptr;
    // The string belongs to the pattern, so it is copied into the face before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        face.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
    FcPatternDestroy(match);
    if (!Usable(face)) return std::nullopt;
    return face;
}
#else
std::optional<FontFace> FindFont(const std::string& family) {
    // Without the fontconfig library, ask its command-line tool; the command is fixed text, so no
    // shell quoting of outside input is involved.
    const char* command = family == "sans-serif"
                              ? "fc-match -f '%{file}\\n%{index}' 'sans-serif' 2>/dev/null"
                              : "fc-match -f '%{file}\\n%{index}' 'Noto Sans CJK SC' 2>/dev/null";
    FILE* pipe = popen(command, "r");
    if (!pipe) return std::nullopt;
    char buffer[4096];
    std::string out;
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    FontFace face;
    auto newline = out.find('\n');
    // Without a newline the whole output is the file and the index stays 0. Empty output gives an
    // empty file name, which Usable rejects.
    face.file = out.substr(0, newline);
    if (newline != std::string::npos) face.index = std::atoi(out.c_str() + newline + 1);
    if (!Usable(face)) return std::nullopt;
    return face;
}
#endif

std::optional<FontFace> FindDefaultFont() {
    if (auto face = FindFont("Noto Sans CJK SC")) return face;
    return FindFont("sans-serif");
}

} // namespace pitlane::desktop
