/*
 * Tests the block of extended memory that holds the pack, and how file bytes get into it. The
 * StoreTest cases use the 320 KB block that the fixture has allocated and locked, addressing it
 * from PackStart and then running the allocate, lock, unlock and free calls. The TailTest cases
 * write a scratch file and let loadFileTail copy its end into that block through a transfer
 * buffer. The MemoryUnit cases cover the start-up report, opening and reading files, and the
 * choice of pack file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/buffers.h"
#include "platform/extended.h"
#include "platform/file.h"
#include "store/extended_block.h"
#include "store/store_fixture.h"
#include "support/scratch_dir.h"

namespace zarno::test {
namespace {

using Bytes = std::vector<uint8_t>;
// 320 * 1024, the size the fixture asks of allocExtended in kilobytes, so PackStart + 327679 is
// the last address inside.
constexpr uint32_t BlockBytes = 327680;

TEST_F(StoreTest, BlockAddressesStartAboveTheFirstMegabyte) {
    EXPECT_EQ(PackStart, platform::ExtendedBase);
    EXPECT_TRUE(platform::inBlock(PackStart));
    EXPECT_TRUE(platform::inBlock(PackStart + BlockBytes - 1));
    EXPECT_FALSE(platform::inBlock(PackStart + BlockBytes));
    EXPECT_FALSE(platform::inBlock(PackStart - 1));
    EXPECT_FALSE(platform::inBlock(0));
}

TEST_F(StoreTest, WordsAreLittleEndianAndReadsOutsideGiveZero) {
    // The word straddles the 64 KB boundary at offset 0x20000: its low byte 0x34 lies at 0x1FFFF
    // and its high byte 0x12 at 0x20000.
    put(0x1FFFF, {0x34, 0x12});
    EXPECT_EQ(platform::readWord(PackStart + 0x1FFFF), 0x1234);
    put(BlockBytes - 1, {0xAB});
    EXPECT_EQ(platform::readByte(PackStart + BlockBytes - 1), 0xAB);
    EXPECT_EQ(platform::readWord(PackStart + BlockBytes - 1), 0x00AB) << "the high byte lies past the block";
    EXPECT_EQ(platform::readByte(PackStart + BlockBytes), 0);
    EXPECT_EQ(platform::readByte(0), 0);
    EXPECT_EQ(platform::readByte(0xFFFFFFFF), 0);
    EXPECT_EQ(platform::readWord(0xFFFFFFFF), 0);
}

TEST_F(StoreTest, WritesKeepOnlyThePartInsideTheBlock) {
    const Bytes eight(8, 0x5A);
    platform::writeBytes(PackStart - 4, eight.data(), 8);
    platform::writeBytes(PackStart + BlockBytes - 4, eight.data(), 8);
    // This address plus 8 wraps to 4 in 32-bit arithmetic, so an end computed that way would lie
    // below the start. None of these bytes belongs to the block.
    platform::writeBytes(0xFFFFFFFC, eight.data(), 8);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(platform::readByte(PackStart + i), 0x5A);
        EXPECT_EQ(platform::readByte(PackStart + BlockBytes - 1 - i), 0x5A);
    }
    EXPECT_EQ(platform::readByte(PackStart + 4), 0);
    EXPECT_EQ(platform::readByte(PackStart + BlockBytes - 5), 0);
}

// The fixture already holds the block locked, so the order counts: a free is refused until
// unlockExtended has run, and a second allocation until the free has succeeded.
TEST_F(StoreTest, DriverResultsForTheBlock) {
    EXPECT_EQ(allocExtended(320), 0xFFFF) << "one block at a time";
    EXPECT_EQ(lockExtended(0x4242), 0u);
    EXPECT_EQ(freeExtended(handle), 0) << "a locked block is not freed";
    unlockExtended(handle);
    EXPECT_EQ(freeExtended(0x4242), 0);
    EXPECT_EQ(freeExtended(handle), 1);
    EXPECT_FALSE(platform::inBlock(PackStart));
    EXPECT_EQ(platform::readByte(PackStart), 0);
    EXPECT_EQ(lockExtended(handle), 0u);
    EXPECT_EQ(freeExtended(handle), 0) << "already freed";
    EXPECT_NE(allocExtended(320), 0xFFFF);
}

TEST(MemoryUnit, InitWritesTheBannerAndTheTwoReportLines) {
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(initFlatMemory());
    const std::string out = ::testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    for (size_t at = 0, next; (next = out.find('\n', at)) != std::string::npos; at = next + 1)
        lines.push_back(out.substr(at, next - at));
    ASSERT_EQ(lines.size(), 3u) << out;
    EXPECT_FALSE(lines[0].empty());
    EXPECT_EQ(lines[1], "Local A20 line   : enabled!");
    EXPECT_THAT(lines[2], ::testing::MatchesRegex("memory libre     : [1-9][0-9]*KB"));
}

TEST(MemoryUnit, FreeKilobytesIsTheSystemsAvailableMemory) {
    std::ifstream info("/proc/meminfo");
    std::string key;
    unsigned long kb = 0;
    while (info >> key && key != "MemAvailable:") info.ignore(256, '\n');
    info >> kb;
    const double reported = platform::xmsFreeKilobytes();
    EXPECT_GT(reported, 0);
    // The two figures are sampled at different moments, so they may differ by a fifth plus 1024
    // KB: for 8,000,000 KB that allows 1,601,024.
    EXPECT_NEAR(reported, double(kb), double(kb) * 0.2 + 1024);
}

// A file of junk followed by a tail of recognisable bytes.
class TailTest : public StoreTest {
protected:
    void write(uint32_t junk, uint32_t tailBytes) {
        path = dir / "tail.bin";
        tail.resize(tailBytes);
        // The factor 7 alone repeats every 251 bytes. Adding i / 65532 shifts the pattern by one
        // for each full read, so a chunk stored in the wrong place does not match: byte 0 is 3 and
        // byte 65532 is 151.
        for (uint32_t i = 0; i < tailBytes; ++i) tail[i] = uint8_t((i * 7 + i / 65532 + 3) % 251);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string prefix(junk, '\xAA');
        out.write(prefix.data(), std::streamsize(prefix.size()));
        out.write(reinterpret_cast<const char*>(tail.data()), std::streamsize(tail.size()));
    }
    ScratchDirectory dir;
    std::string path;
    Bytes tail;
};

class TailSplitTest : public TailTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(TailSplitTest, TheLastNBytesLandInTheBlockThroughReadsOfAtMost65532) {
    const uint32_t n = GetParam();
    // With 1000 bytes of junk in front, a load from the start of the file would deliver 0xAA
    // instead of the tail.
    write(1000, n);
    int file = -1;
    ASSERT_EQ(openForReading(path, file), 0);
    Bytes transfer(BlockSize, 0xEE);
    EXPECT_EQ(loadFileTail(file, transfer.data(), n, PackStart), 0);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(platform::readByte(PackStart + i), tail[i]) << "byte " << i;
    EXPECT_EQ(platform::readByte(PackStart + n), 0);

    // The transfer buffer still shows the last read over the one before it.
    const uint32_t chunk = 65532;
    if (n == 0) {
        EXPECT_EQ(transfer, Bytes(BlockSize, 0xEE));
    } else {
        // Subtracting 1 first makes an exact multiple count as a full last read, not an empty one:
        // 131064 gives 65532, 65533 gives 1 and 290824 gives 28696.
        const uint32_t last = n - (n - 1) / chunk * chunk;
        EXPECT_TRUE(std::equal(transfer.begin(), transfer.begin() + last, tail.end() - last));
        if (n > chunk) {
            // Where the last read but one began in the tail, 196596 for a length of 290824. The
            // final read covers only its first bytes, so the rest of it is still in the buffer.
            const uint32_t before = n - last - chunk;
            EXPECT_TRUE(std::equal(transfer.begin() + last, transfer.begin() + chunk, tail.begin() + before + last));
        }
    }
    EXPECT_EQ(Bytes(transfer.begin() + 65532, transfer.end()), Bytes(4, 0xEE)) << "no read is longer than 65,532";
    ::close(file);
}

INSTANTIATE_TEST_SUITE_P(Lengths, TailSplitTest, ::testing::Values(0u, 1u, 65532u, 65533u, 131064u, 290824u));

TEST_F(TailTest, FileShorterThanTheTailIsAFailedRead) {
    write(0, 100);
    int file = -1;
    ASSERT_EQ(openForReading(path, file), 0);
    Bytes transfer(BlockSize, 0xEE);
    EXPECT_EQ(loadFileTail(file, transfer.data(), 101, PackStart), 1);
    // The first byte of the pattern is 3, so a copied byte would show here.
    EXPECT_EQ(platform::readByte(PackStart), 0) << "nothing was copied";
    ::close(file);
}

TEST_F(TailTest, BadHandleIsAFailedRead) {
    Bytes transfer(BlockSize, 0);
    EXPECT_EQ(loadFileTail(-1, transfer.data(), 10, PackStart), 1);
}

TEST(MemoryUnit, OpenForReadingKeepsTheHandleWhenRefused) {
    int file = 1234;
    EXPECT_EQ(openForReading("/nonexistent/zarno2.exe", file), 1);
    EXPECT_EQ(file, 1234);
    EXPECT_EQ(openForReading("/proc/self/exe", file), 0);
    EXPECT_NE(file, 1234);
    ::close(file);
}

// Only a regular file opens, at once and whatever it is; the reason is kept for the message.
TEST(MemoryUnit, OpenForReadingRefusesAtOnceWhatIsNoRegularFile) {
    ScratchDirectory dir;
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the test.
    mkfifo((dir / "fifo").c_str(), 0644);
    struct Case {
        std::string path, reason;
    };
    for (const Case& c :
         {Case{dir / "fifo", "not a regular file"}, Case{"/dev/null", "not a regular file"},
          Case{dir.path.string(), "is a directory"}, Case{dir / "absent", "No such file or directory"}}) {
        int file = 1234;
        EXPECT_EQ(openForReading(c.path, file), 1) << c.path;
        EXPECT_EQ(file, 1234);
        EXPECT_EQ(platform::fileError(), c.reason) << c.path;
    }
}

// A read that meets the end of the file before the count is a failed read, not a short one.
TEST(MemoryUnit, AReadThatEndsEarlyIsAFailedRead) {
    ScratchDirectory dir;
    std::ofstream(dir / "ten", std::ios::binary) << "0123456789";
    int file = -1;
    ASSERT_EQ(openForReading(dir / "ten", file), 0);
    uint8_t buffer[20] = {};
    EXPECT_FALSE(platform::readInto(file, buffer, 20));
    EXPECT_EQ(platform::fileError(), "ends after 10 of 20 bytes");
    // The failed read has used up the file, so the position is set anew: 4 from the end of ten
    // bytes is offset 6.
    ASSERT_TRUE(platform::seekFromEnd(file, -4));
    EXPECT_TRUE(platform::readInto(file, buffer, 4));
    EXPECT_EQ(std::string(buffer, buffer + 4), "6789");
    EXPECT_FALSE(platform::seekFromEnd(file, -11));
    EXPECT_EQ(platform::fileError(), "holds 10 bytes, fewer than the 11 to read from its end");
    ::close(file);
}

TEST(MemoryUnit, PackFileIsTheProgramUnlessAnotherIsChosen) {
    EXPECT_EQ(platform::packFilePath(), "/proc/self/exe");
    platform::setPackFilePath("other.pak");
    EXPECT_EQ(platform::packFilePath(), "other.pak");
    // The choice outlives this test, so the default is put back for the tests that follow.
    platform::setPackFilePath("/proc/self/exe");
}

}  // namespace
}  // namespace zarno::test
