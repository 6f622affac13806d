// The modules of src/ depend on each other one way only. Every quoted #include under src/ is
// read and held against the order below; a platform implementation (a folder in src/platform/)
// is a unit of its own that only the entry point in driver/ reaches into, and that includes
// nothing of ours but the shared platform and the viewer's arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace zarno {
namespace {

namespace fs = std::filesystem;

// Each module may include the modules before it and itself, none after it.
const std::vector<std::string> ModuleOrder = {"view",    "platform", "core",  "timing", "store",
                                              "display", "effects",  "music", "export", "driver"};

std::optional<size_t> rankOf(const std::string& module) {
    const auto at = std::find(ModuleOrder.begin(), ModuleOrder.end(), module);
    if (at == ModuleOrder.end()) return std::nullopt;
    return size_t(at - ModuleOrder.begin());
}

struct Place {
    std::string module;          // the first folder below src/
    std::string implementation;  // the folder below src/platform/, or "" for the shared files
};

// path is relative to src/: "effects/zoom.cpp", "platform/sdl/sdl_video.cpp".
Place placeOf(const fs::path& path) {
    std::vector<std::string> parts(path.begin(), path.end());
    Place place{parts.empty() ? "" : parts[0], ""};
    if (place.module == "platform" && parts.size() >= 3) place.implementation = parts[1];
    return place;
}

// Why file (relative to src/) may not include target, or "" when it may.
std::string verdict(const fs::path& file, const fs::path& target, const fs::path& src) {
    if (!fs::exists(src / target)) return "\"" + target.string() + "\" names no file under src/";
    const Place from = placeOf(file), to = placeOf(target);
    const auto fromRank = rankOf(from.module), toRank = rankOf(to.module);
    if (!fromRank) return from.module + "/ is not in the module order";
    if (!toRank) return to.module + "/ is not in the module order";
    if (!to.implementation.empty() && to.implementation != from.implementation && from.module != "driver")
        return target.string() + " belongs to the platform implementation " + to.implementation +
               "; only its own folder and the entry point in driver/ include it";
    if (!from.implementation.empty() && to.module != "platform" && to.module != "view")
        return "a platform implementation includes only platform/ and view/, not " + target.string();
    if (*toRank > *fromRank)
        return from.module + "/ comes before " + to.module + "/ in the module order, so it may not include " +
               target.string();
    return "";
}

struct Include {
    fs::path file;  // relative to src/
    int line;
    fs::path target;
};

std::vector<Include> includesUnder(const fs::path& src) {
    const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        int number = 0;
        for (std::string text; std::getline(in, text);) {
            ++number;
            std::smatch match;
            if (std::regex_search(text, match, quoted))
                found.push_back({fs::relative(entry.path(), src), number, match[1].str()});
        }
    }
    return found;
}

const fs::path Src = fs::path(ZARNO_SOURCE_DIR) / "src";

TEST(ModuleOrder, EveryIncludeUnderSrcFollowsTheOrder) {
    const std::vector<Include> includes = includesUnder(Src);
    ASSERT_FALSE(includes.empty()) << "no #include found under " << Src;
    for (const Include& i : includes) {
        const std::string why = verdict(i.file, i.target, Src);
        if (!why.empty()) ADD_FAILURE() << "src/" << i.file.string() << ":" << i.line << ": " << why;
    }
}

TEST(ModuleOrder, TheRulesTellUpwardFromDownward) {
    struct Case {
        const char* file;
        const char* target;
        bool allowed;
    };
    const Case cases[] = {
        {"effects/zoom.cpp", "core/buffers.h", true},
        {"effects/zoom.cpp", "effects/zoom.h", true},
        {"music/playback.cpp", "driver/lifecycle.h", false},
        {"core/random.cpp", "display/film_look.h", false},
        {"platform/timer.cpp", "platform/sdl/sdl_platform.h", false},
        {"platform/virtual/virtual_platform.cpp", "platform/sdl/sdl_platform.h", false},
        {"platform/sdl/sdl_video.cpp", "platform/dac.h", true},
        {"platform/sdl/sdl_video.cpp", "core/buffers.h", false},
        {"platform/sdl/sdl_video.cpp", "view/crt_look.h", true},
        {"view/crt_look.cpp", "platform/dac.h", false},
        {"display/present.cpp", "platform/virtual/virtual_platform.h", false},
        {"driver/main.cpp", "platform/sdl/sdl_platform.h", true},
        {"driver/main.cpp", "driver/no_such_file.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verdict(c.file, c.target, Src).empty(), c.allowed) << c.file << " including " << c.target;
}

}  // namespace
}  // namespace zarno
