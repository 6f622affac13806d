// Outputs written whole or not at all, and the checks of where they are to go.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/whole_file.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"

namespace zarno::platform {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(WholeFile, TheTargetChangesOnlyAtTheCommitAndKeepsItsPermissions) {
    test::ScratchDirectory dir;
    std::ofstream(dir / "out.txt") << "old";
    chmod((dir / "out.txt").c_str(), 0640);
    WholeFile file;
    std::string error;
    ASSERT_TRUE(file.open(dir / "out.txt", error)) << error;
    ASSERT_TRUE(file.write("new", 3));
    EXPECT_EQ(test::readFile(dir / "out.txt"), "old") << "nothing shows before the commit";
    ASSERT_TRUE(file.commit(error)) << error;
    EXPECT_EQ(test::readFile(dir / "out.txt"), "new");
    EXPECT_EQ(modeOf(dir / "out.txt"), 0640u);
    EXPECT_EQ(test::entries(dir.path), std::vector<std::string>{"out.txt"});
}

TEST(WholeFile, ANewFileGetsThePermissionsOpenWouldGiveIt) {
    test::ScratchDirectory dir;
    const mode_t mask = umask(027);
    {
        WholeFile file;
        std::string error;
        ASSERT_TRUE(file.open(dir / "new.txt", error)) << error;
        ASSERT_TRUE(file.commit(error)) << error;
    }
    umask(mask);
    EXPECT_EQ(modeOf(dir / "new.txt"), 0640u);
}

// A file dropped, given up by its owner or left when the program ends leaves the old one and
// nothing beside it.
TEST(WholeFile, WhatIsNotCommittedLeavesTheOldFileAndNothingElse) {
    test::ScratchDirectory dir;
    std::ofstream(dir / "out.txt") << "old";
    std::string error;
    {
        WholeFile dropped;
        ASSERT_TRUE(dropped.open(dir / "out.txt", error));
        dropped.write("new", 3);
        dropped.discard();
        WholeFile forgotten;
        ASSERT_TRUE(forgotten.open(dir / "out.txt", error));
        forgotten.write("new", 3);
    }
    WholeFile ended;
    ASSERT_TRUE(ended.open(dir / "out.txt", error));
    EXPECT_EQ(test::entries(dir.path).size(), 2u) << "the temporary lies beside the target";
    removeUnfinishedFiles();
    EXPECT_EQ(test::entries(dir.path), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(test::readFile(dir / "out.txt"), "old");
}

struct Target {
    const char* name;
    std::string path;  // "@" is the scratch directory
    bool writable;
    std::string reason;  // the reason starts with it, "@" as in path
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class OutputTarget : public ::testing::TestWithParam<Target> {};

TEST_P(OutputTarget, IsCheckedBeforeAnythingIsWritten) {
    const Target& t = GetParam();
    test::ScratchDirectory dir;
    std::ofstream(dir / "plain") << "x";
    fs::create_directory(dir.path / "directory");
    mkfifo((dir / "fifo").c_str(), 0644);
    const auto at = [&](std::string text) {
        for (size_t i; (i = text.find('@')) != std::string::npos;) text.replace(i, 1, dir.path.string() + "/");
        return text;
    };
    std::string reason;
    EXPECT_EQ(checkOutputTarget(at(t.path), reason), t.writable) << reason;
    EXPECT_EQ(reason.rfind(at(t.reason), 0), 0u) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputTarget,
    ::testing::Values(Target{"ANewFile", "@new.txt", true, ""}, Target{"AnOldFile", "@plain", true, ""},
                      Target{"ADirectory", "@directory", false, "@directory: is a directory"},
                      Target{"AFifo", "@fifo", false, "@fifo: not a regular file"},
                      Target{"ADevice", "/dev/null", false, "/dev/null: not a regular file"},
                      Target{"InAMissingDirectory", "@nowhere/new.txt", false, "@nowhere: No such file or directory"},
                      Target{"UnderAPlainFile", "@plain/new.txt", false, "@plain: Not a directory"},
                      Target{"ANameTooLong", "@" + std::string(300, 'n'), false, "@nnn"}),
    [](const auto& info) { return std::string(info.param.name); });

// Root may write anything, so only another user sees a file made read-only refused.
TEST(OutputTargetOfAnotherUser, AReadOnlyFileIsNotReplaced) {
    if (geteuid() == 0) GTEST_SKIP() << "root may replace any file";
    test::ScratchDirectory dir;
    std::ofstream(dir / "kept") << "x";
    chmod((dir / "kept").c_str(), 0444);
    std::string reason;
    EXPECT_FALSE(checkOutputTarget(dir / "kept", reason));
    EXPECT_EQ(reason, dir / "kept" + ": Permission denied");
}

TEST(OutputDirectory, CanBeMadeUnderTheNearestDirectoryThatExists) {
    test::ScratchDirectory dir;
    std::ofstream(dir / "plain") << "x";
    std::string reason;
    EXPECT_TRUE(checkOutputDirectory(dir / "new/deeper", reason)) << reason;
    EXPECT_TRUE(checkOutputDirectory(dir.path.string(), reason)) << reason;
    EXPECT_FALSE(checkOutputDirectory(dir / "plain/sub", reason));
    EXPECT_NE(reason.find("plain: Not a directory"), std::string::npos) << reason;
    EXPECT_FALSE(fs::exists(dir.path / "new")) << "a check makes nothing";
}

}  // namespace
}  // namespace zarno::platform
