// Turns the text drawing of the character set into the 1,024-byte font file and the
// engine's source for it: make_font <font8x8.txt> <font8x8.bin> <font8x8.cpp>.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "font/font_text.h"
#include "platform/whole_file.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_font <font text> <font file> <source file>\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "make_font: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    zarno::font::CharacterSet set{};
    std::string error;
    if (!zarno::font::parseFontText(text, set, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string source = zarno::font::fontSource(set);
    if (!zarno::platform::writeWholeFile(argv[2], set.data(), set.size(), error) ||
        !zarno::platform::writeWholeFile(argv[3], source.data(), source.size(), error)) {
        std::fprintf(stderr, "make_font: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
