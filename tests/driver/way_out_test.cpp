// Every way out of the program, with outputs on the way: the normal end, "GUS Error", a refused
// pack, no answers, SIGINT, SIGTERM, SIGHUP and SIGQUIT, full disks, an encoder that stops
// reading or never finishes, targets that cannot be written. Each run ends by itself within
// seconds of its signal, with its exit code and one clear line; old outputs stay byte for byte
// what they were unless a new one was finished; nothing is left in the temp directory, and no
// encoder is left running.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/spawn.h"

// The table below names only the fields a case sets; GCC 12 would warn for every one it leaves
// at its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zarno {
namespace {

namespace fs = std::filesystem;

// The build directory macro has to expand to a string literal, because it is joined to the
// program's name at compile time.
const std::string Program = ZARNO_BUILD_DIR "/zarno2";

// A stand-in for ffmpeg: it encodes when its input is pipe:0 and muxes otherwise, as ENCODE and
// MUX say. Names come as file: URLs. Every start leaves its process id in $FAKE_PIDS.
const char* const FakeEncoder = R"sh(#!/bin/sh
echo $$ >> "$FAKE_PIDS"
input=
previous=
for a in "$@"; do
  [ "$previous" = "-i" ] && [ -z "$input" ] && input="${a#file:}"
  previous="$a"
  out="${a#file:}"
done
if [ "$input" = pipe:0 ]; then
  case "$ENCODE" in
    stop) exec sleep 600 ;;
    slow) while [ "$(head -c 192000 | wc -c)" -gt 0 ]; do sleep 0.005; done; echo video > "$out" ;;
    linger) cat > "$out"; exec sleep 600 ;;
    *) exec cat > "$out" ;;
  esac
else
  case "$MUX" in
    fail) head -c 10 "$input" > "$out"; echo "cannot mux here" >&2; exit 3 ;;
    nothing) echo "no output stream selected" >&2; exit 0 ;;
    *) exec cat "$input" > "$out" ;;
  esac
fi
)sh";

// What every run finds in its directory: old outputs, the stand-in encoder, a temp directory.
const std::map<std::string, std::string> OldFiles = {{"old.mp4", "an old video"},
                                                     {"old.log", "an old frame log\n"},
                                                     {"old.png", "an old contact sheet"},
                                                     {"frames/00001.png", "an old frame"}};

// Runs before a case's own prepare, so that a case can build on the old files. The frames
// directory comes first because an ofstream does not create the directories in its path, and
// frames/00001.png would be dropped without an error here. Each stream is a temporary that flushes
// and closes at the end of its statement, so the bytes are written out before the program starts.
void prepareDirectory(const test::ScratchDirectory& dir) {
    fs::create_directories(dir.path / "frames");
    for (const auto& [name, bytes] : OldFiles) std::ofstream(dir / name, std::ios::binary) << bytes;
    fs::create_directories(dir.path / "bin");
    fs::create_directories(dir.path / "tmp");
    std::ofstream(dir / "bin/ffmpeg") << FakeEncoder;
    fs::permissions(dir.path / "bin/ffmpeg", fs::perms::owner_all);
}

// For cases with nothing to add: the test calls prepare without a null check, so the field has to
// name a function.
void nothing(const test::ScratchDirectory&) {}
// The run's working directory is this one, so the file lies there under the module's plain name.
// 4096 bytes of x carry no S3M signature, and the case expects "GUS Error" for it.
void badModule(const test::ScratchDirectory& d) { std::ofstream(d / "zarno2.s3m") << std::string(4096, 'x'); }
void shortPack(const test::ScratchDirectory& d) { std::ofstream(d / "short.pak") << std::string(100, 'x'); }
void videoDirectory(const test::ScratchDirectory& d) { fs::create_directory(d.path / "v.mp4"); }
void linkToTheLog(const test::ScratchDirectory& d) { fs::create_symlink("old.log", d.path / "sheet.png"); }
// Copies, so that a run which did write over its pack or module would damage these and not the
// build's own, which other tests use.
void packAndModuleHere(const test::ScratchDirectory& d) {
    fs::copy_file(ZARNO_BUILD_DIR "/zarno2.pak", d.path / "my.pak");
    fs::copy_file(ZARNO_BUILD_DIR "/zarno2.s3m", d.path / "zarno2.s3m");
}

