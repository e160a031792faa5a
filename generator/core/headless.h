#pragma once

namespace tally {

// The generator without a window: start-up, then a run, with every error written as one line
// "<program>: <text>" on standard error (UTF-8 on POSIX), followed, when the reason is known, by
// one line of two blanks and the reason (the system's words, or where in the save file a bad value
// stands). Builds no widget and prints nothing when all goes well.
//
// kAutomaticSwitch is Tallyhall without a display: the run happens only when the automatic switch
// of setup.txt is on ("0"); with it off nothing else can run, which is said on standard error with
// status 2. kAlways is the console program, which runs whatever the switch says.
//
// Returns the exit status: 0 when the ranking was written (a start-up error before it is still
// reported), 1 when the run failed.
enum class HeadlessRun { kAutomaticSwitch, kAlways };
// With keepLog, the lines and the exit status also go to the run's log in the working directory
// (generator/core/run_log.h).
int RunHeadless(const char* programName, HeadlessRun when, bool keepLog = false);

}  // namespace tally
