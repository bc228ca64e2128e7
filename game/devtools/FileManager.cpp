/*
 * Implements the static file and folder helpers on std::filesystem, keeping no state between
 * calls. Whole-file writes go through ReplaceFile, so CreateContentFile and WriteToTxt both swap a
 * finished temporary file into place. The extension helpers build on GetExtensionFile: the name,
 * texture, media and clearing variants reuse its list. Helpers that pass a std::error_code report
 * trouble through their results, while the directory listings and ClearExtensionFile use the
 * throwing overloads, so their callers must expect exceptions.
 */
#include "game/devtools/FileManager.h"

#include "engine/platform/Log.h"
#include "engine/platform/UrlOpener.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pitlane::game::FileUtility {

const std::vector<std::string> FileManager::TextureExtension = {".jpg", ".png", ".bmp"};
const std::vector<std::string> FileManager::MediaExtension = {".mp4", ".rmvb", ".mkv"};

namespace {

// Writes bytes to a sibling temporary file, syncs it and renames it over the target.
bool ReplaceFile(const fs::path& target, std::string_view bytes) {
    fs::path temp = target;
    // The process id separates the temporary files of two processes writing the same target;
    // within one process such writes must not overlap. Keeping the file beside the target keeps
    // the rename on one filesystem.
    temp += fmt::format(".tmp-{}", ::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings buffered write errors, such as a full disk, into the stream state before
        // the check below.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    // The closed stream has only handed its bytes to the system; fsync pushes them to the disk
    // before the rename gives them the target's name.
    if (FILE* f = std::fopen(temp.c_str(), "rb+")) {
        ::fsync(::fileno(f));
        std::fclose(f);
    }
    std::error_code ec;
    // On POSIX this replaces an existing target in one step, so a reader sees the old file or the
    // new one, not a mixture.
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// The match is exact and looks at the last dot only: "a.b.png" gives ".png", while ".PNG" is not
// found in TextureExtension.
bool HasOneOf(const fs::path& file, const std::vector<std::string>& exts) {
    const std::string ext = file.extension().string();
    return std::find(exts.begin(), exts.end(), ext) != exts.end();
}

} // namespace

bool FileManager::CreateDirectory(const std::string& dirPath) {
    std::error_code ec;
    if (fs::is_directory(dirPath, ec)) return true;
    fs::create_directories(dirPath, ec);
    // create_directories returns false when it had nothing to create, so the answer comes from a
    // fresh check instead.
    return !ec && fs::is_directory(dirPath, ec);
}

bool FileManager::CheckFileExist(const std::string& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

bool FileManager::CheckDirExist(const std::string& dirPath) {
    std::error_code ec;
    return fs::is_directory(dirPath, ec);
}

bool FileManager::DeleteNouseDirectory(const std::string& dirPath) {
    std::error_code ec;
    fs::directory_iterator it(dirPath, ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        if (it->is_regular_file(ec)) return false;
    }
    // Not recursive: a folder that still holds folders is not removed.
    return fs::remove(dirPath, ec) && !ec;
}

// Works on the text alone, so the path need not exist. "/a/b/c" gives "/a/b"; a trailing slash
// counts as an empty last part, so "/a/b/" gives "/a/b" too.
std::string FileManager::Get1RootPath(const std::string& dirPath) {
    if (dirPath.empty()) return {};
    return fs::path(dirPath).parent_path().string();
}

// "/a/b/c" gives "/a". The root is its own parent, so "/a" ends at "/".
std::string FileManager::Get2RootPath(const std::string& dirPath) {
    if (dirPath.empty()) return {};
    return fs::path(dirPath).parent_path().parent_path().string();
}

FileContent FileManager::GetFileContent(const std::string& filepath) {
    std::error_code ec;
    if (!fs::is_regular_file(filepath, ec)) return {std::nullopt, FILE_NOT_EXISTS};
    auto size = fs::file_size(filepath, ec);
    if (ec) return {std::nullopt, ec.message()};
    // Tested before the read, so an oversized file is refused without being loaded.
    if (size > MAX_CONTENT_BYTES) return {std::nullopt, "The file is too large to read"};
    std::ifstream in(filepath, std::ios::binary);
    if (!in) return {std::nullopt, "The file cannot be opened"};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Only the input's bad state counts. Copying an empty file sets failbit on buffer although
    // nothing went wrong, and such a file returns an empty text with ok() true.
    if (in.bad()) return {std::nullopt, "The file could not be read"};
    return {buffer.str(), {}};
}

// The parent folder must already exist, because ReplaceFile puts its temporary file there and
// creates no folders.
bool FileManager::CreateContentFile(const std::string& fileFullName, std::string_view content) {
    if (fileFullName.empty()) return false;
    return ReplaceFile(fileFullName, content);
}

bool FileManager::CreateContentFile(const std::string& dirPath, const std::string& fileName,
                                    std::string_view content) {
    // The path operator drops dirPath when fileName is absolute, so pass a relative name.
    return CreateContentFile((fs::path(dirPath) / fileName).string(), content);
}

bool FileManager::DeleteFile(const std::string& filepath) {
    std::error_code ec;
    // A file that is already gone counts as deleted.
    if (!fs::exists(filepath, ec)) return true;
    return fs::remove(filepath, ec) && !ec;
}

void FileManager::GetDirEmptySpace(const std::string& dirPath, std::string& driveName, std::int64_t& maxsize,
                                   std::int64_t& freesize) {
    // Reset first, so the early returns below leave empty text and zeros.
    driveName.clear();
    maxsize = 0;
    freesize = 0;
    // For "C:\data" mark is 1 and wanted becomes "C"; a path without this marker names no drive.
    size_t mark = dirPath.find(":\\");
    if (mark == std::string::npos) return;
    // Drive letters do not exist here; the mount points stand in for drives by name.
    const std::string wanted = dirPath.substr(0, mark);
    for (const auto& drive : GetComputerDrives()) {
        if (drive.find(wanted) == std::string::npos) continue;
        std::error_code ec;
        auto space = fs::space(drive, ec);
        if (ec) return;
        driveName = wanted;
        maxsize = static_cast<std::int64_t>(space.capacity);
        freesize = static_cast<std::int64_t>(space.free);
        return;
    }
}

int FileManager::GetFileCount(const std::string& dirPath) {
    std::error_code ec;
    if (!fs::is_directory(dirPath, ec)) return 0;
    int n = 0;
    fs::directory_iterator it(dirPath, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) ++n;
    // A listing that fails part way discards its count, so 0 can mean an empty, missing or
    // unreadable folder.
    return ec ? 0 : n;
}

// An empty file gives an empty vector; nullopt is kept for a file that is missing or cannot be
// read.
std::optional<std::vector<std::uint8_t>> FileManager::GetFileBytes(const std::string& filePath) {
    std::error_code ec;
    if (!fs::is_regular_file(filePath, ec)) return std::nullopt;
    std::ifstream in(filePath, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses around the first iterator stop this line from being parsed as a
    // function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string FileManager::GetFileTimeName(const std::string& srcName) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return srcName;
    fs::path name(srcName);
    // Hours 0 and 12 both become 12, and 15 becomes 3.
    int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    // The pattern's second letter pair is minutes, as the developer's format has it.
    std::string stamp = fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}", local.tm_year + 1900, local.tm_min,
                                    local.tm_mday, hour12, local.tm_min, local.tm_sec);
    // The 14 digits go between stem and extension and the folder is kept: "shots/a.png" becomes
    // "shots/a", the digits, then ".png".
    fs::path stem = name.parent_path() / name.stem();
    return stem.string() + stamp + name.extension().string();
}

// srcName and destName must differ, because whatever stands at the destination is removed before
// the rename.
bool FileManager::MoveFileByName(const std::string& dirPath, const std::string& srcName,
                                 const std::string& destName) {
    std::error_code ec;
    fs::path src = fs::path(dirPath) / srcName;
    fs::path dest = fs::path(dirPath) / destName;
    if (!fs::is_regular_file(src, ec)) return false;
    if (fs::exists(dest, ec)) fs::remove(dest, ec);
    fs::rename(src, dest, ec);
    return !ec;
}

// Throws when the folder is missing or unreadable. Lists direct subfolders only, in no particular
// order.
std::vector<std::string> FileManager::GetDirectorys(const std::string& dirPath) {
    std::vector<std::string> dirs;
    for (const auto& entry : fs::directory_iterator(dirPath))
        if (entry.is_directory()) dirs.push_back(entry.path().string());
    return dirs;
}

// Results keep dirPath as their prefix, so a relative folder gives relative paths. Throws when the
// folder cannot be listed.
std::vector<std::string> FileManager::GetExtensionFile(const std::string& dirPath,
                                                       const std::vector<std::string>& exts) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dirPath))
        if (entry.is_regular_file() && HasOneOf(entry.path(), exts)) files.push_back(entry.path().string());
    return files;
}

