// The page clock's deadlines, which every wait of the page serves: the retrace wait, the tick
// wait and the wait for a key.
#pragma once

namespace zarno::platform::web {

// One timer interrupt for each deadline passed since the last one served (none while the page
// clock is not running).
void serveDeadlines();
// Milliseconds from now to the next deadline; 0 when the page clock is not running.
double untilNextDeadline();

}  // namespace zarno::platform::web
