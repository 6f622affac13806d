// zarno2-compose OUTPUT: writes the soundtrack module.
#include <cstdio>
#include <fstream>

#include "compose/composition.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zarno2-compose OUTPUT.s3m\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = zarno::compose::writeS3m(zarno::compose::composeSoundtrack());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "zarno2-compose: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