std::vector<std::string> FileManager::GetExtensionFileName(const std::string& dirPath,
                                                           const std::vector<std::string>& exts) {
    std::vector<std::string> names;
    for (const auto& file : GetExtensionFile(dirPath, exts)) names.push_back(fs::path(file).filename().string());
    return names;
}

void FileManager::ClearExtensionFile(const std::string& dirPath, const std::vector<std::string>& exts) {
    // The list is complete before the first deletion, so the folder is not changed while it is
    // being walked. A removal that fails throws and leaves the remaining files.
    for (const auto& file : GetExtensionFile(dirPath, exts)) fs::remove(file);
}

std::vector<std::string> FileManager::GetTextureExtensionFiles(const std::string& dir) {
    return GetExtensionFile(dir, TextureExtension);
}

void FileManager::ClearTextureExtensionFiles(const std::string& dir) {
    ClearExtensionFile(dir, TextureExtension);
}

std::vector<std::string> FileManager::GetMediaExtensionFiles(const std::string& dir) {
    return GetExtensionFile(dir, MediaExtension);
}

bool FileManager::OpenPathFolder(const std::string& path, engine::UrlOpener& opener) {
    std::error_code ec;
    // Resolves a relative path against the working directory, so the opener gets one that no
    // longer depends on it.
    fs::path folder = fs::absolute(path, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        engine::LogSink::Warning(fmt::format("Not opening folder \"{}\": it does not exist", path));
        return false;
    }
    return opener.OpenFolder(folder.string());
}

