#pragma once
// Developer file and folder helpers. Most swallow errors and answer with a neutral value (false, 0,
// empty text); the listing and clearing helpers let errors reach the caller. The game itself only uses
// WriteToTxt, for the localisation table's development export.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::engine {
class UrlOpener;
}

namespace pitlane::game::FileUtility {

// A file's text, or why it could not be read: the failure never poses as the content.
struct FileContent {
    std::optional<std::string> text;
    std::string error; // "The File not exists" for a missing file, else the failure's message

    bool ok() const { return text.has_value(); }
};

class FileManager {
  public:
    static const std::vector<std::string> TextureExtension; // ".jpg", ".png", ".bmp"
    static const std::vector<std::string> MediaExtension;   // ".mp4", ".rmvb", ".mkv"
    static constexpr const char* TextureFilter = "图片文件|*.bmp;*.jpg;*.jpeg;*.png";
    static constexpr const char* MediaFilter = "视频文件|*.rmvb;*.mp4;*.mkv";
    static constexpr const char* FILE_NOT_EXISTS = "The File not exists";
    // Files above this size are refused by GetFileContent.
    static constexpr std::uintmax_t MAX_CONTENT_BYTES = 2147483647;

    static bool CreateDirectory(const std::string& dirPath);
    static bool CheckFileExist(const std::string& file);
    static bool CheckDirExist(const std::string& dirPath);
    // Deletes the folder (not recursively) when it directly holds no files.
    static bool DeleteNouseDirectory(const std::string& dirPath);
    static std::string Get1RootPath(const std::string& dirPath);
    static std::string Get2RootPath(const std::string& dirPath);
    static FileContent GetFileContent(const std::string& filepath);
    // Replaces the file with the content as UTF-8 bytes (no byte-order mark).
    static bool CreateContentFile(const std::string& fileFullName, std::string_view content);
    static bool CreateContentFile(const std::string& dirPath, const std::string& fileName, std::string_view content);
    static bool DeleteFile(const std::string& filepath);
    // Drive paths ("C:\...") name a drive; on this desktop there are none, so empty text and 0, 0.
    static void GetDirEmptySpace(const std::string& dirPath, std::string& driveName, std::int64_t& maxsize,
                                 std::int64_t& freesize);
    static int GetFileCount(const std::string& dirPath);
    static std::optional<std::vector<std::uint8_t>> GetFileBytes(const std::string& filePath);
    // name + local time (year, minute, day, 12-hour hour, minute, second) + extension.
    static std::string GetFileTimeName(const std::string& srcName);
    static bool MoveFileByName(const std::string& dirPath, const std::string& srcName, const std::string& destName);
    static std::vector<std::string> GetDirectorys(const std::string& dirPath);
    // Files directly in the folder whose extension (with its dot, case-sensitive) is one of exts.
    static std::vector<std::string> GetExtensionFile(const std::string& dirPath, const std::vector<std::string>& exts);
    static std::vector<std::string> GetExtensionFileName(const std::string& dirPath,
                                                         const std::vector<std::string>& exts);
    static void ClearExtensionFile(const std::string& dirPath, const std::vector<std::string>& exts);
    static std::vector<std::string> GetTextureExtensionFiles(const std::string& dir);
    static void ClearTextureExtensionFiles(const std::string& dir);
    static std::vector<std::string> GetMediaExtensionFiles(const std::string& dir);
    // Shows the folder in the desktop's file browser, through the URL opener (never a shell).
    static bool OpenPathFolder(const std::string& path, engine::UrlOpener& opener);
    // The mount points of the machine's disks.
    static std::vector<std::string> GetComputerDrives();
    // Writes the UTF-8 byte-order mark, txt and one line feed. The file is replaced as a whole (written
    // beside it and renamed into place), so a shorter text leaves no tail and a kill no half file.
    static bool WriteToTxt(std::string_view txt, const std::string& path, bool isDeleteExist);
};

} // namespace pitlane::game::FileUtility
