// The page's tick clock. No thread runs beside the show: the tick handler is called from the
// show's own waits, once for every deadline that has passed.
#pragma once

namespace zarno::platform::web {

// Calls the tick handler once for each deadline that has passed since the last call.
void serviceDeadlines();
// Milliseconds from now to the next deadline (0 when the timer is stopped).
double untilNextDeadline();

}  // namespace zarno::platform::web
