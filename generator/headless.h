#pragma once

namespace tally {

// The generator without a display: start-up, then the automatic run, with every error written as
// one line "Tallyhall: <text>" on standard error. Returns the exit status: 0 when the run
// completed, 1 when it failed, 2 when the automatic switch is off (nothing else can run without
// a display). Builds no widget and prints nothing when all goes well.
int RunHeadless();

}  // namespace tally
