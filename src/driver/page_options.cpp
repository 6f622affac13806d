#include "driver/page_options.h"

#include <charconv>
#include <set>

namespace zarno {

namespace {

bool setOption(std::string_view name, std::string_view value, PageOptions& o, std::string& error) {
    const std::string quoted = "\"" + std::string(value) + "\"";
    if (name == "clock") {
        if (value != "real" && value != "virtual") {
            error = "clock takes real or virtual, not " + quoted;
            return false;
        }
        o.virtualClock = value == "virtual";
    } else if (name == "log") {
        if (value != "0" && value != "1") {
            error = "log takes 0 or 1, not " + quoted;
            return false;
        }
        o.frameLog = value == "1";
    } else if (name == "sound") {
        if (value != "none" && value != "gus") {
            error = "sound takes none or gus, not " + quoted;
            return false;
        }
        o.sound = std::string(value);
    } else if (name == "frame") {
        uint32_t frame = 0;
        const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), frame);
        if (fault != std::errc() || end != value.data() + value.size() || frame == 0) {
            error = "frame takes a frame number from 1, not " + quoted;
            return false;
        }
        o.holdFrame = frame;
    } else {
        error = "unknown parameter \"" + std::string(name) + "\" (the page takes clock, log, sound and frame)";
        return false;
    }
    return true;
}

}  // namespace

bool parsePageQuery(std::string_view query, PageOptions& options, std::string& error) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    PageOptions parsed;
    std::set<std::string, std::less<>> seen;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        if (!seen.insert(std::string(name)).second) {
            error = "\"" + std::string(name) + "\" is given twice";
            return false;
        }
        if (!setOption(name, value, parsed, error)) return false;
    }
    options = parsed;
    return true;
}

}  // namespace zarno
