// The built-in tube tables of the amp records.
#include "nq/ampsim/amp/AmpModel.h"

namespace nq::ampsim
{
// Takes the first row of powerTubes, so reordering that table changes the default amp. The
// inverter values equal the fallbacks that readPowerAmp uses for an empty phaseInverter object.
dsp::nonlinear::PushPullDesign AmpModel::defaultPowerAmp()
{
    dsp::nonlinear::PushPullDesign design;
    design.powerStage.tube = powerTubes().front().parameters;
    design.powerStage.tubesPerSide = 2;
    design.phaseInverter = { 300.0, 100000.0, 0.0, 1000.0, 47000.0, 220000.0 };
    design.inverterTube = twelveAX7();
    return design;
}

// Matches either of two names per tube, ignoring case. Anything else, "12AX7" itself included,
// ends at twelveAX7, so a misspelt name gives a working tube and no error.
dsp::nonlinear::TriodeParameters AmpModel::tubeForName (const juce::String& name)
{
    auto is = [&] (const char* a, const char* b) { return name.equalsIgnoreCase (a) || name.equalsIgnoreCase (b); };
    if (is ("12AY7", "6072"))
        return { 44.0, 1.3, 1180.0, 180.0, 300.0, 1.3e-12, 1.3e-12, false, 0.0 };
    if (is ("12AT7", "ECC81"))
        return { 60.0, 1.35, 460.0, 300.0, 300.0, 2.5e-12, 1.6e-12, false, 0.0 };
    if (is ("12AU7", "ECC82"))
        return { 21.5, 1.3, 1180.0, 84.0, 300.0, 1.6e-12, 1.5e-12, false, 0.0 };
    if (is ("EF86", "6267"))
        return { 38.0, 1.35, 2220.0, 168.0, 12.7, 3.8e-12, 0.05e-12, true, 4044.0 };
    return twelveAX7();
}

// Built on the first call and kept for the program's life, so references to its rows stay valid.
// The first row is also the fallback for unknown names.
const std::vector<AmpModel::PowerTubeType>& AmpModel::powerTubes()
{
    static const std::vector<PowerTubeType> table {
        { "6L6GC", { 8.7, 1.35, 1460.0, 4500.0, 48.0, 12.0 }, 0.035, 470.0, 3800.0, true, 22500.0, 0.0, 7557.0, 470.0 },
        { "EL34", { 11.0, 1.35, 650.0, 4200.0, 60.0, 24.0 }, 0.04, 450.0, 3400.0, true, 15000.0, 0.0, 1610.0, 1000.0 },
        { "EL84",
          { 19.0, 1.35, 1000.0, 4500.0, 200.0, 24.0 },
          0.04,
          320.0,
          8000.0,
          false,
          38000.0,
          670.0,
          1977.0,
          100.0 },
        { "6V6", { 10.7, 1.31, 1672.0, 4500.0, 41.16, 12.7 }, 0.03, 400.0, 8000.0, false, 50000.0, 0.0, 5058.0, 470.0 },
        { "KT88", { 8.8, 1.35, 730.0, 4200.0, 32.0, 16.0 }, 0.05, 500.0, 2500.0, true, 12000.0, 0.0, 11088.0, 470.0 },
        { "KT66",
          { 8.0, 1.35, 1300.0, 4500.0, 45.0, 14.0 },
          0.04,
          450.0,
          3600.0,
          false,
          22500.0,
          1574.0,
          6844.0,
          470.0 },
    };
    return table;
}

// Returns a reference into the shared table and always finds a row. "5881" is an alias of the
// 6L6GC row; callers that show a name should use the row's.
const AmpModel::PowerTubeType& AmpModel::powerTubeForName (const juce::String& name)
{
    const auto& table = powerTubes();
    for (const auto& row : table)
        if (row.name.equalsIgnoreCase (name) || (row.name == "6L6GC" && name.equalsIgnoreCase ("5881")))
            return row;
    return table.front();
}
} // namespace nq::ampsim
