#include "engine/study/range_study.h"

namespace demarre::engine {

ballistics::RangeRequest RangeRequestOf(const RangeSection& r, const SettingsSection& settings,
                                        const std::string& folder) {
    ballistics::RangeRequest o;
    o.units = std::string(Name(settings.units));
    o.kUnits = std::string(Name(KConventionOf(settings)));
    const ExponentTexts& e = settings.exponents;
    o.exponents = e.diameter + "," + e.thickness + "," + e.weight;
    o.obliquity = e.obliquity;
    const auto given = [](const std::string& text) {
        return text.empty() ? std::nullopt : std::optional(text);
    };
    const auto beside = [&](const std::string& path) -> std::optional<std::string> {
        if (path.empty()) return std::nullopt;
        return path.front() == '/' || folder.empty() ? path : folder + "/" + path;
    };
    o.diameter = given(r.diameter), o.weight = given(r.weight), o.muzzle = given(r.muzzle);
    o.drag = given(r.drag), o.formFactor = given(r.formFactor), o.bc = given(r.bc);
    o.cd = given(r.cd);
    o.match = r.match;
    o.matchFile = beside(r.matchFile);
    o.table = beside(r.table);
    o.high = r.high;
    o.atmosphere = r.atmosphere, o.gravity = r.gravity, o.rangeUnits = r.rangeUnits;
    o.seaLevelDensity = given(r.seaLevelDensity);
    o.seaLevelTemperature = given(r.seaLevelTemperature);
    o.kfactor = given(r.kfactor), o.beltKfactor = given(r.beltKfactor);
    o.deckKfactor = given(r.deckKfactor);
    o.deckExponents = given(r.deckExponents), o.deckObliquity = given(r.deckObliquityExponent);
    o.beltInclination = r.beltInclination, o.targetAngle = r.targetAngle;
    o.ranges = given(r.ranges), o.elevations = given(r.elevations);
    o.belt = r.belt, o.deck = r.deck;
    return o;
}

}  // namespace demarre::engine
