// Blur variants as test parameters: printed and named by their variant names.
#pragma once
#include <cctype>
#include <ostream>
#include <string>

#include "display/blur.h"

namespace zarno {

inline void PrintTo(BlurVariant variant, std::ostream* os) { *os << blurVariantName(variant); }

namespace test {

// The name without its dot, as test names allow: "sse41".
struct BlurVariantName {
    template <class Info>
    std::string operator()(const Info& info) const {
        std::string name;
        for (const char* c = blurVariantName(info.param); *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    }
};

}  // namespace test
}  // namespace zarno
