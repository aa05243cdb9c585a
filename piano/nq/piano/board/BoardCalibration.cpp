/*
 * Builds the calibration of one piano model as a plain value. The model decides the table of
 * microphone path lengths, the crossover and the upright flag; the levels and note tables after
 * that are the same for all models. Members not set here keep their defaults, so modeCount stays 0
 * until mode tables are loaded.
 */
#include "nq/piano/board/BoardData.h"

namespace nq::piano
{
namespace
{
// Path lengths (m) per zone: close left, close right, far left, far right, each direct / by the lid.
struct ZonePaths
{
    float direct[4];
    float lid[4];
};

constexpr ZonePaths smallGrandPaths[4] {
    { { 1.0164f, 1.0633f, 2.5268f, 2.335f }, { 1.2229f, 1.5273f, 2.8361f, 2.6665f } },
    { { 0.5342f, 0.6869f, 2.4399f, 2.4204f }, { 0.8411f, 1.2527f, 2.7326f, 2.7152f } },
    { { 0.532f, 0.3368f, 2.1279f, 2.2957f }, { 0.9308f, 1.2767f, 2.5729f, 2.7134f } },
    { { 0.8585f, 0.4598f, 1.8917f, 2.1503f }, { 1.2173f, 1.4653f, 2.4998f, 2.7008f } },
};

// The empty lid lists are all zeros, which calibratedBoard turns into a reflection of 0: no lid
// path.
constexpr ZonePaths uprightPaths[4] {
    { { 0.8295f, 0.6436f, 2.5264f, 2.4345f }, {} },
    { { 0.5903f, 0.6608f, 2.4427f, 2.4726f }, {} },
    { { 0.6898f, 0.4915f, 2.5188f, 2.44f }, {} },
    { { 0.979f, 0.6045f, 2.6462f, 2.4523f }, {} },
};

constexpr ZonePaths concertGrandPaths[4] {
    { { 1.3867f, 1.4295f, 2.8858f, 2.6113f }, { 1.5509f, 1.835f, 3.2283f, 2.9855f } },
    { { 0.5541f, 0.7143f, 2.6821f, 2.7364f }, { 0.8689f, 1.319f, 3.0231f, 3.0713f } },
    { { 0.5794f, 0.3719f, 2.3827f, 2.665f }, { 0.9746f, 1.3506f, 2.8888f, 3.1257f } },
    { { 0.9188f, 0.4962f, 2.1403f, 2.5273f }, { 1.2746f, 1.5455f, 2.8232f, 3.1268f } },
};

constexpr std::array<double, 28> radiationBands { -13.9, -13.9, -13.9, -12.9, 8.1,  4,    2.6,  -13.5, -15.6, -7,
                                                  -6.6,  -7.6,  -6,    -3,    -4.8, -2.6, 1.2,  4.2,   1.6,   1.1,
                                                  -0.5,  -5.6,  -12.1, -6.5,  -6.5, -6.5, -6.5, -6.5 };
} // namespace

BoardData calibratedBoard (ModelKind model)
{
    BoardData b;
    // A model that is neither upright nor concert grand gets the small grand's values, here and
    // for the crossover.
    const ZonePaths* paths = model == ModelKind::Upright
                                 ? uprightPaths
                                 : (model == ModelKind::ConcertGrand ? concertGrandPaths : smallGrandPaths);
    // SympatheticResonance splits at this frequency: modes below it take the low motion and feed a
    // port and a zone, the rest take the high motion and feed a zone alone.
    b.crossoverHz = model == ModelKind::Upright ? 1073.36 : (model == ModelKind::ConcertGrand ? 1171.08 : 1115.54);
    b.upright = model == ModelKind::Upright;

    constexpr std::int32_t centres[4] { 32, 54, 76, 98 };
    for (std::size_t z = 0; z < 4; ++z)
    {
        b.zones[z].centreKey = centres[z];
        for (std::size_t perspective = 0; perspective < 2; ++perspective)
            for (std::size_t side = 0; side < 2; ++side)
            {
                auto& path = b.zones[z].paths[perspective][side];
                // Flattens perspective and side into the column order of the tables: far right is
                // 1 * 2 + 1 = 3, so the small grand's first zone gets 2.335 m direct and 2.6665 m
                // by the lid.
                const std::size_t microphone = perspective * 2 + side;
                path.distance = paths[z].direct[microphone];
                path.lidDistance = paths[z].lid[microphone];
                path.lidReflection = path.lidDistance > 0.0f ? 0.85f : 0.0f;
            }
    }

    b.frameQ = 130.0;
    // The next two tables run parallel to these notes and must keep their length: note 57 has
    // factor 1.0 and fundamental factor 1.5.
    b.couplingNotes = { 21, 33, 45, 57, 69, 81, 93, 108 };
    b.couplingFactor = { 0.75, 0.65, 0.85, 1.0, 1.1, 1.8, 2.2, 2.0 };
    b.couplingFundamental = { 1.0, 1.0, 1.0, 1.5, 2.2, 1.4, 1.0, 1.0 };
    b.perPartial = 0.0;
    b.partialLimit = 8.0;
    b.individuality = 0.35;
    b.stringLoad = 0.3;
    b.surfaceDizo = 3.5;
    b.zoneDb = { 0.0, 0.0, 0.0, 0.0 };
    b.reverberantShare = 0.5;
    b.sympathetic = 0.15;
    b.shimmer = 0.2;
    b.longitudinalCoupling = 0.0025;
    b.dynamicsNotes = { 21, 40, 52, 64, 76, 88, 102 };
    b.dynamicsVelocities = { 20, 30, 60, 90, 120 };
    // One row per dynamics note, one column per velocity: note 64 at velocity 20 gives -7.8 dB.
    // The column for 90 is 0 throughout, which makes that velocity the reference.
    b.dynamicsDb = { { -8.5, 0.2, 2.3, 0, -2.1 },  { -10.4, -1.7, 1.3, 0, -0.4 }, { -4.4, -0.8, 2.3, 0, -0.9 },
                     { -7.8, -5.2, 1.0, 0, -1.7 }, { -6.9, -3.0, 0.3, 0, 1.2 },   { -1.3, -3.4, 0.4, 0, -1.6 },
                     { -5.8, -5.8, -0.8, 0, 1.3 } };
    b.knock = 1.0;
    // Soft and wood shares are parallel to these notes: note 60 has 0.16 and 0.08.
    b.knockNotes = { 21, 36, 60, 108 };
    b.knockSoft = { 0.25, 0.25, 0.16, 0.12 };
    b.knockWood = { 0.02, 0.02, 0.08, 0.08 };
    b.hammerNoise = b.damperNoise = b.pedalNoise = b.frameGain = 1.0;
    b.outputDb = 27.7;
    b.radiationDb = radiationBands;
    return b;
}
} // namespace nq::piano
