// Writes the window's icon as a source of the desktop implementation:
//   zarno2-make-window-icon OUT.cpp SIZE   gives WindowIconSide and WindowIconRgb
#include <cstdio>
#include <cstdlib>
#include <string>

#include "art/icon/icon.h"
#include "platform/whole_file.h"

int main(int argc, char** argv) {
    // A wrong argument count becomes size 0, so the one range check below covers both mistakes and
    // argv[2] is read only when present.
    const int size = argc == 3 ? std::atoi(argv[2]) : 0;
    if (size < 1 || size > 256) {
        std::fputs("usage: zarno2-make-window-icon OUT.cpp SIZE (1 to 256)\n", stderr);
        return 2;
    }
    std::string text =
        "// Made by zarno2-make-window-icon from the program's icon.\n"
        "#include \"platform/sdl/window_icon.h\"\n\n"
        "namespace zarno::platform {\n\nconst int WindowIconSide = " +
        std::to_string(size) + ";\nconst uint8_t WindowIconRgb[] = {";
    const std::vector<uint8_t> rgb = zarno::art::iconPixels(size);
    // A break falls before every 24th value, eight pixels of three bytes: size 16 gives 768 values
    // on 32 lines. The comma after the last value is legal in an initializer list.
    for (size_t i = 0; i < rgb.size(); ++i) text += (i % 24 ? " " : "\n    ") + std::to_string(rgb[i]) + ",";
    text += "\n};\n\n}  // namespace zarno::platform\n";
    std::string error;
    if (!zarno::platform::writeWholeFile(argv[1], text.data(), text.size(), error)) {
        std::fprintf(stderr, "zarno2-make-window-icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
