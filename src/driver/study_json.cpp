/*
 * Writes what was recorded about one frame as JSON text: stateJson tells how the frame was made,
 * and paletteJson lists its 256 colours. Small helpers build the text by joining strings, and each
 * section of the state has a function of its own that returns a finished value for stateJson to
 * put in place. Values are inserted as they are, so text must pass through quoted first, while
 * numbers, null and nested objects go in bare. Nested values are told their indent level by the
 * caller, which must match the depth at which they are placed.
 */
#include "driver/study_json.h"

#include <cstdio>
#include <string_view>

#include "driver/how_it_works.h"
#include "driver/show_places.h"
#include "platform/dac.h"

namespace zarno {

namespace {

// Texts of our own: printable ASCII but for the quote and the backslash, which are escaped.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string number(long long value) { return std::to_string(value); }

// The members of an object one to a line, at an indent of two blanks a level.
class Object {
public:
    // The level is that of the closing brace; members stand one level deeper. The opening brace
    // gets no indent, because it follows a key on the same line.
    explicit Object(int level) : level_(level) {}
    Object& add(std::string_view key, const std::string& value) {
        // Empty output marks the first member, which opens the object; later ones first end the
        // line before with a comma. The key is quoted here, but the value must already be valid
        // JSON.
        out_ += (out_.empty() ? "{\n" : ",\n") + std::string(2 * (level_ + 1), ' ') + quoted(key) + ": " + value;
        return *this;
    }
    // Leaves the object as it was and returns a new string, so it can end a chain of calls on a
    // temporary.
    std::string done() const { return out_.empty() ? "{}" : out_ + "\n" + std::string(2 * level_, ' ') + "}"; }

private:
    int level_;
    std::string out_;
};

// Short objects and numbers on one line.
std::string inlineObject(std::initializer_list<std::pair<std::string_view, std::string>> members) {
    std::string out = "{";
    // A size above 1 means that something follows the opening brace, so a comma is due.
    for (const auto& [key, value] : members) out += (out.size() > 1 ? ", " : "") + quoted(key) + ": " + value;
    return out + "}";
}

// Items one to a line, at the given level.
std::string list(const std::vector<std::string>& items, int level) {
    if (items.empty()) return "[]";
    std::string out = "[\n";
    // The last item gets no comma, since JSON does not allow one before the closing bracket.
    for (size_t i = 0; i < items.size(); ++i)
        out += std::string(2 * (level + 1), ' ') + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
    return out + std::string(2 * level, ' ') + "]";
}

// Numbers sixteen to a line.
template <class Items, class Text>
std::string packedList(const Items& items, int level, Text text) {
    std::vector<std::string> lines;
    std::string line;
    size_t n = 0;
    for (const auto& item : items) {
        if (!line.empty()) line += ", ";
        line += text(item);
        if (++n % 16 == 0) {
            // A full line ends in a comma only when more items follow. Forty items make lines of
            // 16, 16 and 8; with 32, the second line ends bare and nothing is left over for a
            // third.
            lines.push_back(line + (n < items.size() ? "," : ""));
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    if (lines.empty()) return "[]";
    std::string out = "[\n";
    for (const std::string& l : lines) out += std::string(2 * (level + 1), ' ') + l + "\n";
    return out + std::string(2 * level, ' ') + "]";
}

const char* loopKindName(LoopKind kind) {
    switch (kind) {
        case LoopKind::Timed: return "timed";
        case LoopKind::Counted: return "counted";
        case LoopKind::Hold: return "hold";
        case LoopKind::Zoom: return "zoom";
    }
    // Reached only by a value outside the four kinds; having no default case lets a compiler warn
    // when a new kind is not handled.
    return "";
}

std::string loopJson(const FrameStudy& s) {
    // A frame drawn outside a recorded loop gets null, so a reader can tell it from a loop with
    // zero progress.
    if (!s.loop) return "null";
    return inlineObject({{"kind", quoted(loopKindName(s.loop->kind))},
                         {"limit", number(s.loop->limit)},
                         {"progress", number(s.loop->progress)}});
}

std::string stagesJson(const FrameStudy& s) {
    std::vector<std::string> items;
    for (size_t i = 0; i < s.stages.size(); ++i) {
        const StageInfo& info = stageInfo(s.stages[i].stage);
        // The index counts from 1 and is the same number that goes into stageFileName, so the
        // entry and its file name agree. Items keep the order in which the stages were recorded.
        items.push_back(
            inlineObject({{"index", number(long(i + 1))},
                          {"key", quoted(info.key)},
                          {"name", quoted(info.name)},
                          {"buffer", quoted(info.buffer == StageBuffer::HalfFrame ? "half frame" : "frame buffer")},
                          {"file", quoted(stageFileName(i + 1, s.stages[i].stage))}}));
    }
    return list(items, 1);
}

std::string randomJson(const FrameStudy& s) {
    // This object is a member of the outermost one, hence level 1, and its list of draws sits one
    // deeper at level 2. Each draw is written as a pair in square brackets.
    return Object(1)
        .add("count", number(long(s.draws.size())))
        .add("drawnBefore", number(static_cast<long long>(s.drawsBefore)))
        .add("seedAfter", number(s.seedAfter))
        .add("draws", packedList(s.draws, 2,
                                 [](const auto& d) { return "[" + number(d.first) + ", " + number(d.second) + "]"; }))
        .done();
}

std::string filmLookJson(const FrameStudy& s) {
    std::vector<std::string> scratches;
    for (const ScratchStudy& c : s.scratches)
        scratches.push_back(inlineObject({{"column", number(c.column)}, {"colour", number(c.colour)}}));
    // Null means that no shake was recorded, which differs from a recorded shake of 0, 0.
    const std::string shake =
        s.shake ? inlineObject({{"dx", number(s.shake->first)}, {"dy", number(s.shake->second)}}) : "null";
    return Object(1).add("scratches", list(scratches, 2)).add("shake", shake).done();
}

std::string starburstJson(const FrameStudy& s) {
    // Without rays the whole section is null and not an object with an empty list; discsJson does
    // the same for discs.
    if (s.rays.empty()) return "null";
    std::vector<std::string> rays;
    for (const RayStudy& r : s.rays)
        rays.push_back(inlineObject({{"from", "[" + number(r.x1) + ", " + number(r.y1) + "]"},
                                     {"to", "[" + number(r.x2) + ", " + number(r.y2) + "]"},
                                     {"colour", number(r.colour)}}));
    return Object(1).add("rays", list(rays, 2)).done();
}

std::string discsJson(const FrameStudy& s) {
    if (s.discs.empty()) return "null";
    std::vector<std::string> discs;
    for (const DiscStudy& d : s.discs)
        discs.push_back(inlineObject({{"x", number(d.x)}, {"y", number(d.y)}, {"radius", number(d.radius)}}));
    return list(discs, 1);
}

std::string flightJson(const FrameStudy& s) {
    if (!s.flight) return "null";
    // The camera looks along the map's rows and moves two of them on every frame.
    return inlineObject({{"row", number(s.flight->row)},
                         {"column", number(s.flight->column)},
                         {"height", number(s.flight->height)},
                         {"heading", inlineObject({{"columns", "0"}, {"rows", "2"}})}});
}

std::string paletteStateJson(const FrameStudy& s) {
    // Turns the set of flags into a list of the indices that are set, in ascending order; with
    // none set, packedList gives "[]".
    std::vector<int> written;
    for (int i = 0; i < 256; ++i)
        if (s.written.test(static_cast<size_t>(i))) written.push_back(i);
    return Object(1)
        .add("written", packedList(written, 2, [](int i) { return number(i); }))
        .add("fadeSteps", number(fadeSteps(s.dac)))
        .add("halfFrameDimmedBy", number(s.halfFrameDimmed ? 20 : 0))
        .done();
}

std::string sourcesJson(const FrameStudy& s) {
    // The height comes from dividing 65536 by this width, so the width must not be zero. The
    // division drops an incomplete last row: a width of 320 would give 204 rows and leave 256
    // bytes out.
    const int width = pictureBufferWidth(s.scene);
    return Object(1)
        .add("halfFrame",
             inlineObject({{"file", quoted("source-half-frame.png")}, {"width", "160"}, {"height", "100"}}))
        .add("heldFrame",
             inlineObject({{"file", quoted("source-held-frame.png")}, {"width", "160"}, {"height", "100"}}))
        .add("pictureBuffer", inlineObject({{"file", quoted("source-picture-buffer.png")},
                                            {"width", number(width)},
                                            {"height", number(65536 / width)},
                                            {"windowOffset", number(s.windowOffset)}}))
        .add("heightMap",
             inlineObject({{"file", quoted("source-height-map.png")}, {"width", "256"}, {"height", "256"}}))
        .add("shadeMap", inlineObject({{"file", quoted("source-shade-map.png")}, {"width", "256"}, {"height", "256"}}))
        .done();
}

}  // namespace

std::string stageFileName(size_t index, Stage stage) {
    char name[64];
    // The index is padded to two digits so that names sort in stage order up to 99: index 3 begins
    // "stage-03-". A name longer than 63 characters would be cut to fit.
    std::snprintf(name, sizeof name, "stage-%02zu-%s.png", index, stageInfo(stage).key);
    return name;
}

std::string stateJson(const FrameStudy& s) {
    // Both time members come from this one value: showMicros gives it in full, showTime cut to
    // tenths. Frame 1 gives 0 and "0:00.0".
    const int64_t micros = frameTime(s.frame);
    std::vector<std::string> texts;
    for (std::string_view text : howItWorks(s.scene)) texts.push_back(quoted(text));
    const std::string animation =
        s.animation
            ? inlineObject({{"frame", number(s.animation->first)}, {"deltaFrames", number(s.animation->second)}})
            : "null";
    // Members appear in the order they are added. Every key is written for every frame, with null
    // or an empty list where nothing was recorded, so a reader need not test for missing keys.
    return Object(0)
               .add("frame", number(s.frame))
               .add("tickCount", number(s.tickCount))
               .add("showTime", quoted(showTimeText(micros)))
               .add("showMicros", number(static_cast<long long>(micros)))
               .add("scene", quoted(s.scene))
               .add("loop", loopJson(s))
               .add("animation", animation)
               .add("stages", stagesJson(s))
               .add("random", randomJson(s))
               .add("filmLook", filmLookJson(s))
               .add("starburst", starburstJson(s))
               .add("discs", discsJson(s))
               .add("zoom", s.zoomFactor ? inlineObject({{"factor", number(*s.zoomFactor)}}) : "null")
               .add("flight", flightJson(s))
               .add("palette", paletteStateJson(s))
               .add("sources", sourcesJson(s))
               .add("howItWorks", list(texts, 1))
               .done() +
           "\n";
}

std::string paletteJson(const FrameStudy& s) {
    std::vector<std::string> entries;
    for (int i = 0; i < 256; ++i) {
        // Each colour takes three bytes in a row, so entry 5 starts at byte 15.
        const uint8_t* c = s.dac.data() + 3 * i;
        char hex[8];
        // '#', six digits and the terminator fill the eight bytes exactly. The hex form holds the
        // components converted to 8 bits, while "dac" keeps them as they stand in the registers.
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", platform::dacComponentTo8Bit(c[0]),
                      platform::dacComponentTo8Bit(c[1]), platform::dacComponentTo8Bit(c[2]));
        entries.push_back(inlineObject({{"index", number(i)},
                                        {"dac", "[" + number(c[0]) + ", " + number(c[1]) + ", " + number(c[2]) + "]"},
                                        {"hex", quoted(hex)},
                                        {"written", s.written.test(static_cast<size_t>(i)) ? "true" : "false"}}));
    }
    return Object(0).add("frame", number(s.frame)).add("entries", list(entries, 1)).done() + "\n";
}

}  // namespace zarno
