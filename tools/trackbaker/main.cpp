// The track baker: reads each track's source (control points, marks, gameplay numbers, camera wishes)
// and writes the baked file the game loads. With --check it writes nothing and fails when a committed
// file no longer matches its source.

#include "game/core/GamePaths.h"
#include "game/track/TrackBaker.h"
#include "game/track/TrackData.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using pitlane::garage::TrackBaker;
using pitlane::garage::TrackLibrary;

namespace {

// The committed files keep four decimals.
constexpr float CHECK_TOLERANCE = 1e-3f;

// Looks only at the folder itself, not at subfolders. With the error code a missing folder gives
// an empty list instead of an exception, and main reports that as having no sources.
std::vector<fs::path> SourcesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps the order of baking and of the messages
    // stable between runs.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Bakes track sources into the tables the game drives on."};
    fs::path sourceDir = TrackLibrary::TracksDir() / "source";
    fs::path outDir = TrackLibrary::TracksDir();
    bool check = false;
    std::vector<fs::path> sources;
    app.add_option("--source-dir", sourceDir, "folder of the sources (every *.json in it)");
    app.add_option("--out-dir", outDir, "folder the baked files go to");
    app.add_flag("--check", check, "write nothing; fail when a baked file differs from its source's bake");
    app.add_option("sources", sources, "source files to bake instead of the whole folder");
    CLI11_PARSE(app, argc, argv);

    // Files named on the command line replace the folder scan altogether; --source-dir then has no
    // effect.
    if (sources.empty()) sources = SourcesIn(sourceDir);
    if (sources.empty()) {
        std::cerr << "no track sources in " << sourceDir.string() << "\n";
        return 1;
    }

    // A failed track is counted and skipped, so one run reports the problems of all the sources.
    int failures = 0;
    for (const fs::path& file : sources) {
        // Loading and baking share this list. It starts empty for each source, so one track's
        // errors cannot fail the next.
        std::vector<std::string> errors;
        const auto source = TrackBaker::LoadSource(file, errors);
        std::optional<pitlane::garage::TrackData> baked;
        if (source) baked = TrackBaker::Bake(*source, errors);
        for (const std::string& line : errors)
            std::cerr << line << "\n";
        // An error fails the track even when a bake came out, so a doubtful result is neither
        // written nor compared.
        if (!baked || !errors.empty()) {
            ++failures;
            continue;
        }
        // The name comes from the baked track's index, so renaming a source file does not move its
        // output.
        const fs::path out = outDir / TrackLibrary::FileName(baked->index);
        if (check) {
            const auto committed = TrackLibrary::Load(out);
            if (!committed.track) {
                std::cerr << out.string() << ": cannot be loaded\n";
                ++failures;
                continue;
            }
            // The comparison works on loaded values, not on text, to let rounding pass: 12.34567
            // stored as 12.3457 is off by 0.00003, well below the tolerance of 0.001.
            const auto differences = TrackBaker::Differences(*baked, *committed.track, CHECK_TOLERANCE);
            for (const std::string& line : differences)
                std::cerr << out.string() << ": " << line << "\n";
            if (!differences.empty()) {
                ++failures;
                continue;
            }
            std::cout << fmt::format("{}: matches its source ({} entries, {:.1f} m)\n", out.string(),
                                     baked->forward.size(), baked->TotalArcLength());
            continue;
        }
        // Reached only without --check. Truncating drops the old contents, so a shorter bake
        // leaves no stale tail behind.
        std::ofstream stream(out, std::ios::binary | std::ios::trunc);
        stream << TrackLibrary::ToJsonText(*baked);
        if (!stream) {
            std::cerr << out.string() << ": cannot be written\n";
            ++failures;
            continue;
        }
        std::cout << fmt::format("{}: {} entries, {:.1f} m, lap line {:.1f}, diorama {:.1f}..{:.1f}\n",
                                 out.string(), baked->forward.size(), baked->TotalArcLength(),
                                 baked->lapLineArcLength, baked->dioramaEnterArcLength,
                                 baked->dioramaExitArcLength);
    }
    // The count is reduced to 0 or 1 because many systems keep only the low eight bits of an exit
    // status, where 256 failures would read as success.
    return failures == 0 ? 0 : 1;
}