// One row of the table. The designated initialisers must follow the order of these fields, so
// moving a field means reordering the cases that set it. With endSignal at 0 the exit code is
// checked; otherwise the signal is, and exitCode is ignored.
struct WayOut {
    // Becomes part of the test's name through the lambda at the end of the table, so it must be
    // unique and hold only letters, digits and underscores.
    const char* name;
    void (*prepare)(const test::ScratchDirectory& dir);
    std::vector<std::string> args;  // "@name" is that name in the run's directory
    // A name given here wins over the test's own default for TMPDIR, FAKE_PIDS or PATH.
    std::vector<std::pair<std::string, std::string>> env;
    // With its input held open the program stays at its question instead of meeting the end of
    // input, which gives a signal something to interrupt.
    bool keepInputOpen = false;
    // In bytes. A write past it fails with "File too large", which is how the cases on a full disk
    // get their error without filling one.
    long long fileSizeLimit = -1;
    // 0 sends none, and the checks that concern a signal are then skipped.
    int signal = 0;
    // The cue for the signal, so that it lands at a known point: "2) sb/nosound" at the prompt,
    // for example, or "recording [" in the middle of the show.
    std::string signalWhen;
    int exitCode = 0;     // when it ends by itself
    int endSignal = 0;    // when it ends by a signal
    std::string outLine;  // a line of standard output starts with it
    std::string errLine;  // a line of standard error starts with it ("@" as in args)
    // Checked both ways: with false, "ZARNO 2:" must be missing from standard output, so a new
    // case that gets as far as the farewell has to set this.
    bool farewell = false;
    // Each name must be a key of OldFiles, as its bytes are looked up with at(), which throws for
    // an unknown one.
    std::vector<std::string> kept;    // old files that must be as they were
    std::vector<std::string> made;    // files that must be there, not empty
    std::vector<std::string> absent;  // files and directories that must not be there
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of WayOut.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const WayOut& c, std::ostream* os) { *os << c.name; }

// The stand-ins still running; they are ended here, so that no test leaves one behind.
std::vector<int> survivors(const test::ScratchDirectory& dir) {
    std::vector<int> alive;
    // A run that started no encoder leaves no such file. The stream then fails at once, the loop
    // does not run and the result is empty.
    std::ifstream in(dir / "pids");
    for (int pid; in >> pid;)
        if (kill(pid, 0) == 0) {
            // Signal 0 only asks whether the process exists. The id is noted before the kill, so a
            // leftover encoder still fails the test although it is ended here.
            alive.push_back(pid);
            kill(pid, SIGKILL);
        }
    return alive;
}

class WayOutTest : public ::testing::TestWithParam<WayOut> {};

