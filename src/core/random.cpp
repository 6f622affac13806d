/*
 * Steps the shared linear congruential generator and reports each draw to the observer.
 */
#include "core/random.h"

#include "core/study.h"

namespace zarno {

uint16_t random(uint16_t n) {
    RandSeed = RandSeed * 134775813u + 1u;
    ++RandomDraws;
    const uint16_t high = static_cast<uint16_t>(RandSeed >> 16);
    // From seed 0 the second draw's high is 2056, so n = 100 gives 56.
    const uint16_t value = n == 0 ? 0 : static_cast<uint16_t>(high % n);
    if (Study) [[unlikely]]
        Study->draw(n, value);
    return value;
}

}  // namespace zarno
