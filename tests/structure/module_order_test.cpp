// The modules of src/ depend on each other one way only. Every quoted #include under src/ is
// read and held against the order below; a platform implementation (a folder in src/platform/)
// is a unit of its own that only the entry point in driver/ reaches into, and that includes
// nothing of ours but the shared platform and the viewer's arithmetic. Every #include <...> is
// held against what the module may use of the system: only platform/ reaches the operating
// system, SDL, libxmp and the browser.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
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

// Where a header in angle brackets comes from.
enum class Library { Cpp, Intrinsics, Png, Sdl, Xmp, Emscripten, System };

// The C++ library's headers. <csignal> is not among them here: a signal's disposition is the
// operating system's, and only the platform changes it.
// clang-format off
const std::set<std::string> CppHeaders = {
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "cassert", "cctype", "cerrno", "cfenv",
    "cfloat", "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "compare", "complex", "concepts",
    "condition_variable", "coroutine", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctime",
    "cuchar", "cwchar", "cwctype", "deque", "exception", "execution", "filesystem", "format", "forward_list",
    "fstream", "functional", "future", "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream",
    "iterator", "latch", "limits", "list", "locale", "map", "memory", "memory_resource", "mutex", "new", "numbers",
    "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex", "scoped_allocator",
    "semaphore", "set", "shared_mutex", "source_location", "span", "sstream", "stack", "stdexcept", "stop_token",
    "streambuf", "string", "string_view", "syncstream", "system_error", "thread", "tuple", "type_traits",
    "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility", "valarray", "variant", "vector",
    "version"};
// clang-format on

Library libraryOf(const std::string& header) {
    static const std::regex intrinsics(R"re([a-z0-9]*intrin\.h|wasm_simd128\.h)re");
    if (CppHeaders.count(header)) return Library::Cpp;
    if (std::regex_match(header, intrinsics)) return Library::Intrinsics;
    if (header == "png.h") return Library::Png;
    if (header == "SDL.h" || header.rfind("SDL2/", 0) == 0) return Library::Sdl;
    if (header == "xmp.h") return Library::Xmp;
    if (header == "emscripten.h" || header.rfind("emscripten/", 0) == 0) return Library::Emscripten;
    return Library::System;
}

// Why file (relative to src/) may not include <header>, or "" when it may. Every module takes
// the C++ library and the compiler's vector intrinsics; export/ writes the PNGs with libpng;
// platform/ takes the operating system's headers and libxmp's, its SDL implementation SDL's and
// its web implementation Emscripten's.
std::string systemVerdict(const fs::path& file, const std::string& header) {
    const Place from = placeOf(file);
    const Library library = libraryOf(header);
    if (library == Library::Cpp || library == Library::Intrinsics) return "";
    if (library == Library::Png && from.module == "export") return "";
    if (from.module != "platform") {
        const char* what = library == Library::Png ? "libpng, which only export/ uses for its PNGs"
                                                   : "the system's; only platform/ includes it";
        return "<" + header + "> is " + what;
    }
    if (library == Library::Sdl && from.implementation != "sdl")
        return "<" + header + "> is SDL's; only platform/sdl/ includes it";
    if (library == Library::Emscripten && from.implementation != "web")
        return "<" + header + "> is Emscripten's; only platform/web/ includes it";
    if (library == Library::Png) return "<" + header + "> is libpng, which only export/ uses for its PNGs";
    return "";
}

struct Include {
    fs::path file;  // relative to src/
    int line;
    fs::path target;
    bool system = false;  // <target> rather than "target"
};

std::vector<Include> includesUnder(const fs::path& src) {
    const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const std::regex angled(R"re(^\s*#\s*include\s*<([^>]+)>)re");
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
            else if (std::regex_search(text, match, angled))
                found.push_back({fs::relative(entry.path(), src), number, match[1].str(), true});
        }
    }
    return found;
}

const fs::path Src = fs::path(ZARNO_SOURCE_DIR) / "src";

TEST(ModuleOrder, EveryIncludeUnderSrcFollowsTheOrder) {
    const std::vector<Include> includes = includesUnder(Src);
    ASSERT_FALSE(includes.empty()) << "no #include found under " << Src;
    for (const Include& i : includes) {
        const std::string why = i.system ? systemVerdict(i.file, i.target.string()) : verdict(i.file, i.target, Src);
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

TEST(ModuleOrder, OnlyThePlatformIncludesTheSystemsHeaders) {
    struct Case {
        const char* file;
        const char* header;
        bool allowed;
    };
    const Case cases[] = {
        {"export/recorder.cpp", "vector", true},
        {"display/blur_avx2.cpp", "immintrin.h", true},
        {"display/blur_simd128.cpp", "wasm_simd128.h", true},
        {"export/png_writer.cpp", "png.h", true},
        {"store/pack.cpp", "png.h", false},
        {"export/recorder.cpp", "poll.h", false},
        {"export/sink_queue.cpp", "pthread.h", false},
        {"export/recorder.cpp", "csignal", false},
        {"driver/main.cpp", "sys/wait.h", false},
        {"music/playback.cpp", "xmp.h", false},
        {"platform/sound_kit.cpp", "xmp.h", true},
        {"platform/posix/posix_processes.cpp", "spawn.h", true},
        {"platform/sdl/sdl_video.cpp", "SDL.h", true},
        {"platform/video.cpp", "SDL.h", false},
        {"platform/web/page.cpp", "emscripten.h", true},
        {"platform/sdl/sdl_video.cpp", "emscripten/heap.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(systemVerdict(c.file, c.header).empty(), c.allowed) << c.file << " including <" << c.header << ">";
}

}  // namespace
}  // namespace zarno