// Fills a directory, lets the case change it, runs the program once in it and compares the outcome
// with what the case asks. A hang or a missed cue stops the test through ASSERT, since the later
// checks would say nothing about such a run; the others use EXPECT, so that one run reports
// everything that is wrong with it.
TEST_P(WayOutTest, EndsCleanlyKeepingOnlyWhatWasFinished) {
    const WayOut& c = GetParam();
    test::ScratchDirectory dir;
    prepareDirectory(dir);
    c.prepare(dir);
    test::Launch run;
    run.args = {Program, "--headless"};
    // An argument without the mark stays relative: the bare zarno2.s3m of one case is found
    // through workDir.
    for (const std::string& a : c.args) run.args.push_back(dir.expand(a));
    run.workDir = dir.path.string();
    run.setEnv = c.env;
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"TMPDIR", dir / "tmp"},
                                                          {"FAKE_PIDS", dir / "pids"},
                                                          {"PATH", dir / "bin:" + std::string(getenv("PATH"))}})
        if (std::none_of(c.env.begin(), c.env.end(), [&](const auto& e) { return e.first == name; }))
            run.setEnv.emplace_back(name, value);
    run.keepInputOpen = c.keepInputOpen;
    run.fileSizeLimit = c.fileSizeLimit;
    run.signal = c.signal;
    run.signalWhen = c.signalWhen;
    run.boundSeconds = 60;
    const test::Outcome r = test::launch(run);

    // Comes before the first ASSERT, because a failed ASSERT leaves the function and a hung run's
    // encoders would then stay behind.
    EXPECT_TRUE(survivors(dir).empty()) << "an encoder was left running";
    ASSERT_FALSE(r.hung) << "still running after 60 s\n" << r.out << r.err;
    if (c.signal != 0) {
        // Without the signal the remaining checks would judge an ordinary end of the show and
        // could pass for the wrong reason.
        ASSERT_TRUE(r.signalSent) << "the run ended before its cue\n" << r.out << r.err;
        // A bound on a hang, not a speed: the waits give up 3 s after the encoder goes quiet.
        EXPECT_LT(r.secondsAfterSignal, 30.0) << "no end after the signal";
    }
    // Compared in every case: where 0 is expected, a crash such as a segmentation fault fails
    // here.
    EXPECT_EQ(r.endSignal, c.endSignal) << r.out << r.err;
    if (c.endSignal == 0) {
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    }
    if (!c.outLine.empty()) {
        EXPECT_TRUE(test::hasLine(r.out, c.outLine)) << r.out;
    }
    // The expected text is expanded too, because the message carries the full path. Only the start
    // of a line has to match, so "cannot record to @vvv" is enough for a name of 300 letters.
    if (!c.errLine.empty()) {
        EXPECT_TRUE(test::hasLine(r.err, dir.expand(c.errLine))) << r.err;
    }
    EXPECT_EQ(r.out.find("ZARNO 2:") != std::string::npos, c.farewell) << r.out;
    // The comparison sits inside EXPECT_TRUE so that a mismatch prints the name of the file and
    // not the bytes of both versions.
    for (const std::string& name : c.kept)
        EXPECT_TRUE(test::readFile(dir / name) == OldFiles.at(name)) << name << " is no longer the old file";
    // file_size throws for a missing file, so an output that was not made fails the test just as
    // an empty one does.
    for (const std::string& name : c.made) EXPECT_GT(fs::file_size(dir.path / name), 0u) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(dir.path / name)) << name;
    EXPECT_TRUE(test::entries(dir.path / "tmp").empty()) << "left in the temp directory";
    // A leading dot is taken as the mark of an unfinished output, so a case must not set up or
    // expect a file here whose name starts with one.
    for (const fs::path& place : {dir.path, dir.path / "frames"})
        for (const std::string& name : test::entries(place)) EXPECT_NE(name.front(), '.') << "a temporary was left";
}

// A video is made at the smallest size, so that the stand-in's copy of it stays small.
std::vector<std::string> recording(std::vector<std::string> more) {
    if (std::find(more.begin(), more.end(), "--record") != more.end()) more.insert(more.end(), {"--size", "320x200"});
    // Answers the sound question in advance. The cases about that question,
    // NoAnswersWhileRecording and HangUpAtThePrompt, therefore write their arguments without this
    // helper.
    more.insert(more.begin(), {"--sound", "gus"});
    return more;
}

// Has to match the keys of OldFiles: a file added there is compared only when it is listed here or
// in a case.
const std::vector<std::string> AllOld = {"old.mp4", "old.log", "old.png", "frames/00001.png"};

