/*
 * Reads the drawn character set into 1,024 bytes and writes such bytes out as C++ source.
 * parseFontText walks the text line by line in two states: between blocks it takes blank lines,
 * comments and headers, and inside a block exactly eight rows. parseHeader and parseRow judge
 * single lines, and the first one refused ends the parse with its line number in the error.
 * fontSource relies on the same layout, eight bytes per character in code order.
 */
#include "font/font_text.h"

#include <charconv>
#include <cstdio>

namespace zarno::font {

namespace {

bool blankOrComment(std::string_view line) { return line.empty() || line.front() == ';'; }

bool fail(std::string& error, int lineNumber, const std::string& reason) {
    error = "line " + std::to_string(lineNumber) + ": " + reason;
    return false;
}

// "char <code>" with an optional label after a blank; the code is 0 to 127.
bool parseHeader(std::string_view line, int& code) {
    constexpr std::string_view keyword = "char ";
    if (line.substr(0, keyword.size()) != keyword) return false;
    std::string_view rest = line.substr(keyword.size());
    const char* first = rest.data();
    const char* last = rest.data() + rest.size();
    const auto [end, ec] = std::from_chars(first, last, code);
    // from_chars skips no blanks, so a second space after the keyword is refused here; a minus
    // sign does parse and falls to the range check below.
    if (ec != std::errc{} || end == first) return false;
    if (end != last && *end != ' ') return false;
    return code >= 0 && code <= 127;
}

bool parseRow(std::string_view line, uint8_t& bits) {
    if (line.size() != 8) return false;
    bits = 0;
    for (char cell : line) {
        if (cell != '#' && cell != '.') return false;
        // The leftmost cell ends up in the top bit: "#.#....." gives 0xA0.
        bits = static_cast<uint8_t>((bits << 1) | (cell == '#' ? 1 : 0));
    }
    return true;
}

}  // namespace

bool parseFontText(std::string_view text, CharacterSet& set, std::string& error) {
    // After a failure set still holds the rows read before the bad line.
    set.fill(0);
    std::array<bool, 128> defined{};
    int code = -1;  // the glyph being read, -1 between blocks
    int rowsRead = 0;
    int lineNumber = 0;
    int headerLine = 0;
    size_t position = 0;
    while (position <= text.size()) {
        const size_t newline = text.find('\n', position);
        const size_t end = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(position, end - position);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++lineNumber;
        position = end + 1;
        // A text that ends in a newline leaves one empty piece behind it, which is no line; inside
        // a block it would otherwise be reported as a bad row.
        if (newline == std::string_view::npos && line.empty()) break;

        if (code < 0) {
            if (blankOrComment(line)) continue;
            int header = 0;
            if (!parseHeader(line, header))
                return fail(error, lineNumber,
                            "expected a header 'char <code 0..127>', found \"" + std::string(line) + "\"");
            if (defined[header])
                return fail(error, lineNumber, "character " + std::to_string(header) + " is defined twice");
            defined[header] = true;
            code = header;
            rowsRead = 0;
            headerLine = lineNumber;
            continue;
        }
        // Blank lines and comments aren't skipped here, so one inside a block fails as a bad row.
        uint8_t bits = 0;
        if (!parseRow(line, bits))
            return fail(error, lineNumber,
                        "row " + std::to_string(rowsRead + 1) + " of character " + std::to_string(code) +
                            " must be 8 cells of '#' or '.'");
        set[static_cast<size_t>(code * 8 + rowsRead)] = bits;
        if (++rowsRead == 8) code = -1;
    }
    // The text ran out inside a block, so the error names the block's header line instead of the
    // last line.
    if (code >= 0)
        return fail(error, headerLine,
                    "character " + std::to_string(code) + " has only " + std::to_string(rowsRead) + " of its 8 rows");
    return true;
}

std::string fontSource(const CharacterSet& set) {
    std::string out =
        "// Made by zarno2-make-font from tools/font/font8x8.txt; edit that file instead.\n"
        "#include \"platform/font.h\"\n\n"
        "namespace zarno::platform {\n\n"
        "namespace {\n\n"
        "const uint8_t CharacterSet[1024] = {\n";
    for (size_t c = 0; c < 128; ++c) {
        out += "   ";
        for (size_t row = 0; row < 8; ++row) {
            char cell[8];
            // Six characters and the terminator fit in the 8 bytes.
            std::snprintf(cell, sizeof cell, " 0x%02X,", set[c * 8 + row]);
            out += cell;
        }
        out += "  // " + std::to_string(c) + "\n";
    }
    out +=
        "};\n\n"
        "}  // namespace\n\n"
        "const uint8_t* characterSet8x8() { return CharacterSet; }\n\n"
        "}  // namespace zarno::platform\n";
    return out;
}

}  // namespace zarno::font
