/*
 * Checks the file helpers against a real directory on disk, the building of file URIs, and a
 * binary tree filled level by level. Each file helper test gets its own empty directory, made
 * before it and removed after it, so counts and listings see just what that test wrote. The URI
 * and tree tests need no directory: one compares paths with their expected URIs, the other reads
 * traversals from a string stream.
 */
#include "engine/platform/UrlOpener.h"
#include "game/devtools/BinaryTree.h"
#include "game/devtools/FileManager.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace pitlane::game::test {
namespace {

using FileUtility::FileManager;
namespace fs = std::filesystem;

class FileManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep runs going on at the same time out of each other's
        // directory.
        _dir = fs::temp_directory_path() / ("pitlane-files-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed clean-up there instead of throwing out
        // of TearDown.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    std::string Path(const std::string& name) const { return (_dir / name).string(); }
    static std::string Read(const std::string& path) {
        // Binary mode keeps the bytes as stored, so the mark and the line feed can be compared
        // exactly.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path _dir;
};

TEST_F(FileManagerTest, WriteToTxtReplacesTheWholeFileWithMarkTextAndLineFeed) {
    const std::string file = Path("out.txt");
    ASSERT_TRUE(FileManager::WriteToTxt(std::string(300, 'a'), file, false));
    // Without deleting first, a shorter text still leaves nothing of the older one behind.
    ASSERT_TRUE(FileManager::WriteToTxt("short", file, false));
    // Three mark bytes, five letters and a line feed make 9 bytes, with nothing left of the 300
    // letters written before.
    EXPECT_EQ(Read(file), "\xEF\xBB\xBFshort\n");
    ASSERT_TRUE(FileManager::WriteToTxt("again", file, true));
    // The literal is split because the "a" of "again" is a hex digit and would otherwise be read
    // as part of the \xBF escape.
    EXPECT_EQ(Read(file), "\xEF\xBB\xBF" "again\n");
    // No temporary file is left beside it.
    EXPECT_EQ(FileManager::GetFileCount(_dir.string()), 1);
    EXPECT_FALSE(FileManager::WriteToTxt("x", Path("missing-folder/out.txt"), true));
}

TEST_F(FileManagerTest, FileContentReportsFailuresApartFromTheText) {
    auto missing = FileManager::GetFileContent(Path("nope.txt"));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error, "The File not exists");

    ASSERT_TRUE(FileManager::CreateContentFile(_dir.string(), "a.txt", "héllo"));
    auto present = FileManager::GetFileContent(Path("a.txt"));
    ASSERT_TRUE(present.ok());
    EXPECT_EQ(*present.text, "héllo");
    // A file whose text happens to be the error message is still content.
    ASSERT_TRUE(FileManager::CreateContentFile(Path("b.txt"), "The File not exists"));
    EXPECT_TRUE(FileManager::GetFileContent(Path("b.txt")).ok());
}

TEST_F(FileManagerTest, FoldersFilesAndExtensions) {
    fs::create_directories(_dir / "only-dirs" / "inner");
    // A folder holding just another folder counts as in use and stays; the empty inner one can go.
    EXPECT_FALSE(FileManager::DeleteNouseDirectory(Path("only-dirs")));
    EXPECT_TRUE(FileManager::CheckDirExist(Path("only-dirs")));
    EXPECT_TRUE(FileManager::DeleteNouseDirectory(Path("only-dirs/inner")));

    FileManager::CreateContentFile(Path("a.png"), "1");
    FileManager::CreateContentFile(Path("b.PNG"), "2");
    FileManager::CreateContentFile(Path("c.mp4"), "3");
    // Extensions match by case: ".PNG" finds b.PNG but not a.png. This call returns bare names,
    // while the texture listing returns full paths and passes over b.PNG.
    EXPECT_EQ(FileManager::GetExtensionFileName(_dir.string(), {".PNG"}), std::vector<std::string>{"b.PNG"});
    EXPECT_EQ(FileManager::GetTextureExtensionFiles(_dir.string()), std::vector<std::string>{Path("a.png")});
    FileManager::ClearTextureExtensionFiles(_dir.string());
    EXPECT_FALSE(FileManager::CheckFileExist(Path("a.png")));
    EXPECT_EQ(FileManager::GetMediaExtensionFiles(_dir.string()).size(), 1u);

    // The target b.PNG already exists with "2" and is replaced, so it then reads "3". The second
    // move fails because c.mp4 is gone.
    EXPECT_TRUE(FileManager::MoveFileByName(_dir.string(), "c.mp4", "b.PNG"));
    EXPECT_EQ(Read(Path("b.PNG")), "3");
    EXPECT_FALSE(FileManager::MoveFileByName(_dir.string(), "c.mp4", "d.mp4"));
    // Two levels are taken off: /a/b/c to /a/b to /a.
    EXPECT_EQ(FileManager::Get2RootPath("/a/b/c"), "/a");
    EXPECT_EQ(FileManager::GetFileCount(Path("missing")), 0);
    EXPECT_FALSE(FileManager::GetFileBytes(Path("missing")).has_value());

    std::string driveName = "x";
    std::int64_t maxsize = 1, freesize = 1;
    FileManager::GetDirEmptySpace(_dir.string(), driveName, maxsize, freesize);
    EXPECT_EQ(driveName, "");
    EXPECT_EQ(maxsize, 0);
}

TEST_F(FileManagerTest, TimeNameKeepsTheExtensionAroundFourteenDigits) {
    // regex_match must cover the whole name: 4 letters, 14 digits and ".png", 22 characters in
    // all.
    EXPECT_TRUE(std::regex_match(FileManager::GetFileTimeName("shot.png"), std::regex(R"(shot\d{14}\.png)")));
}

TEST_F(FileManagerTest, FoldersOpenThroughTheUrlOpenerAsFileUris) {
    engine::RecordingUrlOpener opener;
    fs::create_directories(_dir / "with space");
    ASSERT_TRUE(FileManager::OpenPathFolder(Path("with space"), opener));
    EXPECT_EQ(opener.Last(), engine::FileUriForPath(Path("with space")));
    EXPECT_NE(opener.Last().find("with%20space"), std::string::npos);
    EXPECT_FALSE(FileManager::OpenPathFolder(Path("missing"), opener));
    // The count stays at one, so the missing folder was turned down before reaching the opener.
    EXPECT_EQ(opener.urls().size(), 1u);
}

TEST(FileUriTest, EscapesAndRefuses) {
    struct Case {
        std::string path;
        std::string uri;
    };
    // Escaping works byte by byte: one three-byte UTF-8 character becomes three escapes, and "$"
    // (0x24) becomes %24, while "/" and "-" pass unchanged.
    for (const Case& c : std::vector<Case>{{"/tmp/a b", "file:///tmp/a%20b"},
                                           {"/tmp/$(rm -rf);x", "file:///tmp/%24%28rm%20-rf%29%3Bx"},
                                           {"/tmp/\xE5\x9B\xBE", "file:///tmp/%E5%9B%BE"},
                                           {"relative/path", ""},
                                           {"/tmp/line\nbreak", ""},
                                           {"", ""}})
        EXPECT_EQ(engine::FileUriForPath(c.path), c.uri) << c.path;
}

TEST(BinaryTreeTest, EmptyPositionsAreSkippedWithTheirChildren) {
    std::ostringstream out;
    二叉树_顺序存储::BinaryTree<int> tree(3, out);
    EXPECT_TRUE(tree.Add(1));
    // -1 marks an empty position but still uses up one of the three, so 1, -1 and 3 fill the tree
    // and 4 is refused.
    EXPECT_TRUE(tree.Add(-1));
    EXPECT_TRUE(tree.Add(3));
    EXPECT_FALSE(tree.Add(4));
    tree.FirstTraversal();
    EXPECT_EQ(out.str(), "1 3 ");

    std::ostringstream orders;
    二叉树_顺序存储::BinaryTree<int> full(7, orders);
    // Values fill the levels from left to right: 1 has children 2 and 3, and 2 has 4 and 5. The
    // middle order therefore starts at 4, and the two unused positions print nothing.
    for (int i = 1; i <= 5; ++i) full.Add(i);
    full.MiddleTraversal();
    orders << "| ";
    full.LastTraversal();
    orders << "| ";
    full.LayerTraversal();
    EXPECT_EQ(orders.str(), "4 2 5 1 3 | 4 5 2 3 1 | 1 2 3 4 5 ");
}

} // namespace
} // namespace pitlane::game::test