// The cases follow a pattern that a new one should fit. Exit code 2 is a refusal before the show,
// with no farewell; exit code 1 is an output that failed later, with the farewell. SIGINT and
// SIGTERM let the program finish its outputs and exit with 0, or with 1 when the encoder does not
// cooperate. After SIGHUP and SIGQUIT the process ends by that same signal and the outputs are
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, WayOutTest,
    ::testing::Values(
        WayOut{.name = "GusErrorWhileRecording",
               .prepare = badModule,
               .args = recording({"--record", "@old.mp4"}),
               .exitCode = 0,
               .outLine = "GUS Error",
               .kept = AllOld},
        WayOut{.name = "NoAnswersWhileRecording",
               .prepare = nothing,
               .args = {"--record", "@old.mp4"},
               .exitCode = 0,
               .outLine = "No answer to the sound questions: standard input ended",
               .kept = AllOld},
        WayOut{.name = "RefusedPackWhileRecordingAndLogging",
               .prepare = shortPack,
               .args = recording({"--pack", "@short.pak", "--record", "@old.mp4", "--frame-log", "@old.log"}),
               .exitCode = 2,
               .outLine = "No file encontrado...",
               .errLine = "zarno2: no pack in @short.pak",
               .kept = AllOld},
        WayOut{.name = "CtrlCMidShowFinishesThePartialVideo",
               .prepare = nothing,
               .args = recording({"--record", "@new.mp4", "--frame-log", "@new.log", "--frames", "@new-frames"}),
               .env = {{"ENCODE", "slow"}},
               .signal = SIGINT,
               .signalWhen = "recording [",
               .exitCode = 0,
               .farewell = true,
               .kept = AllOld,
               .made = {"new.mp4", "new.log", "new-frames/00001.png"}},
        WayOut{.name = "SigtermMidShowFinishesThePartialVideo",
               .prepare = nothing,
               .args = recording({"--record", "@new.mp4"}),
               .env = {{"ENCODE", "slow"}},
               .signal = SIGTERM,
               .signalWhen = "recording [",
               .exitCode = 0,
               .farewell = true,
               .kept = AllOld,
               .made = {"new.mp4"}},
        WayOut{.name = "HangUpMidShowKeepsNothing",
               .prepare = nothing,
               .args = recording({"--record", "@old.mp4", "--frame-log", "@old.log", "--frames", "@frames"}),
               .env = {{"ENCODE", "slow"}},
               .signal = SIGHUP,
               .signalWhen = "recording [",
               .endSignal = SIGHUP,
               .farewell = true,
               .kept = AllOld,
               .absent = {"frames/00002.png"}},
        WayOut{.name = "QuitMidShowKeepsNothing",
               .prepare = nothing,
               .args = recording({"--record", "@old.mp4", "--contact-sheet", "@old.png", "--frames", "@new-frames"}),
               .env = {{"ENCODE", "slow"}},
               .signal = SIGQUIT,
               .signalWhen = "recording [",
               .endSignal = SIGQUIT,
               .farewell = true,
               .kept = AllOld,
               .absent = {"new-frames"}},
        WayOut{.name = "HangUpAtThePrompt",
               .prepare = nothing,
               .args = {"--record", "@old.mp4"},
               .keepInputOpen = true,
               .signal = SIGHUP,
               .signalWhen = "2) sb/nosound",
               .endSignal = SIGHUP,
               .kept = AllOld},
        WayOut{.name = "EncoderThatStopsReading",
               .prepare = nothing,
               .args = recording({"--record", "@old.mp4"}),
               .env = {{"ENCODE", "stop"}},
               .signal = SIGTERM,
               .signalWhen = "1) dma 1",
               .exitCode = 1,
               .errLine = "zarno2: the video was abandoned: ffmpeg took no frame after the request to quit",
               .farewell = true,
               .kept = AllOld},
        WayOut{.name = "EncoderThatNeverFinishes",
               .prepare = nothing,
               .args = recording({"--record", "@old.mp4"}),
               .env = {{"ENCODE", "linger"}},
               .signal = SIGTERM,
               .signalWhen = "2291/2291",
               .exitCode = 1,
               .errLine = "zarno2: the video was abandoned: ffmpeg did not finish it after the request to quit",
               .farewell = true,
               .kept = AllOld},
        WayOut{.name = "FailedMuxOverAnOldVideo",
               .prepare = nothing,
               .args = recording({"--record", "@old.mp4"}),
               .env = {{"MUX", "fail"}},
               .exitCode = 1,
               .errLine = "zarno2: ffmpeg could not write @old.mp4 (exit status 3): cannot mux here",
               .farewell = true,
               .kept = AllOld},
        WayOut{.name = "MuxThatWritesNothingOverAnOldVideo",
               .prepare = nothing,
               .args = recording({"--record", "@old.mp4"}),
               .env = {{"MUX", "nothing"}},
               .exitCode = 1,
               .errLine = "zarno2: ffmpeg wrote nothing to @old.mp4: no output stream selected",
               .farewell = true,
               .kept = AllOld},
        WayOut{.name = "ContactSheetOnAFullDisk",
               .prepare = nothing,
               .args = recording({"--contact-sheet", "@old.png"}),
               .fileSizeLimit = 20000,
               .exitCode = 1,
               .errLine = "zarno2: cannot write @old.png: File too large",
               .farewell = true,
               .kept = AllOld},
        WayOut{.name = "FrameLogOnAFullDisk",
               .prepare = nothing,
               .args = recording({"--frame-log", "@old.log"}),
               .fileSizeLimit = 50000,
               .exitCode = 1,
               .errLine = "zarno2: cannot write the frame log @old.log: File too large",
               .farewell = true,
               .kept = AllOld},
        WayOut{.name = "InspectionOnAFullDisk",
               .prepare = nothing,
               .args = {"--inspect-frame", "300", "--to", "@inspected/frame"},
               .fileSizeLimit = 20000,
               .exitCode = 1,
               .errLine = "zarno2: cannot write @inspected/frame/",
               .farewell = true,
               .kept = AllOld,
               .absent = {"inspected"}},
        WayOut{.name = "RecordingIntoADirectoryNamedLikeAVideo",
               .prepare = videoDirectory,
               .args = recording({"--record", "@v.mp4"}),
               .exitCode = 2,
               .errLine = "zarno2: cannot record to @v.mp4: @v.mp4: is a directory",
               .kept = AllOld},
        WayOut{.name = "AnArchiveNamedLikeAnMp4",
               .prepare = nothing,
               .args = recording({"--record", "@new.mp4", "--quality", "archive"}),
               .exitCode = 2,
               .errLine = "zarno2: cannot record to @new.mp4: an archive is a .mkv (lossless FFV1 in Matroska)",
               .kept = AllOld},
        WayOut{.name = "RecordingToANameTooLong",
               .prepare = nothing,
               .args = recording({"--record", "@" + std::string(300, 'v') + ".mp4"}),
               .exitCode = 2,
               .errLine = "zarno2: cannot record to @vvv",
               .kept = AllOld},
        WayOut{.name = "RecordingWithoutATempDirectory",
               .prepare = nothing,
               .args = recording({"--record", "@new.mp4"}),
               .env = {{"TMPDIR", "/nonexistent/tmp"}},
               .exitCode = 2,
               .errLine = "zarno2: cannot record to @new.mp4: the temporary directory /nonexistent/tmp",
               .kept = AllOld},
        WayOut{.name = "OneFileForTwoOutputs",
               .prepare = nothing,
               .args = recording({"--frame-log", "@old.log", "--contact-sheet", "@old.log"}),
               .exitCode = 2,
               .errLine = "zarno2: the frame log @old.log is the contact sheet too: give each output its own name",
               .kept = AllOld},
        WayOut{.name = "AFrameLogThatIsTheFrameDirectory",
               .prepare = nothing,
               .args = recording({"--frame-log", "@new", "--frames", "@new"}),
               .exitCode = 2,
               .errLine = "zarno2: the frame log @new is the frame directory too: give each output its own name",
               .kept = AllOld,
               .absent = {"new"}},
        WayOut{.name = "ALinkToAnotherOutput",
               .prepare = linkToTheLog,
               .args = recording({"--frame-log", "@old.log", "--contact-sheet", "@sheet.png"}),
               .exitCode = 2,
               .errLine = "zarno2: the frame log @old.log is the contact sheet too: give each output its own name",
               .kept = AllOld},
        WayOut{.name = "AFrameLogOverThePackInUse",
               .prepare = packAndModuleHere,
               .args = recording({"--pack", "@my.pak", "--frame-log", "@my.pak"}),
               .exitCode = 2,
               .errLine =
                   "zarno2: the frame log @my.pak is the pack the show is played from: give the output another name",
               .kept = AllOld,
               .made = {"my.pak"}},
        WayOut{.name = "AContactSheetOverTheModuleInUse",
               .prepare = packAndModuleHere,
               .args = recording({"--contact-sheet", "zarno2.s3m"}),
               .exitCode = 2,
               .errLine = "zarno2: the contact sheet zarno2.s3m is the module: give the output another name",
               .kept = AllOld},
        WayOut{.name = "FrameLogOnADevice",
               .prepare = nothing,
               .args = recording({"--frame-log", "/dev/full"}),
               .exitCode = 2,
               .errLine = "zarno2: cannot write the frame log /dev/full: /dev/full: not a regular file",
               .kept = AllOld},
        WayOut{
            .name = "ContactSheetInAMissingDirectory",
            .prepare = nothing,
            .args = recording({"--contact-sheet", "@nowhere/sheet.png"}),
            .exitCode = 2,
            .errLine = "zarno2: cannot write the contact sheet @nowhere/sheet.png: @nowhere: No such file or directory",
            .kept = AllOld},
        WayOut{.name = "FramesUnderAPlainFile",
               .prepare = nothing,
               .args = recording({"--frames", "@old.log/frames"}),
               .exitCode = 2,
               .errLine = "zarno2: cannot make the frame directory @old.log/frames",
               .kept = AllOld}),
    [](const auto& info) { return std::string(info.param.name); });

