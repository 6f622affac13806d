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

// The mask drops the file type bits that st_mode also carries, so the result compares directly
// with an octal mode. stat follows links, so a link would give the mode of the file at its end.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Runs the steps in the order a caller needs: open, write, commit. The old text is read again
// between write and commit, because only there would a writer that works on the target itself be
// caught.
TEST(WholeFile, TheTargetChangesOnlyAtTheCommitAndKeepsItsPermissions) {
    test::ScratchDirectory dir;
    std::ofstream(dir / "out.txt") << "old";
    // chmod ignores the umask, so the mode is exactly 0640 whatever the environment. A commit that
    // put a file with default permissions in place would usually show as another mode.
    chmod((dir / "out.txt").c_str(), 0640);
    WholeFile file;
    std::string error;
    ASSERT_TRUE(file.open(dir / "out.txt", error)) << error;
    ASSERT_TRUE(file.write("new", 3));
    EXPECT_EQ(test::readFile(dir / "out.txt"), "old") << "nothing shows before the commit";
    ASSERT_TRUE(file.commit(error)) << error;
    EXPECT_EQ(test::readFile(dir / "out.txt"), "new");
    EXPECT_EQ(modeOf(dir / "out.txt"), 0640u);
    // Also proves that the commit leaves no temporary beside the target.
    EXPECT_EQ(test::entries(dir.path), std::vector<std::string>{"out.txt"});
}

TEST(WholeFile, ANewFileGetsThePermissionsOpenWouldGiveIt) {
    test::ScratchDirectory dir;
    // An ordinary open asks for 0666, and 0666 without the bits of 027 is 0640. Nothing is written
    // before the commit, so this covers an empty output too.
    const mode_t mask = umask(027);
    {
        WholeFile file;
        std::string error;
        ASSERT_TRUE(file.open(dir / "new.txt", error)) << error;
        ASSERT_TRUE(file.commit(error)) << error;
    }
    // The umask belongs to the whole process, so it is put back before the checks; otherwise later
    // tests would make their files under 027.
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
        // Two ways to give a file up: an explicit discard, and below it a WholeFile that simply
        // goes out of scope after a write.
        WholeFile dropped;
        ASSERT_TRUE(dropped.open(dir / "out.txt", error));
        dropped.write("new", 3);
        dropped.discard();
        WholeFile forgotten;
        ASSERT_TRUE(forgotten.open(dir / "out.txt", error));
        forgotten.write("new", 3);
    }
    // This one stays open past the block, as it would when the program ends early. The count of
    // two also shows that the two before it left no temporaries.
    WholeFile ended;
    ASSERT_TRUE(ended.open(dir / "out.txt", error));
    EXPECT_EQ(test::entries(dir.path).size(), 2u) << "the temporary lies beside the target";
    // Clears up without being handed the object, so it must find the temporaries of files still
    // open. The object itself is destroyed later, at the end of the test, and before the scratch
    // directory declared ahead of it.
    removeUnfinishedFiles();
    EXPECT_EQ(test::entries(dir.path), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(test::readFile(dir / "out.txt"), "old");
}

// One path to check, with the answer expected. The name becomes part of the test's name, so it
// must be unique and made of letters and digits.
struct Target {
    const char* name;
    std::string path;  // "@" is the scratch directory
    bool writable;
    std::string reason;  // the reason starts with it, "@" as in path
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class OutputTarget : public ::testing::TestWithParam<Target> {};

// Builds one of each kind of file in a new directory for every case, then asks about a single
// path. The links are relative, so they resolve from the scratch directory and not from the
// working directory.
TEST_P(OutputTarget, IsCheckedBeforeAnythingIsWritten) {
    const Target& t = GetParam();
    test::ScratchDirectory dir;
    std::ofstream(dir / "plain") << "x";
    fs::create_directory(dir.path / "directory");
    // Nothing reads from this FIFO, so an ordinary open for writing would block and hang the test;
    // the check has to judge it by its kind.
    mkfifo((dir / "fifo").c_str(), 0644);
    fs::create_symlink("plain", dir.path / "to-plain");
    fs::create_symlink("fifo", dir.path / "to-fifo");
    fs::create_symlink("to-fifo", dir.path / "to-link-to-fifo");
    fs::create_symlink("directory", dir.path / "to-directory");
    fs::create_symlink("/dev/null", dir.path / "to-device");
    // A link that names itself can never be resolved; following it ends in the system's error for
    // too many links.
    fs::create_symlink("loop", dir.path / "loop");
    fs::create_symlink("nowhere/new.txt", dir.path / "to-missing-directory");
    // Puts the scratch directory and a slash in place of each "@": with the directory /tmp/x,
    // "@fifo: not a regular file" becomes "/tmp/x/fifo: not a regular file".
    const auto at = [&](std::string text) {
        for (size_t i; (i = text.find('@')) != std::string::npos;) text.replace(i, 1, dir.path.string() + "/");
        return text;
    };
    std::string reason;
    EXPECT_EQ(checkOutputTarget(at(t.path), reason), t.writable) << reason;
    // rfind from position 0 can match only at the start, so this is a prefix test. An empty
    // expected reason matches anything, which leaves the reason of a writable target unchecked.
    EXPECT_EQ(reason.rfind(at(t.reason), 0), 0u) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos);
}

