/*
 * Turns the query of the page's address into a PageOptions. parsePageQuery splits the text at each
 * '&' and at the first '=', undoes the escapes in the value, and hands each pair to setOption,
 * which checks it and fills one field. The first bad, unknown or repeated parameter ends the parse
 * with a one-line error.
 */
#include "driver/page_options.h"

#include <charconv>
#include <set>

#include "driver/show_places.h"

namespace zarno {

namespace {

// Deviation: the original read no parameters; these are the page's conveniences and test hooks.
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
        if (value != "ask" && value != "none" && value != "gus") {
            error = "sound takes ask, none or gus, not " + quoted;
            return false;
        }
        o.sound = std::string(value);
    } else if (name == "frame") {
        uint32_t frame = 0;
        // from_chars takes no sign or leading blank and reports a number too large for 32 bits;
        // the end check refuses trailing characters, so "12x" fails although 12 was read.
        const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), frame);
        if (fault != std::errc() || end != value.data() + value.size() || frame == 0) {
            error = "frame takes a frame number from 1, not " + quoted;
            return false;
        }
        o.holdFrame = frame;
    } else if (name == "t") {
        // The place is parsed only to check it: a scene is refused here, and the text itself is
        // what goes into o.start.
        Place place;
        std::string why;
        if (!parsePlace(value, place, why) || place.kind == Place::Scene) {
            error = "t takes a show time M:SS or M:SS.ss or a frame number, not " + quoted;
            return false;
        }
        o.start = std::string(value);
    } else if (name == "inspect") {
        if (value != "0" && value != "1") {
            error = "inspect takes 0 or 1, not " + quoted;
            return false;
        }
        o.inspect = value == "1";
    } else {
        error =
            "unknown parameter \"" + std::string(name) + "\" (the page takes clock, log, sound, frame, t and inspect)";
        return false;
    }
    return true;
}

// Gives -1 for a character that is no hex digit, which unescaped relies on to leave a stray '%'
// alone.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An address's escapes undone: "%3A" is ':', '+' a blank; a '%' without two hex digits stays.
std::string unescaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            // For "%3A" this is 3 * 16 + 10 = 58, the code of ':'; the loop then skips both
            // digits.
            out += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

bool parsePageQuery(std::string_view query, PageOptions& options, std::string& error) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    // Filled apart from the caller's options, which stay untouched on failure and are replaced
    // whole on success.
    PageOptions parsed;
    std::set<std::string, std::less<>> seen;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // Without another '&' the rest becomes empty, which ends the loop.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        // Unescaping comes after the splitting, so "%26" in a value gives a '&' that separates
        // nothing. A name without '=' gets an empty value.
        const std::string value = unescaped(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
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
