/*
 * The folder's name joins the process id, a counter and the running test's name, so parallel test
 * processes, or one test holding two folders, stay apart.
 */
#pragma once
// A fresh folder per test for store files, removed again when the test ends.

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace pitlane::engine::test {

class StoreTestDir {
  public:
    StoreTestDir() {
#ifdef PITLANE_TEST_TMP
        std::filesystem::path base = PITLANE_TEST_TMP;
#else
        std::filesystem::path base = std::filesystem::temp_directory_path();
#endif
        static std::atomic<int> counter{0};
        std::string name = "store";
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) name = info->name();
        // Names of parameterised tests contain slashes, which would make nested folders.
        for (char& c : name)
            if (c == '/') c = '_';
        _path = base / ("store-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
        // Clears what a process with the same id may have left.
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~StoreTestDir() {
        // The error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    StoreTestDir(const StoreTestDir&) = delete;
    StoreTestDir& operator=(const StoreTestDir&) = delete;

    const std::filesystem::path& Path() const {
        return _path;
    }

  private:
    std::filesystem::path _path;
};

} // namespace pitlane::engine::test
