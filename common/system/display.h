#pragma once

namespace tally {

// Whether a desktop is there to show the window on, judged from the environment alone, so that
// no toolkit is started (and none of its warnings printed) without one. Qt's offscreen and
// minimal platforms count as no display.
bool DisplayAvailable();

}  // namespace tally