// A refusal names what is in the way, not what was asked for: "@to-link-to-fifo" is reported as
// "@fifo", and "@nowhere/new.txt" as "@nowhere". The name of 300 letters exceeds the usual limit
// of 255, and only the start of its message is compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputTarget,
    ::testing::Values(Target{"ANewFile", "@new.txt", true, ""}, Target{"AnOldFile", "@plain", true, ""},
                      Target{"ADirectory", "@directory", false, "@directory: is a directory"},
                      Target{"AFifo", "@fifo", false, "@fifo: not a regular file"},
                      Target{"ADevice", "/dev/null", false, "/dev/null: not a regular file"},
                      Target{"InAMissingDirectory", "@nowhere/new.txt", false, "@nowhere: No such file or directory"},
                      Target{"UnderAPlainFile", "@plain/new.txt", false, "@plain: Not a directory"},
                      Target{"ANameTooLong", "@" + std::string(300, 'n'), false, "@nnn"},
                      Target{"ALinkToAFile", "@to-plain", true, ""},
                      Target{"ALinkToAFifo", "@to-fifo", false, "@fifo: not a regular file"},
                      Target{"ALinkToALinkToAFifo", "@to-link-to-fifo", false, "@fifo: not a regular file"},
                      Target{"ALinkToADirectory", "@to-directory", false, "@directory: is a directory"},
                      Target{"ALinkToADevice", "@to-device", false, "/dev/null: not a regular file"},
                      Target{"ALinkToItself", "@loop", false, "@loop: Too many levels of symbolic links"},
                      Target{"ALinkIntoAMissingDirectory", "@to-missing-directory", false,
                             "@nowhere: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// Written through a link, the file at its end is replaced and the link stays; a link that leads
// to no file yet makes it. The writer refuses what the check refuses, even unchecked.
TEST(WholeFile, ALinkIsWrittenThroughAndWhatTheCheckRefusesIsNotReplaced) {
    test::ScratchDirectory dir;
    fs::create_directory(dir.path / "elsewhere");
    std::ofstream(dir / "elsewhere/end.txt") << "old";
    fs::create_symlink("elsewhere/end.txt", dir.path / "link.txt");
    // The directory exists and the file does not, so a commit through this link can make the file;
    // a link into a missing directory is refused instead.
    fs::create_symlink("elsewhere/new.txt", dir.path / "dangling.txt");
    mkfifo((dir / "fifo").c_str(), 0644);
    std::string error;
    for (const char* name : {"link.txt", "dangling.txt"}) {
        WholeFile file;
        ASSERT_TRUE(file.open(dir / name, error)) << error;
        file.write("new", 3);
        ASSERT_TRUE(file.commit(error)) << error;
        // symlink_status looks at the link itself; status would follow it and report the file at
        // its end.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path / name))) << name << " was replaced";
    }
    EXPECT_EQ(test::readFile(dir / "elsewhere/end.txt"), "new");
    EXPECT_EQ(test::readFile(dir / "elsewhere/new.txt"), "new");
    WholeFile refused;
    EXPECT_FALSE(refused.open(dir / "fifo", error));
    // The path stands twice: once from the writer's own message, once at the start of the reason,
    // which has the form the check gives.
    EXPECT_EQ(error, "cannot write " + dir / "fifo" + ": " + dir / "fifo" + ": not a regular file");
    EXPECT_TRUE(fs::is_fifo(dir.path / "fifo"));
    EXPECT_EQ(test::entries(dir.path), (std::vector<std::string>{"dangling.txt", "elsewhere", "fifo", "link.txt"}));
    // The directory at the end of the links must be free of temporaries as well as the one that
    // holds the links.
    EXPECT_EQ(test::entries(dir.path / "elsewhere"), (std::vector<std::string>{"end.txt", "new.txt"}));
}

// Two names of one file are found one, by the file: a hard link, a symbolic link, another
// spelling of the path, and for a file still to be made the same directory and name.
TEST(SameFile, IsTheFileWhateverLeadsToIt) {
    test::ScratchDirectory dir;
    // The directory must exist for "sub/../a" to resolve, and it gives the case of one name in two
    // directories, which are different files.
    fs::create_directory(dir.path / "sub");
    std::ofstream(dir / "a") << "a";
    std::ofstream(dir / "b") << "b";
    fs::create_hard_link(dir.path / "a", dir.path / "hard");
    fs::create_symlink("a", dir.path / "soft");
    // Neither "new" nor the end of this link is ever made, so these cases must be settled by
    // directory and name, with no file to compare.
    fs::create_symlink("new", dir.path / "to-new");
    struct Case {
        std::string first, second;
        bool same;
    } cases[] = {{"a", "a", true},        {"a", "hard", true},         {"a", "soft", true},
                 {"a", "sub/../a", true}, {"new", "sub/../new", true}, {"new", "to-new", true},
                 {"a", "b", false},       {"new", "sub/new", false},   {"a", "", false}};
    // An empty second name is passed on as an empty path; joined to the directory it would name
    // the directory instead. It must not count as the same file as anything here.
    for (const Case& c : cases)
        EXPECT_EQ(sameFile(dir / c.first, c.second.empty() ? "" : dir / c.second), c.same)
            << c.first << " " << c.second;
}

// Root may write anything, so only another user sees a file made read-only refused.
TEST(OutputTargetOfAnotherUser, AReadOnlyFileIsNotReplaced) {
    // The effective user is the one whose rights the system checks when a file is written.
    if (geteuid() == 0) GTEST_SKIP() << "root may replace any file";
    test::ScratchDirectory dir;
    std::ofstream(dir / "kept") << "x";
    // The scratch directory stays writable, so a rename over this file would succeed. The refusal
    // must therefore come from the file's own permissions.
    chmod((dir / "kept").c_str(), 0444);
    std::string reason;
    EXPECT_FALSE(checkOutputTarget(dir / "kept", reason));
    EXPECT_EQ(reason, dir / "kept" + ": Permission denied");
}

// For "new/deeper" neither part exists, so the answer depends on the scratch directory above them.
// For "plain/sub" the nearest thing that exists is a file, and nothing can be made under it.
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
