#pragma once

namespace demarre {

// The values the Go sequence works on. Lengths are held in decimetres (the
// fields show millimetres); a range check writes its value here only when it
// passes, so a failed check leaves the previous value in place.
struct WorkingState {
    double Diameter = 0;   // dm
    double Thickness = 0;  // dm
    double Weight = 0;     // kg
    double Angle = 0;      // degrees
    double KFactor = 0;
    double Strike = 0;  // m/s
    bool ThicknessGiven = false;
    bool KFactorGiven = false;
    bool StrikeGiven = false;
};

}  // namespace demarre