std::vector<std::string> FileManager::GetComputerDrives() {
    std::vector<std::string> drives;
    std::ifstream mounts("/proc/self/mounts");
    std::string device, mountPoint, rest;
    // getline consumes the remaining fields, so the next extraction starts at the device of the
    // following line.
    while (mounts >> device >> mountPoint && std::getline(mounts, rest)) {
        // Skips virtual filesystems such as proc and tmpfs, whose device is not a path under
        // /dev/.
        if (device.rfind("/dev/", 0) != 0) continue;
        if (std::find(drives.begin(), drives.end(), mountPoint) == drives.end()) drives.push_back(mountPoint);
    }
    // Keeps the list non-empty when nothing matched or the mount table could not be opened.
    if (drives.empty()) drives.push_back("/");
    return drives;
}

bool FileManager::WriteToTxt(std::string_view txt, const std::string& path, bool isDeleteExist) {
    if (path.empty()) return false;
    std::error_code ec;
    // The flag does not choose between appending and overwriting: ReplaceFile replaces the whole
    // file either way.
    if (isDeleteExist && fs::exists(path, ec)) fs::remove(path, ec);
    std::string bytes = "\xEF\xBB\xBF";
    bytes.append(txt);
    bytes += '\n';
    return ReplaceFile(path, bytes);
}

} // namespace pitlane::game::FileUtility
