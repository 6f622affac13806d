// The address of the page: what each parameter asks for, and the one line for a bad one.
#include <gtest/gtest.h>

#include "driver/page_options.h"

namespace zarno {
namespace {

// Runs parsePageQuery over two tables of page queries, one it must accept and one it must refuse.
// An accepted query is parsed into a fresh PageOptions, whose fields are compared with the row, so
// a row also pins the defaults of what it leaves out. A refused one must return false with the
// exact message and leave the sound set beforehand as it was.
struct QueryCase {
    const char* query;
    bool virtualClock, frameLog;
    const char* sound;
    uint32_t holdFrame;
    bool inspect = false;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << '"' << c.query << '"'; }

class GoodQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(GoodQuery, AsksForTheShowItNames) {
    const QueryCase& c = GetParam();
    PageOptions o;
    std::string error;
    // Stops here on a refusal, since the comparisons below would only add noise to the parser's
    // message.
    ASSERT_TRUE(parsePageQuery(c.query, o, error)) << error;
    EXPECT_EQ(o.virtualClock, c.virtualClock);
    EXPECT_EQ(o.frameLog, c.frameLog);
    EXPECT_EQ(o.sound, c.sound);
    EXPECT_EQ(o.holdFrame, c.holdFrame);
    EXPECT_EQ(o.inspect, c.inspect);
}

// The leading question mark is optional and empty pieces are skipped: "?log=0&&frame=705&" gives
// just log 0 and frame 705. 4294967295 is the largest uint32_t.
INSTANTIATE_TEST_SUITE_P(Cases, GoodQuery,
                         ::testing::Values(QueryCase{"", false, false, "", 0}, QueryCase{"?", false, false, "", 0},
                                           QueryCase{"?clock=virtual&log=1&sound=gus", true, true, "gus", 0},
                                           QueryCase{"clock=real&sound=none", false, false, "none", 0},
                                           QueryCase{"?log=0&&frame=705&", false, false, "", 705},
                                           QueryCase{"?frame=4294967295", false, false, "", 4294967295u},
                                           QueryCase{"?inspect=1&frame=300", false, false, "", 300, true},
                                           QueryCase{"?inspect=0", false, false, "", 0, false}));

struct BadCase {
    const char* query;
    const char* error;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << '"' << c.query << '"'; }

class BadQuery : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadQuery, GetsOneLineAndChangesNothing) {
    const BadCase& c = GetParam();
    PageOptions o;
    // Neither empty nor a value the parser accepts, so any write to it shows.
    o.sound = "kept";
    std::string error;
    EXPECT_FALSE(parsePageQuery(c.query, o, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(o.sound, "kept");
}

// In "?sound=gus&colour=red" the valid sound comes before the failure, so storing values while
// parsing would leave "gus" behind. 4294967296 would wrap to 0 in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadQuery,
    ::testing::Values(BadCase{"?clock=fast", "clock takes real or virtual, not \"fast\""},
                      BadCase{"?clock", "clock takes real or virtual, not \"\""},
                      BadCase{"?log=yes", "log takes 0 or 1, not \"yes\""},
                      BadCase{"?sound=loud", "sound takes ask, none or gus, not \"loud\""},
                      BadCase{"?frame=0", "frame takes a frame number from 1, not \"0\""},
                      BadCase{"?frame=12x", "frame takes a frame number from 1, not \"12x\""},
                      BadCase{"?frame=4294967296", "frame takes a frame number from 1, not \"4294967296\""},
                      BadCase{"?sound=gus&colour=red",
                              "unknown parameter \"colour\" (the page takes clock, log, sound, frame, t and inspect)"},
                      BadCase{"?log=1&log=0", "\"log\" is given twice"},
                      BadCase{"?inspect=yes", "inspect takes 0 or 1, not \"yes\""}));

}  // namespace
}  // namespace zarno
