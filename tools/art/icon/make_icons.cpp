// Writes the program's icon at every size asked for:
//   zarno2-make-icons OUTDIR NAME SIZE...   gives OUTDIR/SIZExSIZE/apps/NAME.png
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "art/icon/icon.h"
#include "export/png_writer.h"

// Sizes are checked and written one at a time, so a bad size returns 2 after the icons before it
// are already on disk; a failed directory or PNG write returns 1.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: zarno2-make-icons OUTDIR NAME SIZE...\n", stderr);
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        // Text with no leading number becomes 0 and is refused by the range check, while "48px"
        // passes as 48.
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "zarno2-make-icons: %s is not a size from 1 to 1024\n", argv[i]);
            return 2;
        }
        const std::string side = std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        std::string why;
        // The directory error is tested first, so the writer runs only once the directory exists,
        // and the message below comes from whichever step failed.
        if (error || !zarno::exports::writeRgbPng((dir / (std::string(argv[2]) + ".png")).string(),
                                                  zarno::art::iconPixels(size).data(), size, size, why)) {
            std::fprintf(stderr, "zarno2-make-icons: %s\n", error ? error.message().c_str() : why.c_str());
            return 1;
        }
    }
    return 0;
}
