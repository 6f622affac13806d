// zarno2-compose OUTPUT: writes the soundtrack module.
#include <cstdio>
#include <string>

#include "compose/composition.h"
#include "platform/whole_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zarno2-compose OUTPUT.s3m\n");
        return 2;
    }
    // The whole file is built in memory before the output path is touched, so an exception thrown
    // by writeS3m for a module outside its limits leaves no partly written file.
    const std::vector<uint8_t> bytes = zarno::compose::writeS3m(zarno::compose::composeSoundtrack());
    std::string error;
    if (!zarno::platform::writeWholeFile(argv[1], bytes.data(), bytes.size(), error)) {
        std::fprintf(stderr, "zarno2-compose: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
