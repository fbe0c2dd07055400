#pragma once
// demarre-cli's exit statuses, every one of them: the README's table of exit
// statuses is this file.

namespace demarre::engine {
struct SweepFault;
}  // namespace demarre::engine

namespace demarre::cli {

inline constexpr int kExitSolved = 0;   // solved; or the CSV file was read whole
inline constexpr int kExitFailed = 1;   // a range check failed; or the CSV file is unusable
inline constexpr int kExitUsage = 2;    // the command line itself is wrong
inline constexpr int kExitGate = 3;     // not exactly one quantity left to solve
inline constexpr int kExitNoAngle = 4;  // the plate is not perforated even at 0°
// Standard output could not be written (a full disk, a closed descriptor):
// apart from the solves' own statuses, so a script can tell "no answer
// written" from any answer.
inline constexpr int kExitWriteFailed = 5;

// The status of a sweep that cannot run.
int ExitStatus(const engine::SweepFault& fault);

}  // namespace demarre::cli
