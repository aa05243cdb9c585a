#pragma once

#include "nq/piano/board/ScaleDesign.h"

#include <cstddef>

// The physical constants and model facts the board generator builds on.
namespace nq::piano::tools
{
// Sitka spruce at 12 % moisture: modulus along the grain, the radial-to-longitudinal ratio and Poisson's
// ratio from the USDA Wood Handbook (FPL-GTR-190, tables 5-1 and 5-3); density from its specific gravity
// 0.40 at that moisture. Thickness: a typical grand soundboard, 9 mm.
inline constexpr double spruceModulusAlong = 10.8e9; // Pa
inline constexpr double spruceAcrossRatio = 0.078;
inline constexpr double sprucePoisson = 0.372;
inline constexpr double spruceDensity = 450.0; // kg/m^3
inline constexpr double boardThickness = 0.009; // m
// Loss factor of a ribbed spruce board, 1.5 % (the order the wood literature gives for spruce across the grain).
inline constexpr double boardLossFactor = 0.015;
// Grey cast iron: modulus and density from standard tables (EN-GJL-250); frame bars 50 mm deep.
inline constexpr double ironModulus = 110.0e9;
inline constexpr double ironDensity = 7200.0;
inline constexpr double frameBarDepth = 0.05;
// Air at 20 degrees C.
inline constexpr double airDensity = 1.2;
inline constexpr double soundSpeed = 343.0;

// Free-free beam eigenvalues beta_n L.
inline constexpr double beamRoots[] { 4.730040745, 7.853204624, 10.99560784, 14.13716549, 17.27875966 };

struct ModelFacts
{
    const char* id;
    std::size_t modes;
    double lowestHz, highestHz, crossoverHz;
    std::size_t frameModes;
};

inline const ModelFacts& factsOf (ModelKind model)
{
    static const ModelFacts facts[] { { "small-grand", 72, 58.0, 1109.45, 1115.54, 14 },
                                      { "upright", 56, 78.0, 1059.114, 1073.36, 12 },
                                      { "concert-grand", 112, 42.0, 1166.592, 1171.08, 16 } };
    return facts[(std::size_t)model];
}
} // namespace nq::piano::tools
