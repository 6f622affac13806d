// The running show's state, one part per module. A part is a plain struct of the module's
// variables with their first values; Live<Part> is the one object of it that the show reads and
// writes, and the names the code uses (HalfFrame, PackCursor, ...) are references into it.
// ShowState (driver/show_state.h) is all of them as one value.
#pragma once

namespace zarno {

template <class Part>
constinit inline Part Live{};

// One part back to its first values.
template <class Part>
void resetPart() {
    Live<Part> = Part{};
}

}  // namespace zarno
