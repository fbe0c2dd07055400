#pragma once

namespace demarre::cli {

// demarre-cli range: a range table for a gun (or from a published table):
// elevation, time of flight, striking velocity, angle of fall, and with a K,
// the belt and deck perforated, one row per range or elevation.
int RunRangeCommand(int argc, const char* const* argv);

// demarre-cli zone: the immune zone of a belt and a deck against a gun.
int RunZoneCommand(int argc, const char* const* argv);

}  // namespace demarre::cli
