#include "nq/wave/presets/PresetGroups.h"

namespace nq::wave::presets
{
namespace
{
using namespace groups;

// Source and target numbers of the modulation matrix, as the routes below use them.
enum Source : std::int32_t
{
    envelope2 = 1,
    lfo1 = 2,
    lfo2 = 3,
    velocity = 4,
    modWheel = 5,
    random = 7,
    macro1 = 9,
    macro2 = 10,
    macro3 = 11,
    macro4 = 12
};

enum Target : std::int32_t
{
    osc1Position = 1,
    osc1Detune = 5,
    osc2Position = 7,
    osc2Level = 9,
    noiseLevel = 20,
    cutoff = 21,
    resonance = 22,
    drive = 23,
    envelopeAmount = 24,
    pitch = 25,
    lfo1Rate = 27,
    lfo2Rate = 28
};

struct Level
{
    const char* name;
    float volumeDb;
};

// Measured loudness of each preset, set so the presets play at matching levels.
constexpr Level levels[] {
    { "Init", -7.5f },
    { "Init Mono Lead", -5.0f },
    { "Acid Line", -5.2f },
    { "Wide Pad", -11.9f },
    { "Sub Drop", -17.7f },
    { "Filter Sings", -17.6f },
    { "Band Scream", -21.7f },
};

std::vector<FactoryPreset> table()
{
    std::vector<FactoryPreset> list;
    list.push_back (make ("Init", "Basic", { "Clean" }, { "", "", "", "" }, {}));

    list.push_back (make ("Init Mono Lead", "Basic", { "Clean", "Mono", "Glide" }, { "Bright", "Pulse width", "", "" },
                          { osc (0, 1, 0.3f, 0.8f, 1, 0.2f, 0.5f, 0, 0, 0),
                            filter (3600, 0.2f, 1.5f, 12, 0.5f),
                            amp (3, 600, 0.85f, 200),
                            mono (50, true),
                            mods ({ { macro1, cutoff, 0.25f }, { macro2, osc1Position, 0.5f }, { modWheel, lfo1Rate, 0.05f }, { lfo1, pitch, 0.004f } }),
                            lfo (0, 0, 5.2f) }));

    list.push_back (make ("Acid Line", "Bass", { "Vintage", "Mono", "Glide", "Velocity" }, { "Bright", "Resonance", "Bite", "Grit" },
                          { osc (0, 0, 0.4f, 0.85f, 1, 0, 0, -1, 0, 0),
                            filter (260, 0.82f, 3.6f, 12, 0.4f),
                            amp (2, 400, 0.6f, 120),
                            env2 (1, 220, 0.05f, 150),
                            mods ({ { velocity, cutoff, 0.15f },
                                    { velocity, envelopeAmount, 0.25f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, resonance, 0.15f },
                                    { macro3, envelopeAmount, 0.4f },
                                    { macro4, drive, 0.33f } }),
                            mono (55, true),
                            delay (0.2f, 250, 0.45f, true) }));

    list.push_back (make ("Wide Pad", "Pad", { "Warm", "Wide", "Soft", "Evolving" }, { "Bright", "Motion", "Detune", "Air" },
                          { osc (0, 0, 0.4f, 0.6f, 6, 0.26f, 1, 0, 0, 0),
                            osc (1, 3, 0.3f, 0.4f, 4, 0.2f, 0.9f, 0, 0, 0),
                            osc (2, 0, 0.15f, 0.3f, 2, 0.1f, 0.5f, 1, 0, 0),
                            filter (950, 0.14f, 1.6f, 0, 0.5f),
                            amp (700, 2000, 0.85f, 2200),
                            env2 (1400, 2500, 0.6f, 2000),
                            lfo (1, 0, 0.13f),
                            mods ({ { lfo2, osc2Position, 0.4f },
                                    { lfo2, cutoff, 0.04f },
                                    { macro1, cutoff, 0.25f },
                                    { macro2, lfo2Rate, 0.3f },
                                    { macro3, osc1Detune, 0.3f },
                                    { macro4, noiseLevel, 0.15f },
                                    { modWheel, cutoff, 0.2f } }),
                            chorus (0.5f, 0.6f, 0.5f),
                            delay (0.28f, 480, 0.4f, true),
                            reverb (0.35f, 0.7f, 0.4f) }));

    list.push_back (make ("Sub Drop", "FX", { "Sub", "Cinematic", "Huge", "Long" }, { "Dive", "Grit", "Bright", "Noise" },
                          { osc (0, 0, 0, 0.9f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, 0, 0.2f, 0.3f, 1, 0.2f, 0.5f, 0, 0, 0),
                            filter (2000, 0.1f, 0, 6, 0),
                            amp (1, 5000, 0, 2500),
                            env2 (1, 3500, 0, 2500),
                            mods ({ { envelope2, pitch, 1.0f },
                                    { macro1, pitch, -0.3f },
                                    { macro2, drive, 0.5f },
                                    { macro3, osc2Level, 0.5f },
                                    { macro4, noiseLevel, 0.3f },
                                    { envelope2, noiseLevel, 0.1f } }),
                            Group { { "voice.pitch", -12.0f } },
                            mono (0, false),
                            reverb (0.3f, 0.8f, 0.6f) }));

    list.push_back (make ("Filter Sings", "Experimental", { "Clean", "Soft", "Evolving", "Space" }, { "Air", "Motion", "Tone", "" },
                          { osc (0, 0, 0, 0, 1, 0.2f, 0.5f, 0, 0, 0),
                            noise (0.05f),
                            filter (261.6f, 0.96f, 0, 0, 1),
                            amp (300, 1500, 0.9f, 2000),
                            lfo (0, 0, 4.6f),
                            lfo (1, 0, 0.15f),
                            mods ({ { lfo1, cutoff, 0.0012f },
                                    { lfo2, noiseLevel, 0.03f },
                                    { macro1, noiseLevel, 0.4f },
                                    { macro2, lfo1Rate, 0.15f },
                                    { macro3, resonance, -0.15f },
                                    { random, cutoff, 0.0006f } }),
                            delay (0.3f, 500, 0.5f, true),
                            reverb (0.5f, 0.85f, 0.3f) }));

    list.push_back (make ("Band Scream", "Lead", { "Aggressive", "Dirty", "Mono", "Vocal" }, { "Bright", "Growl", "Resonance", "Speed" },
                          { osc (0, 7, 0.35f, 0.85f, 2, 0.14f, 0.5f, 0, 0, 0),
                            osc (1, 4, 0.4f, 0.45f, 1, 0.2f, 0.5f, 0, 0, 0),
                            filter (900, 0.55f, 2.6f, 14, 0.5f),
                            filterType (3),
                            amp (3, 600, 0.85f, 200),
                            env2 (2, 420, 0.3f, 250),
                            lfo (0, 0, 5.5f),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, osc1Position, 0.5f },
                                    { macro3, resonance, 0.3f },
                                    { macro4, lfo1Rate, 0.2f },
                                    { lfo1, cutoff, 0.03f },
                                    { modWheel, cutoff, 0.2f },
                                    { velocity, envelopeAmount, 0.25f } }),
                            mono (50, true),
                            power (1, 2, 20),
                            dizo (0.45f),
                            delay (0.2f, 310, 0.4f, true) }));
    return list;
}
} // namespace

std::vector<FactoryPreset> buildPresets()
{
    auto list = table();
    for (auto& preset : list)
        for (const auto& level : levels)
            if (preset.name == level.name)
                preset.values.emplace_back ("master.volume", level.volumeDb);
    return list;
}

const std::vector<FactoryPreset>& factoryPresets()
{
    static const std::vector<FactoryPreset> list = buildPresets();
    return list;
}
} // namespace nq::wave::presets
