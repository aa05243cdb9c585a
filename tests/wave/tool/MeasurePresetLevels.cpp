// Plays every factory preset through the test phrase and prints its loudest 400 ms loudness, its peak and
// the master volume that would bring it to the mean loudness of the seven presets whose volumes are given.
// Run by hand when a preset's sound changes, then copy the volume into the preset table:
//     nq_wave_measure_presets [preset name ...]
#include "PresetPhrase.h"

#include "nq/wave/presets/FactoryPreset.h"

#include <algorithm>
#include <cstdio>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const char* given[] {
        "Init", "Init Mono Lead", "Acid Line", "Wide Pad", "Band Scream", "Sub Drop", "Filter Sings"
    };
    double target = 0.0;
    for (const char* name : given)
        target += nq::test::wave::playPhrase (name).loudestLufs;
    target /= std::size (given);
    std::printf ("target %.1f LUFS\n", target);

    for (const auto& preset : nq::wave::presets::factoryPresets())
    {
        if (argc > 1 &&
            std::none_of (argv + 1, argv + argc, [&preset] (const char* name) { return preset.name == name; }))
            continue;
        const float volume = preset.values.back().second;
        const auto r = nq::test::wave::playPhrase (preset.name);
        std::printf ("%-22s %7.1f LUFS  peak %5.2f  volume %6.1f -> %6.1f\n", preset.name.c_str(), r.loudestLufs,
                     r.peak, volume, volume + (target - r.loudestLufs));
    }
    return 0;
}