// A temporary directory that fills up while the video is recorded is named as the cause, though
// the encoder's own words, which it keeps there, are lost with it.
TEST(WayOut, AFullTemporaryDirectoryIsNamed) {
    test::ScratchDirectory dir;
    prepareDirectory(dir);
    // $1 is the run's tmp directory, handed over as an argument and quoted so that the shell does
    // not split its path.
    const std::string small = "mount -t tmpfs -o size=256k tmpfs \"$1\"";
    // A trial mount that decides whether the test can run at all, since mounting needs privileges.
    // unshare -m gives the shell a mount namespace of its own, so the mount goes away with it and
    // nothing has to be unmounted.
    if (!fs::exists("/usr/bin/unshare") ||
        test::launch({"/usr/bin/unshare", "-m", "/bin/sh", "-c", small, "sh", dir / "tmp"}).exitCode != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    test::Launch run;
    // The trial's mount is gone, so this shell mounts again in its own namespace. exec then
    // replaces the shell with the program, which makes the exit code and any signal the program's
    // own. The "sh" after the script fills $0, so tmp, the program and the video are $1, $2 and
    // $3.
    run.args = {"/usr/bin/unshare",
                "-m",
                "/bin/sh",
                "-c",
                small + " && exec \"$2\" --headless --sound gus --record \"$3\"",
                "sh",
                dir / "tmp",
                Program,
                dir / "old.mp4"};
    run.setEnv = {
        {"TMPDIR", dir / "tmp"}, {"FAKE_PIDS", dir / "pids"}, {"PATH", dir / "bin:" + std::string(getenv("PATH"))}};
    run.boundSeconds = 60;
    const test::Outcome r = test::launch(run);
    // Before the ASSERT on a hang, for the same reason as in the table's test.
    EXPECT_TRUE(survivors(dir).empty()) << "an encoder was left running";
    ASSERT_FALSE(r.hung) << test::report(r);
    EXPECT_EQ(r.exitCode, 1) << test::report(r);
    const std::vector<std::string> said = test::textLines(r.err);
    // back() on an empty vector is undefined, so an empty standard error has to stop the test
    // here.
    ASSERT_FALSE(said.empty()) << r.err;
    // rfind with position 0 can match only at the very start, which makes this a test for a
    // prefix. The last line is the one examined, so other lines may come before it.
    EXPECT_EQ(said.back().rfind("zarno2: the video encode failed", 0), 0u) << r.err;
    EXPECT_NE(said.back().find(": the temporary directory " + dir / "tmp" + " is full"), std::string::npos) << r.err;
    // The target lies outside the small file system, so only the failed encode, and not a lack of
    // room for the video, could have changed it.
    EXPECT_TRUE(test::readFile(dir / "old.mp4") == OldFiles.at("old.mp4"));
}

// Frames on a disk that fills up: every file in the directory is a whole picture, none is a
// piece of one, and the run says the frames could not all be written.
TEST(WayOut, FramesOnAFullDiskAreEachWholeOrNotThere) {
    test::ScratchDirectory dir;
    test::Launch run;
    run.args = {Program, "--headless", "--sound", "none", "--frames", dir / "frames", "--end", "40"};
    run.setEnv = {{"TMPDIR", dir.path.string()}};
    // The first frame (about 20 KB) fits; those after it (33 KB and more) do not.
    run.fileSizeLimit = 26000;
    const test::Outcome r = test::launch(run);
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(test::hasLine(r.err, "zarno2: cannot write " + dir / "frames/")) << r.err;
    const std::vector<std::string> names = test::entries(dir.path / "frames");
    // Keeps the loop below from passing on an empty directory without having looked at a single
    // picture.
    EXPECT_FALSE(names.empty()) << "the small frames fit";
    // The last eight bytes of a PNG: the type of its closing chunk and that chunk's checksum,
    // which are the same in every PNG because the chunk holds no data. A file cut short anywhere
    // lacks them.
    const std::string end("IEND\xAE\x42\x60\x82", 8);
    for (const std::string& name : names) {
        EXPECT_NE(name.front(), '.') << "a temporary was left";
        const std::string bytes = test::readFile(dir / ("frames/" + name));
        // The size is tested first because size() - 8 is unsigned: for a file of 5 bytes it would
        // wrap to a huge position and compare would throw.
        EXPECT_TRUE(bytes.size() > 8 && bytes.compare(bytes.size() - 8, 8, end) == 0) << name << " is cut short";
    }
}

// Short of address space (each worker thread takes its stack and its own heap), the outputs'
// workers run out of memory at different moments on different machines: the run ends by
// itself, either with its outputs whole or with exit 1 and a line that says memory ran out, and
// nothing half done is left.
TEST(WayOut, ShortOfAddressSpaceTheOutputsAreWholeOrNotThere) {
    if (test::underSanitizer()) GTEST_SKIP() << "the sanitizer cannot start under an address-space limit";
    for (const char* output : {"--frames", "--contact-sheet"})
        for (long long megabytes : {50, 70, 90}) {
            SCOPED_TRACE(std::string(output) + " in " + std::to_string(megabytes) + " MB");
            // New for each of the six runs, so that a file left by one cannot be taken for the
            // output of the next.
            test::ScratchDirectory dir;
            prepareDirectory(dir);
            test::Launch run;
            // Both targets exist already, so each run also shows whether a failure spares the old
            // file.
            const std::string target = std::string(output) == "--frames" ? "frames" : "old.png";
            run.args = {Program, "--headless", "--sound", "none", output, dir / target};
            run.setEnv = {{"TMPDIR", dir / "tmp"}};
            // Shifting by 20 turns megabytes into bytes: 50 becomes 52428800.
            run.addressLimit = megabytes << 20;
            run.boundSeconds = 60;
            const test::Outcome r = test::launch(run);
            ASSERT_FALSE(r.hung) << test::report(r);
            // An exception that escapes a thread would end the process by SIGABRT, and that shows
            // here as a signal.
            EXPECT_EQ(r.endSignal, 0) << test::report(r);
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << test::report(r);
            if (r.exitCode == 1) {
                const std::vector<std::string> said = test::textLines(r.err);
                // Exactly one line, even if several workers ran out of memory; the ASSERT also
                // guards said[0] below.
                ASSERT_EQ(said.size(), 1u) << r.err;
                EXPECT_EQ(said[0].rfind("zarno2: ", 0), 0u) << r.err;
                EXPECT_NE(said[0].find("memory"), std::string::npos) << r.err;
            }
            EXPECT_TRUE(test::entries(dir.path / "tmp").empty()) << "left in the temp directory";
            const std::string end("IEND\xAE\x42\x60\x82", 8);
            for (const fs::path& place : {dir.path, dir.path / "frames"})
                for (const std::string& name : test::entries(place)) {
                    EXPECT_NE(name.front(), '.') << "a temporary was left";
                    // The run's directory also holds bin, tmp and frames, and files that are not
                    // pictures; the check for a whole picture does not apply to them.
                    if (!fs::is_regular_file(place / name) || name.find(".png") == std::string::npos) continue;
                    const std::string bytes = test::readFile((place / name).string());
                    // The keys of OldFiles are relative to the run's directory, so 00001.png found
                    // in frames is looked up as frames/00001.png.
                    const auto known = OldFiles.find(place == dir.path ? name : "frames/" + name);
                    const bool old = known != OldFiles.end() && bytes == known->second;
                    // The old files are short texts without a PNG ending, so they pass only if
                    // they are byte for byte unchanged. Anything else must be a complete picture.
                    EXPECT_TRUE(old || (bytes.size() > 8 && bytes.compare(bytes.size() - 8, 8, end) == 0))
                        << name << " is cut short";
                }
        }
}

}  // namespace
}  // namespace zarno
