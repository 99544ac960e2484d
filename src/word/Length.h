#pragma once

#include <cmath>

namespace korvo::word {

// Unit conversions of WordprocessingML: twips (1/20 pt), half-points, eighths of a point, EMU.
class Length
{
public:
    static constexpr double pointsPerCm = 72.0 / 2.54;
    static int twipsFromPoints(double pt) { return int(std::lround(pt * 20.0)); }
    static int twipsFromCm(double cm) { return twipsFromPoints(cm * pointsPerCm); }
    static double pointsFromCm(double cm) { return cm * pointsPerCm; }
    static long long emuFromPoints(double pt) { return std::llround(pt * 12700.0); }
    static int halfPoints(double pt) { return int(std::lround(pt * 2.0)); }
    static int eighthPoints(double pt) { return int(std::lround(pt * 8.0)); }
};

} // namespace korvo::word
