// The factory presets of every built-in plug-in that has any, by the plug-in's Info name.
// Values are plain values in each parameter's own unit; choices are 0-based indices.
#include "nq/plugins/presets/BuiltInPresets.h"

#include <atomic>
#include <cmath>
#include <map>

namespace nq::plugins::presets
{

namespace
{
std::atomic<int> builds { 0 };

/** 2 g rounded to a whole number (halves away from zero), halved: the nearest 0.5 dB. */
float halfDb (float g) noexcept
{
    return std::round (2.0f * g) / 2.0f;
}

float graphicGain (int curve, float x) noexcept
{
    switch (curve)
    {
        case 0: // Smile
        {
            const auto u = 2.0f * x - 1.0f;
            return halfDb (5.0f * u * u - 1.0f);
        }
        case 1: // Loudness
            if (x < 0.3f)
                return halfDb (6.0f * (1.0f - x / 0.3f));
            if (x > 0.75f)
                return halfDb (16.0f * (x - 0.75f));
            return 0.0f;
        case 2: // Vocal Presence
            if (x < 0.15f)
                return -6.0f;
            return halfDb (4.0f * std::exp (-40.0f * (x - 0.68f) * (x - 0.68f)));
        case 3: // Bass Boost
            return x < 0.35f ? halfDb (6.0f * (1.0f - x / 0.35f)) : 0.0f;
        case 4: // Treble Boost
            return x > 0.6f ? halfDb (6.0f * (x - 0.6f) / 0.4f) : 0.0f;
        case 5: // Mid Scoop
            return halfDb (-6.0f * std::exp (-25.0f * (x - 0.45f) * (x - 0.45f)));
        case 6: // Telephone
            return (x < 0.3f || x > 0.75f) ? -12.0f : 3.0f;
        default: // Rumble Cut
            return x < 0.12f ? -12.0f : (x < 0.2f ? -4.0f : 0.0f);
    }
}

using Table = std::map<juce::String, std::vector<FactoryPreset>>;

Table build()
{
    Table presets;
    const auto add = [&presets] (const char* name, std::vector<FactoryPreset> list)
    { presets.emplace (name, std::move (list)); };

    add ("NQ Gain",
         {
             { "-6 dB", { { "gain", -6.0f } } },
             { "-12 dB", { { "gain", -12.0f } } },
             { "+6 dB", { { "gain", 6.0f } } },
         });
    add ("NQ EQ",
         {
             { "Vocal Clarity", { { "hpOn", 1.0f }, { "hpFreq", 90.0f }, { "band6Freq", 280.0f }, { "band6Gain", -2.5f }, { "band6Q", 1.2f }, { "highMidFreq", 3500.0f }, { "highMidGain", 2.5f }, { "highMidQ", 0.9f }, { "highFreq", 11000.0f }, { "highGain", 2.0f } } },
             { "Vocal De-Mud", { { "hpOn", 1.0f }, { "hpFreq", 100.0f }, { "hpSlope", 1.0f }, { "band6Freq", 250.0f }, { "band6Gain", -4.0f }, { "band6Q", 1.4f }, { "lowMidFreq", 500.0f }, { "lowMidGain", -1.5f } } },
             { "Kick Punch", { { "band5Freq", 60.0f }, { "band5Gain", 4.0f }, { "band5Q", 1.1f }, { "lowMidFreq", 350.0f }, { "lowMidGain", -5.0f }, { "lowMidQ", 1.3f }, { "highMidFreq", 4000.0f }, { "highMidGain", 3.5f }, { "highMidQ", 1.2f } } },
             { "Snare Crack", { { "hpOn", 1.0f }, { "hpFreq", 90.0f }, { "band6Freq", 200.0f }, { "band6Gain", 3.0f }, { "lowMidFreq", 600.0f }, { "lowMidGain", -3.0f }, { "highMidFreq", 5000.0f }, { "highMidGain", 3.5f }, { "highFreq", 10000.0f }, { "highGain", 2.0f } } },
             { "Bass Definition", { { "hpOn", 1.0f }, { "hpFreq", 35.0f }, { "lowFreq", 80.0f }, { "lowGain", 2.5f }, { "band6Freq", 250.0f }, { "band6Gain", -3.0f }, { "band7Freq", 800.0f }, { "band7Gain", 2.5f }, { "highMidFreq", 2500.0f }, { "highMidGain", 1.5f } } },
             { "Electric Guitar", { { "hpOn", 1.0f }, { "hpFreq", 100.0f }, { "hpSlope", 1.0f }, { "lowMidFreq", 400.0f }, { "lowMidGain", -2.5f }, { "highMidFreq", 2800.0f }, { "highMidGain", 2.5f }, { "lpOn", 1.0f }, { "lpFreq", 9000.0f } } },
             { "Acoustic Guitar", { { "hpOn", 1.0f }, { "hpFreq", 80.0f }, { "band6Freq", 220.0f }, { "band6Gain", -3.0f }, { "highMidFreq", 5000.0f }, { "highMidGain", 2.0f }, { "highFreq", 12000.0f }, { "highGain", 3.0f } } },
             { "Piano Open", { { "band6Freq", 300.0f }, { "band6Gain", -2.0f }, { "highMidFreq", 3000.0f }, { "highMidGain", 1.5f }, { "highFreq", 10000.0f }, { "highGain", 2.5f } } },
             { "Drum Overheads", { { "hpOn", 1.0f }, { "hpFreq", 250.0f }, { "hpSlope", 1.0f }, { "lowMidFreq", 500.0f }, { "lowMidGain", -2.0f }, { "highFreq", 10000.0f }, { "highGain", 3.0f } } },
             { "Mix Air", { { "hpOn", 1.0f }, { "hpFreq", 30.0f }, { "lowFreq", 70.0f }, { "lowGain", 1.0f }, { "highFreq", 12000.0f }, { "highGain", 2.0f } } },
             { "Wide Highs", { { "highFreq", 8000.0f }, { "highGain", 3.0f }, { "highMode", 2.0f }, { "lowFreq", 120.0f }, { "lowGain", -3.0f }, { "lowMode", 2.0f } } },
             { "Telephone", { { "hpOn", 1.0f }, { "hpFreq", 400.0f }, { "hpSlope", 2.0f }, { "lpOn", 1.0f }, { "lpFreq", 3200.0f }, { "lpSlope", 2.0f }, { "band7Freq", 1500.0f }, { "band7Gain", 4.0f } } },
         });
    add ("NQ Graphic EQ 10", graphicPresets (10));
    add ("NQ Graphic EQ 30", graphicPresets (30));
    add ("NQ Dynamic EQ",
         {
             { "Tame Boom", { { "band1Freq", 140.0f }, { "band1Q", 2.0f }, { "band1Threshold", -28.0f }, { "band1Range", -6.0f } } },
             { "De-Harsh", { { "band3On", 1.0f }, { "band3Freq", 3200.0f }, { "band3Q", 2.5f }, { "band3Threshold", -30.0f }, { "band3Range", -6.0f } } },
             { "Soft De-Ess", { { "band4On", 1.0f }, { "band4Freq", 7000.0f }, { "band4Q", 2.0f }, { "band4Threshold", -32.0f }, { "band4Range", -8.0f } } },
             { "Vocal Control", { { "band2Freq", 300.0f }, { "band2Q", 1.5f }, { "band2Threshold", -28.0f }, { "band2Range", -4.0f }, { "band3Freq", 3000.0f }, { "band3Q", 2.0f }, { "band3Threshold", -30.0f }, { "band3Range", -4.0f }, { "band4Freq", 7500.0f }, { "band4Threshold", -34.0f }, { "band4Range", -6.0f } } },
             { "Kick Makes Room", { { "band1Freq", 70.0f }, { "band1Q", 1.2f }, { "band1Threshold", -30.0f }, { "band1Range", -8.0f } } },
             { "Upward Air", { { "band4Freq", 10000.0f }, { "band4Q", 0.8f }, { "band4Threshold", -36.0f }, { "band4Range", 4.0f } } },
         });
    add ("NQ Compressor",
         {
             { "Vocal Leveler", { { "threshold", -22.0f }, { "ratio", 3.0f }, { "attack", 8.0f }, { "release", 120.0f }, { "knee", 10.0f }, { "automakeup", 1.0f } } },
             { "Vocal Up Front", { { "threshold", -26.0f }, { "ratio", 5.0f }, { "attack", 3.0f }, { "release", 80.0f }, { "knee", 6.0f }, { "automakeup", 1.0f } } },
             { "Drum Bus Glue", { { "threshold", -16.0f }, { "ratio", 2.0f }, { "attack", 30.0f }, { "release", 150.0f }, { "knee", 8.0f }, { "schighpass", 90.0f }, { "makeup", 2.0f } } },
             { "Snare Punch", { { "threshold", -18.0f }, { "ratio", 4.0f }, { "attack", 25.0f }, { "release", 90.0f }, { "knee", 3.0f }, { "makeup", 3.0f } } },
             { "Kick Tight", { { "threshold", -14.0f }, { "ratio", 4.0f }, { "attack", 15.0f }, { "release", 60.0f }, { "knee", 2.0f }, { "makeup", 2.0f } } },
             { "Bass Even", { { "threshold", -20.0f }, { "ratio", 4.0f }, { "attack", 20.0f }, { "release", 180.0f }, { "knee", 8.0f }, { "automakeup", 1.0f } } },
             { "Acoustic Guitar", { { "threshold", -20.0f }, { "ratio", 2.5f }, { "attack", 15.0f }, { "release", 200.0f }, { "knee", 12.0f }, { "automakeup", 1.0f } } },
             { "Parallel Smash", { { "threshold", -35.0f }, { "ratio", 12.0f }, { "attack", 1.0f }, { "release", 60.0f }, { "knee", 0.0f }, { "makeup", 10.0f }, { "mix", 35.0f } } },
             { "Mix Bus Gentle", { { "threshold", -12.0f }, { "ratio", 1.5f }, { "attack", 30.0f }, { "release", 250.0f }, { "knee", 12.0f }, { "schighpass", 80.0f }, { "makeup", 1.0f } } },
             { "Peak Catcher", { { "threshold", -8.0f }, { "ratio", 10.0f }, { "attack", 0.5f }, { "release", 50.0f }, { "knee", 0.0f }, { "lookahead", 3.0f } } },
         });
    add ("NQ Tube Compressor",
         {
             { "Warm Vocal", { { "threshold", -20.0f }, { "ratio", 3.0f }, { "attack", 12.0f }, { "release", 300.0f }, { "drive", 6.0f }, { "character", -30.0f }, { "output", 3.0f } } },
             { "Bass Glow", { { "threshold", -18.0f }, { "ratio", 4.0f }, { "attack", 25.0f }, { "release", 350.0f }, { "drive", 9.0f }, { "character", -50.0f }, { "output", 3.0f } } },
             { "Drum Bus Heat", { { "threshold", -16.0f }, { "ratio", 2.5f }, { "attack", 30.0f }, { "release", 200.0f }, { "drive", 10.0f }, { "character", 30.0f }, { "schighpass", 100.0f }, { "output", 2.0f } } },
             { "Guitar Sustain", { { "threshold", -24.0f }, { "ratio", 5.0f }, { "attack", 8.0f }, { "release", 500.0f }, { "drive", 8.0f }, { "character", 10.0f }, { "output", 5.0f } } },
             { "Mix Bus Silk", { { "threshold", -12.0f }, { "ratio", 1.5f }, { "attack", 40.0f }, { "release", 400.0f }, { "drive", 3.0f }, { "character", -20.0f }, { "schighpass", 80.0f }, { "output", 1.0f } } },
             { "Crunch Parallel", { { "threshold", -30.0f }, { "ratio", 8.0f }, { "attack", 2.0f }, { "release", 120.0f }, { "drive", 18.0f }, { "character", 60.0f }, { "output", 6.0f }, { "mix", 40.0f } } },
         });
    add ("NQ Multiband Compressor",
         {
             { "Master Gentle", { { "lowThreshold", -18.0f }, { "lowRatio", 2.0f }, { "lowMidThreshold", -18.0f }, { "lowMidRatio", 1.8f }, { "highMidThreshold", -20.0f }, { "highMidRatio", 1.8f }, { "highThreshold", -22.0f }, { "highRatio", 2.0f } } },
             { "Master Loud", { { "lowThreshold", -22.0f }, { "lowRatio", 3.0f }, { "lowGain", 1.0f }, { "lowMidThreshold", -22.0f }, { "lowMidRatio", 2.5f }, { "lowMidGain", 1.0f }, { "highMidThreshold", -24.0f }, { "highMidRatio", 2.5f }, { "highMidGain", 1.5f }, { "highThreshold", -26.0f }, { "highRatio", 3.0f }, { "highGain", 2.0f } } },
             { "Tight Low End", { { "xover1", 150.0f }, { "lowThreshold", -24.0f }, { "lowRatio", 4.0f }, { "lowAttack", 20.0f }, { "lowRelease", 150.0f }, { "lowMidBypass", 1.0f }, { "highMidBypass", 1.0f }, { "highBypass", 1.0f } } },
             { "De-Harsh", { { "xover2", 2000.0f }, { "xover3", 6000.0f }, { "lowBypass", 1.0f }, { "lowMidBypass", 1.0f }, { "highMidThreshold", -28.0f }, { "highMidRatio", 4.0f }, { "highMidAttack", 3.0f }, { "highMidRelease", 80.0f }, { "highBypass", 1.0f } } },
             { "Vocal Control", { { "xover1", 200.0f }, { "xover2", 1500.0f }, { "xover3", 6000.0f }, { "lowThreshold", -26.0f }, { "lowRatio", 3.0f }, { "lowMidThreshold", -22.0f }, { "lowMidRatio", 2.5f }, { "highMidThreshold", -24.0f }, { "highMidRatio", 3.0f }, { "highThreshold", -30.0f }, { "highRatio", 4.0f }, { "highAttack", 1.0f } } },
             { "Drum Bus", { { "xover1", 100.0f }, { "xover2", 800.0f }, { "xover3", 5000.0f }, { "lowThreshold", -20.0f }, { "lowRatio", 4.0f }, { "lowAttack", 30.0f }, { "lowGain", 1.5f }, { "lowMidThreshold", -20.0f }, { "lowMidRatio", 2.5f }, { "highMidThreshold", -22.0f }, { "highMidRatio", 3.0f }, { "highMidAttack", 15.0f }, { "highThreshold", -24.0f }, { "highRatio", 2.0f }, { "highGain", 1.0f } } },
             { "Bass Guitar", { { "xover1", 90.0f }, { "xover2", 400.0f }, { "xover3", 2500.0f }, { "lowThreshold", -24.0f }, { "lowRatio", 5.0f }, { "lowMidThreshold", -22.0f }, { "lowMidRatio", 3.0f }, { "highMidThreshold", -20.0f }, { "highMidRatio", 2.0f }, { "highBypass", 1.0f } } },
         });
    add ("NQ Limiter",
         {
             { "Master Transparent", { { "input", 3.0f }, { "ceiling", -1.0f }, { "release", 200.0f }, { "autorelease", 1.0f } } },
             { "Master Loud", { { "input", 7.0f }, { "ceiling", -1.0f }, { "release", 80.0f }, { "autorelease", 1.0f } } },
             { "Streaming -1 dBTP", { { "input", 4.0f }, { "ceiling", -1.0f }, { "release", 150.0f }, { "autorelease", 1.0f }, { "truepeak", 1.0f } } },
             { "Drum Bus Brick", { { "input", 5.0f }, { "ceiling", -0.5f }, { "release", 40.0f }, { "truepeak", 0.0f } } },
             { "Safety", { { "input", 0.0f }, { "ceiling", -0.3f }, { "release", 100.0f } } },
         });
    add ("NQ Clipper",
         {
             { "Drum Peaks Hard", { { "input", 4.0f }, { "ceiling", -1.0f }, { "softness", 0.0f } } },
             { "Drum Peaks Soft", { { "input", 4.0f }, { "ceiling", -1.0f }, { "softness", 50.0f } } },
             { "Snare Shave", { { "input", 6.0f }, { "ceiling", -3.0f }, { "softness", 20.0f }, { "output", 2.0f } } },
             { "Master Shave", { { "input", 2.0f }, { "ceiling", -0.5f }, { "softness", 35.0f }, { "oversampling", 3.0f } } },
             { "Loud and Dirty", { { "input", 12.0f }, { "ceiling", -2.0f }, { "softness", 70.0f }, { "output", -2.0f } } },
         });
    add ("NQ Dizo",
         {
             { "Subtle", { { "amount", 15.0f } } },
             { "Vocal Body", { { "amount", 35.0f } } },
             { "Drum Room Size", { { "amount", 60.0f }, { "output", -2.0f } } },
             { "Wall of Sound", { { "amount", 85.0f }, { "output", -4.0f } } },
         });
    add ("NQ Distortion",
         {
             { "Warm Tube", { { "shape", 2.0f }, { "drive", 10.0f }, { "tone", 6000.0f }, { "output", -4.0f } } },
             { "Soft Overdrive", { { "shape", 0.0f }, { "drive", 18.0f }, { "tone", 5000.0f }, { "output", -8.0f } } },
             { "Hard Fuzz", { { "shape", 1.0f }, { "drive", 32.0f }, { "tone", 4000.0f }, { "output", -14.0f } } },
             { "Bass Grit", { { "shape", 2.0f }, { "drive", 16.0f }, { "tone", 2500.0f }, { "output", -6.0f }, { "mix", 50.0f } } },
             { "Vocal Edge", { { "shape", 0.0f }, { "drive", 12.0f }, { "tone", 9000.0f }, { "output", -5.0f }, { "mix", 30.0f } } },
             { "Lo-Fi Radio", { { "shape", 1.0f }, { "drive", 24.0f }, { "tone", 2000.0f }, { "output", -10.0f } } },
         });
    add ("NQ Gate",
         {
             { "Kick", { { "threshold", -30.0f }, { "range", -60.0f }, { "attack", 0.1f }, { "hold", 40.0f }, { "release", 80.0f }, { "hysteresis", 4.0f } } },
             { "Snare", { { "threshold", -28.0f }, { "range", -40.0f }, { "attack", 0.1f }, { "hold", 60.0f }, { "release", 120.0f }, { "hysteresis", 4.0f } } },
             { "Toms", { { "threshold", -32.0f }, { "range", -50.0f }, { "attack", 0.3f }, { "hold", 120.0f }, { "release", 250.0f }, { "hysteresis", 5.0f } } },
             { "Vocal Noise", { { "threshold", -50.0f }, { "range", -20.0f }, { "attack", 2.0f }, { "hold", 150.0f }, { "release", 300.0f }, { "hysteresis", 6.0f } } },
             { "Guitar Amp Hum", { { "threshold", -45.0f }, { "range", -40.0f }, { "attack", 1.0f }, { "hold", 80.0f }, { "release", 200.0f }, { "hysteresis", 6.0f } } },
             { "Gated Reverb", { { "threshold", -24.0f }, { "range", -80.0f }, { "attack", 0.1f }, { "hold", 180.0f }, { "release", 20.0f }, { "hysteresis", 3.0f } } },
         });
    add ("NQ Expander",
         {
             { "Vocal Breaths", { { "threshold", -42.0f }, { "ratio", 2.0f }, { "range", 12.0f }, { "attack", 3.0f }, { "release", 200.0f } } },
             { "Room Tightener", { { "threshold", -30.0f }, { "ratio", 2.5f }, { "range", 18.0f }, { "attack", 1.0f }, { "release", 150.0f } } },
             { "Noise Floor", { { "threshold", -55.0f }, { "ratio", 3.0f }, { "range", 30.0f }, { "attack", 5.0f }, { "release", 400.0f } } },
             { "Drum Bleed", { { "threshold", -32.0f }, { "ratio", 4.0f }, { "range", 24.0f }, { "attack", 0.5f }, { "release", 120.0f } } },
         });
    add ("NQ De-Esser",
         {
             { "Female Vocal", { { "frequency", 7500.0f }, { "threshold", -30.0f }, { "range", 8.0f } } },
             { "Male Vocal", { { "frequency", 5500.0f }, { "threshold", -30.0f }, { "range", 8.0f } } },
             { "Gentle", { { "frequency", 6500.0f }, { "threshold", -24.0f }, { "range", 4.0f } } },
             { "Strong", { { "frequency", 6500.0f }, { "threshold", -36.0f }, { "range", 14.0f } } },
             { "Cymbal Tamer", { { "frequency", 9000.0f }, { "threshold", -28.0f }, { "range", 6.0f } } },
         });
    add ("NQ Transient Shaper",
         {
             { "More Punch", { { "attack", 40.0f } } },
             { "Snappy Drums", { { "attack", 60.0f }, { "sustain", -30.0f } } },
             { "Tight Room", { { "sustain", -60.0f } } },
             { "Soften Attack", { { "attack", -50.0f } } },
             { "Big Room", { { "attack", -10.0f }, { "sustain", 60.0f }, { "output", -2.0f } } },
             { "Pluck Emphasis", { { "attack", 35.0f }, { "sustain", -15.0f } } },
         });
    add ("NQ Channel Strip",
         {
             { "Vocal", { { "eqHpOn", 1.0f }, { "eqHpFreq", 90.0f }, { "eqLowMidFreq", 300.0f }, { "eqLowMidGain", -2.5f }, { "eqHighMidFreq", 3500.0f }, { "eqHighMidGain", 2.0f }, { "eqHighFreq", 10000.0f }, { "eqHighGain", 2.0f }, { "compThreshold", -22.0f }, { "compRatio", 3.0f }, { "compMakeup", 3.0f } } },
             { "Kick", { { "gateOn", 1.0f }, { "gateThreshold", -35.0f }, { "gateRelease", 80.0f }, { "eqLowFreq", 60.0f }, { "eqLowGain", 4.0f }, { "eqLowMidFreq", 350.0f }, { "eqLowMidGain", -5.0f }, { "eqHighMidFreq", 4000.0f }, { "eqHighMidGain", 3.0f }, { "compThreshold", -14.0f }, { "compRatio", 4.0f }, { "compAttack", 15.0f }, { "compRelease", 60.0f } } },
             { "Snare", { { "gateOn", 1.0f }, { "gateThreshold", -32.0f }, { "eqHpOn", 1.0f }, { "eqHpFreq", 90.0f }, { "eqLowFreq", 200.0f }, { "eqLowGain", 3.0f }, { "eqHighMidFreq", 5000.0f }, { "eqHighMidGain", 3.0f }, { "compThreshold", -18.0f }, { "compRatio", 4.0f }, { "compAttack", 25.0f }, { "compMakeup", 2.0f } } },
             { "Bass", { { "eqHpOn", 1.0f }, { "eqHpFreq", 35.0f }, { "eqLowFreq", 80.0f }, { "eqLowGain", 2.0f }, { "eqLowMidFreq", 250.0f }, { "eqLowMidGain", -3.0f }, { "eqHighMidFreq", 900.0f }, { "eqHighMidGain", 2.0f }, { "compThreshold", -20.0f }, { "compRatio", 4.0f }, { "compAttack", 20.0f }, { "compRelease", 180.0f }, { "satOn", 1.0f }, { "satDrive", 6.0f } } },
             { "Electric Guitar", { { "eqHpOn", 1.0f }, { "eqHpFreq", 100.0f }, { "eqLowMidFreq", 400.0f }, { "eqLowMidGain", -2.0f }, { "eqHighMidFreq", 2800.0f }, { "eqHighMidGain", 2.5f }, { "compThreshold", -16.0f }, { "compRatio", 2.0f } } },
             { "Acoustic Guitar", { { "eqHpOn", 1.0f }, { "eqHpFreq", 80.0f }, { "eqLowMidFreq", 220.0f }, { "eqLowMidGain", -3.0f }, { "eqHighFreq", 10000.0f }, { "eqHighGain", 3.0f }, { "compThreshold", -20.0f }, { "compRatio", 2.5f }, { "compMakeup", 2.0f } } },
             { "Drum Bus", { { "eqLowFreq", 70.0f }, { "eqLowGain", 2.0f }, { "eqHighFreq", 9000.0f }, { "eqHighGain", 2.0f }, { "compThreshold", -16.0f }, { "compRatio", 2.0f }, { "compAttack", 30.0f }, { "compRelease", 150.0f }, { "satOn", 1.0f }, { "satDrive", 5.0f }, { "limOn", 1.0f }, { "limCeiling", -1.0f } } },
         });
    add ("NQ Tape",
         {
             { "Gentle Glue", { { "drive", 4.0f }, { "bias", 20.0f }, { "bump", 1.0f } } },
             { "Warm Master", { { "drive", 6.0f }, { "bias", 30.0f }, { "bump", 2.0f }, { "tone", 14000.0f } } },
             { "Drum Saturation", { { "drive", 12.0f }, { "bias", 25.0f }, { "bump", 3.0f }, { "output", -3.0f } } },
             { "Bass Thickener", { { "drive", 10.0f }, { "bias", 40.0f }, { "bump", 4.0f }, { "tone", 9000.0f }, { "output", -2.0f } } },
             { "Old Cassette", { { "drive", 16.0f }, { "bias", 60.0f }, { "bump", 1.0f }, { "tone", 6000.0f }, { "output", -4.0f } } },
             { "Parallel Drive", { { "drive", 20.0f }, { "bias", 30.0f }, { "bump", 2.0f }, { "output", -6.0f }, { "mix", 35.0f } } },
         });
    add ("NQ Bitcrusher",
         {
             { "12 Bit Sampler", { { "bits", 12.0f }, { "rate", 26000.0f } } },
             { "8 Bit Console", { { "bits", 8.0f }, { "rate", 11000.0f } } },
             { "Lo-Fi Drums", { { "bits", 10.0f }, { "rate", 16000.0f }, { "mix", 60.0f } } },
             { "Telephone Line", { { "bits", 12.0f }, { "rate", 7000.0f } } },
             { "Destroyed", { { "bits", 4.0f }, { "rate", 3000.0f } } },
             { "Subtle Grit", { { "bits", 14.0f }, { "rate", 32000.0f }, { "mix", 40.0f } } },
         });
    add ("NQ Delay",
         {
             { "Quarter Note", { { "note", 8.0f }, { "feedback", 30.0f }, { "mix", 25.0f } } },
             { "Dotted Eighth", { { "note", 6.0f }, { "feedback", 40.0f }, { "mix", 28.0f } } },
             { "Ping Pong Eighth", { { "note", 5.0f }, { "pingpong", 1.0f }, { "feedback", 45.0f }, { "mix", 30.0f } } },
             { "Slapback", { { "sync", 0.0f }, { "time", 110.0f }, { "feedback", 5.0f }, { "highcut", 5000.0f }, { "mix", 30.0f } } },
             { "Vocal Throw", { { "note", 8.0f }, { "feedback", 50.0f }, { "lowcut", 300.0f }, { "highcut", 4000.0f }, { "ducking", 60.0f }, { "mix", 35.0f } } },
             { "Wide Doubler", { { "sync", 0.0f }, { "time", 25.0f }, { "rtime", 140.0f }, { "feedback", 0.0f }, { "moddepth", 20.0f }, { "modrate", 0.4f }, { "mix", 40.0f } } },
             { "Dub Echo", { { "note", 6.0f }, { "feedback", 70.0f }, { "lowcut", 250.0f }, { "highcut", 2500.0f }, { "mix", 40.0f } } },
             { "Chorus Echo", { { "note", 5.0f }, { "feedback", 35.0f }, { "moddepth", 50.0f }, { "modrate", 0.8f }, { "mix", 30.0f } } },
             { "Ambient Wash", { { "note", 9.0f }, { "pingpong", 1.0f }, { "feedback", 75.0f }, { "highcut", 3500.0f }, { "moddepth", 30.0f }, { "mix", 45.0f } } },
         });
    add ("NQ Tube Delay",
         {
             { "Tape Slap", { { "sync", 0.0f }, { "time", 120.0f }, { "feedback", 15.0f }, { "drive", 8.0f }, { "tone", 4000.0f }, { "mix", 30.0f } } },
             { "Warm Quarter", { { "note", 8.0f }, { "feedback", 40.0f }, { "drive", 8.0f }, { "tone", 3000.0f }, { "mix", 28.0f } } },
             { "Dotted Tape", { { "note", 6.0f }, { "feedback", 50.0f }, { "drive", 10.0f }, { "tone", 3500.0f }, { "wowflutter", 35.0f }, { "mix", 30.0f } } },
             { "Dub Feedback", { { "note", 6.0f }, { "feedback", 95.0f }, { "drive", 14.0f }, { "tone", 2200.0f }, { "wowflutter", 30.0f }, { "mix", 40.0f } } },
             { "Worn Machine", { { "note", 5.0f }, { "feedback", 45.0f }, { "drive", 12.0f }, { "tone", 2000.0f }, { "wowflutter", 80.0f }, { "mix", 35.0f } } },
             { "Guitar Solo", { { "note", 8.0f }, { "feedback", 35.0f }, { "drive", 6.0f }, { "tone", 4500.0f }, { "wowflutter", 15.0f }, { "mix", 22.0f } } },
         });
    add ("NQ Convolution Reverb",
         {
             { "Send 100 %", { { "mix", 100.0f } } },
             { "Dark", { { "highcut", 5000.0f }, { "lowcut", 150.0f } } },
             { "Vocal", { { "predelay", 30.0f }, { "lowcut", 200.0f }, { "highcut", 9000.0f }, { "mix", 22.0f } } },
             { "Drums", { { "predelay", 5.0f }, { "lowcut", 120.0f }, { "mix", 18.0f } } },
         });
    add ("NQ Chorus",
         {
             { "Classic", { { "rate", 0.8f }, { "depth", 40.0f }, { "delay", 12.0f }, { "mix", 50.0f } } },
             { "Wide Pad", { { "rate", 0.3f }, { "depth", 60.0f }, { "delay", 18.0f }, { "width", 100.0f }, { "mix", 50.0f } } },
             { "Clean Guitar", { { "rate", 1.2f }, { "depth", 35.0f }, { "delay", 9.0f }, { "mix", 40.0f } } },
             { "Bass Shimmer", { { "rate", 0.6f }, { "depth", 25.0f }, { "delay", 8.0f }, { "width", 60.0f }, { "mix", 30.0f } } },
             { "Vocal Thickener", { { "rate", 0.4f }, { "depth", 20.0f }, { "delay", 22.0f }, { "mix", 30.0f } } },
             { "Seasick", { { "rate", 4.0f }, { "depth", 80.0f }, { "delay", 10.0f }, { "mix", 50.0f } } },
         });
    add ("NQ Flanger",
         {
             { "Jet", { { "rate", 0.15f }, { "depth", 90.0f }, { "delay", 1.5f }, { "feedback", 75.0f }, { "mix", 50.0f } } },
             { "Slow Sweep", { { "rate", 0.1f }, { "depth", 70.0f }, { "delay", 3.0f }, { "feedback", 50.0f }, { "mix", 50.0f } } },
             { "Metallic", { { "rate", 0.5f }, { "depth", 50.0f }, { "delay", 0.8f }, { "feedback", 85.0f }, { "mix", 50.0f } } },
             { "Hollow", { { "rate", 0.3f }, { "depth", 60.0f }, { "delay", 2.5f }, { "feedback", -70.0f }, { "mix", 50.0f } } },
             { "Subtle Motion", { { "rate", 0.25f }, { "depth", 40.0f }, { "delay", 4.0f }, { "feedback", 20.0f }, { "width", 80.0f }, { "mix", 30.0f } } },
         });
    add ("NQ Phaser",
         {
             { "Classic Four Stage", { { "stages", 0.0f }, { "rate", 0.5f }, { "depth", 70.0f }, { "centre", 800.0f }, { "feedback", 30.0f } } },
             { "Slow Deep", { { "stages", 2.0f }, { "rate", 0.12f }, { "depth", 90.0f }, { "centre", 600.0f }, { "feedback", 60.0f } } },
             { "Funk Guitar", { { "stages", 0.0f }, { "rate", 1.8f }, { "depth", 60.0f }, { "centre", 1200.0f }, { "feedback", 40.0f } } },
             { "Electric Piano", { { "stages", 1.0f }, { "rate", 0.8f }, { "depth", 55.0f }, { "centre", 900.0f }, { "feedback", 25.0f }, { "width", 80.0f } } },
             { "Space", { { "stages", 3.0f }, { "rate", 0.2f }, { "depth", 85.0f }, { "centre", 1500.0f }, { "feedback", 75.0f }, { "width", 100.0f } } },
         });
    add ("NQ Tremolo",
         {
             { "Vintage Amp", { { "rate", 5.5f }, { "depth", 55.0f }, { "shape", 0.0f } } },
             { "Slow Swell", { { "rate", 1.5f }, { "depth", 70.0f }, { "shape", 1.0f } } },
             { "Chopper Eighths", { { "sync", 1.0f }, { "note", 5.0f }, { "depth", 100.0f }, { "shape", 2.0f } } },
             { "Chopper Sixteenths", { { "sync", 1.0f }, { "note", 2.0f }, { "depth", 100.0f }, { "shape", 2.0f } } },
             { "Auto Pan", { { "rate", 0.8f }, { "depth", 80.0f }, { "pan", 100.0f } } },
             { "Synced Pan", { { "sync", 1.0f }, { "note", 8.0f }, { "depth", 100.0f }, { "pan", 100.0f }, { "shape", 1.0f } } },
         });
    add ("NQ Rotary",
         {
             { "Chorale", { { "speed", 1.0f }, { "drive", 4.0f }, { "depth", 70.0f } } },
             { "Tremolo", { { "speed", 2.0f }, { "drive", 6.0f }, { "depth", 75.0f } } },
             { "Growl", { { "speed", 2.0f }, { "drive", 18.0f }, { "depth", 80.0f }, { "balance", 60.0f } } },
             { "Guitar Swirl", { { "speed", 1.0f }, { "drive", 8.0f }, { "depth", 60.0f }, { "balance", 70.0f }, { "mix", 70.0f } } },
             { "Brake", { { "speed", 0.0f }, { "drive", 10.0f }, { "depth", 50.0f } } },
         });
    add ("NQ Pitch Shifter",
         {
             { "Octave Up", { { "semitones", 12.0f }, { "mix", 50.0f } } },
             { "Octave Down", { { "semitones", -12.0f }, { "mix", 50.0f } } },
             { "Fifth Up", { { "semitones", 7.0f }, { "mix", 40.0f } } },
             { "Detune Doubler", { { "cents", 12.0f }, { "grain", 40.0f }, { "mix", 50.0f } } },
             { "Low Voice", { { "semitones", -4.0f } } },
             { "Shimmer", { { "semitones", 12.0f }, { "feedback", 60.0f }, { "grain", 80.0f }, { "mix", 35.0f } } },
         });
    add ("NQ Auto Filter",
         {
             { "Auto Wah", { { "type", 1.0f }, { "cutoff", 500.0f }, { "resonance", 70.0f }, { "envelope", 3.0f } } },
             { "Slow Sweep", { { "type", 0.0f }, { "cutoff", 800.0f }, { "resonance", 50.0f }, { "rate", 0.15f }, { "lfodepth", 3.0f } } },
             { "Synced Wobble", { { "type", 0.0f }, { "cutoff", 400.0f }, { "resonance", 60.0f }, { "sync", 1.0f }, { "note", 5.0f }, { "lfodepth", 3.0f } } },
             { "Rising Highpass", { { "type", 2.0f }, { "cutoff", 200.0f }, { "resonance", 40.0f }, { "rate", 0.1f }, { "lfodepth", 4.0f } } },
             { "Stereo Filter Motion", { { "type", 1.0f }, { "cutoff", 1200.0f }, { "resonance", 45.0f }, { "rate", 0.4f }, { "lfodepth", 2.0f }, { "width", 100.0f } } },
             { "Dark Lowpass", { { "type", 0.0f }, { "cutoff", 600.0f }, { "resonance", 20.0f } } },
         });
    add ("NQ Stereo Enhancer",
         {
             { "Wider", { { "width", 140.0f } } },
             { "Wide with Mono Bass", { { "width", 150.0f }, { "bassmono", 120.0f } } },
             { "Mono Check", { { "width", 0.0f } } },
             { "Narrow", { { "width", 60.0f } } },
             { "Enhance Mono Source", { { "width", 100.0f }, { "enhance", 50.0f } } },
             { "Big Master", { { "width", 125.0f }, { "bassmono", 100.0f }, { "enhance", 15.0f }, { "output", -1.0f } } },
         });
    add ("NQ Tuner",
         {
             { "A = 432 Hz", { { "reference", 432.0f } } },
             { "A = 442 Hz", { { "reference", 442.0f } } },
             { "Silent Tuning", { { "mute", 1.0f } } },
         });
    add ("NQ Test Generator",
         {
             { "1 kHz at -18 dB", { { "type", 0.0f }, { "frequency", 1000.0f }, { "level", -18.0f } } },
             { "440 Hz Tuning Tone", { { "type", 0.0f }, { "frequency", 440.0f }, { "level", -18.0f } } },
             { "100 Hz Sub Check", { { "type", 0.0f }, { "frequency", 100.0f }, { "level", -18.0f } } },
             { "Pink Noise -20 dB", { { "type", 2.0f }, { "level", -20.0f } } },
             { "White Noise -20 dB", { { "type", 1.0f }, { "level", -20.0f } } },
             { "Sweep 20 s", { { "type", 3.0f }, { "sweep", 20.0f }, { "level", -18.0f } } },
         });
    add ("NQ Synth",
         {
             { "Warm Pad", { { "osc1Wave", 1.0f }, { "osc2Wave", 1.0f }, { "osc2Detune", 12.0f }, { "cutoff", 900.0f }, { "resonance", 0.15f }, { "filterEnvAmount", 1.5f }, { "ampAttack", 600.0f }, { "ampDecay", 800.0f }, { "ampSustain", 0.8f }, { "ampRelease", 1500.0f }, { "filterAttack", 900.0f }, { "filterDecay", 1500.0f }, { "filterSustain", 0.5f } } },
             { "Pluck", { { "osc1Wave", 1.0f }, { "osc2Wave", 2.0f }, { "osc2Detune", 5.0f }, { "cutoff", 600.0f }, { "resonance", 0.3f }, { "filterEnvAmount", 3.5f }, { "ampAttack", 1.0f }, { "ampDecay", 350.0f }, { "ampSustain", 0.0f }, { "ampRelease", 250.0f }, { "filterAttack", 1.0f }, { "filterDecay", 200.0f }, { "filterSustain", 0.0f } } },
             { "Deep Bass", { { "osc1Wave", 2.0f }, { "osc2Wave", 1.0f }, { "osc2Detune", -4.0f }, { "oscMix", 0.4f }, { "cutoff", 350.0f }, { "resonance", 0.25f }, { "filterEnvAmount", 2.0f }, { "ampAttack", 2.0f }, { "ampDecay", 250.0f }, { "ampSustain", 0.7f }, { "ampRelease", 120.0f }, { "filterDecay", 180.0f }, { "filterSustain", 0.2f } } },
             { "Saw Lead", { { "osc1Wave", 1.0f }, { "osc2Wave", 1.0f }, { "osc2Detune", 9.0f }, { "cutoff", 4500.0f }, { "resonance", 0.3f }, { "filterEnvAmount", 1.0f }, { "ampAttack", 5.0f }, { "ampSustain", 0.9f }, { "ampRelease", 180.0f } } },
             { "Square Lead", { { "osc1Wave", 2.0f }, { "osc2Wave", 2.0f }, { "osc2Detune", 6.0f }, { "cutoff", 3000.0f }, { "resonance", 0.35f }, { "ampSustain", 0.9f }, { "ampRelease", 150.0f } } },
             { "Soft Keys", { { "osc1Wave", 3.0f }, { "osc2Wave", 0.0f }, { "osc2Detune", 3.0f }, { "cutoff", 2500.0f }, { "resonance", 0.1f }, { "filterEnvAmount", 1.0f }, { "ampAttack", 3.0f }, { "ampDecay", 900.0f }, { "ampSustain", 0.35f }, { "ampRelease", 500.0f } } },
             { "Sine Sub", { { "osc1Wave", 0.0f }, { "osc2Wave", 0.0f }, { "osc2Detune", 0.0f }, { "cutoff", 2000.0f }, { "filterEnvAmount", 0.0f }, { "ampAttack", 3.0f }, { "ampSustain", 1.0f }, { "ampRelease", 100.0f } } },
             { "Slow Strings", { { "osc1Wave", 1.0f }, { "osc2Wave", 1.0f }, { "osc2Detune", 15.0f }, { "cutoff", 2200.0f }, { "resonance", 0.1f }, { "filterEnvAmount", 0.8f }, { "ampAttack", 350.0f }, { "ampSustain", 0.9f }, { "ampRelease", 900.0f } } },
         });
    add ("NQ Transpose",
         {
             { "Octave Up", { { "semitones", 12.0f } } },
             { "Octave Down", { { "semitones", -12.0f } } },
             { "Fifth Up", { { "semitones", 7.0f } } },
             { "Softer", { { "velocity", -20.0f } } },
             { "Harder", { { "velocity", 20.0f } } },
         });
    add ("NQ Chord",
         {
             { "Minor", { { "chord", 1.0f } } },
             { "Major Seventh", { { "chord", 3.0f } } },
             { "Minor Seventh", { { "chord", 4.0f } } },
             { "Power Chord", { { "chord", 6.0f } } },
             { "Octaves", { { "chord", 7.0f } } },
         });
    add ("NQ Arpeggiator",
         {
             { "Sixteenths Up", { { "rate", 3.0f }, { "mode", 0.0f }, { "octaves", 1.0f }, { "gate", 50.0f } } },
             { "Two Octaves Up and Down", { { "rate", 3.0f }, { "mode", 2.0f }, { "octaves", 2.0f }, { "gate", 60.0f } } },
             { "Eighths Staccato", { { "rate", 1.0f }, { "mode", 0.0f }, { "octaves", 1.0f }, { "gate", 25.0f } } },
             { "Triplet Cascade", { { "rate", 4.0f }, { "mode", 1.0f }, { "octaves", 3.0f }, { "gate", 70.0f } } },
             { "Random Sparkle", { { "rate", 5.0f }, { "mode", 3.0f }, { "octaves", 3.0f }, { "gate", 40.0f } } },
             { "As Played Legato", { { "rate", 1.0f }, { "mode", 4.0f }, { "octaves", 1.0f }, { "gate", 95.0f } } },
         });

    builds.fetch_add (1);
    return presets;
}

const Table& table()
{
    // A function-local static: the first caller builds it, concurrent first callers wait.
    static const Table presets = build();
    return presets;
}
} // namespace

std::vector<FactoryPreset> graphicPresets (int bands)
{
    static const char* const names[] = { "Smile", "Loudness", "Vocal Presence", "Bass Boost", "Treble Boost", "Mid Scoop", "Telephone", "Rumble Cut" };
    std::vector<FactoryPreset> result;

    for (int curve = 0; curve < 8; ++curve)
    {
        FactoryPreset preset { names[curve], {} };
        for (int j = 1; j <= bands; ++j)
        {
            const auto x = bands > 1 ? (float)(j - 1) / (float)(bands - 1) : 0.0f;
            preset.values.emplace_back ("band" + juce::String (j), graphicGain (curve, x));
        }
        result.push_back (std::move (preset));
    }

    return result;
}

std::vector<FactoryPreset> builtInPresetsFor (const juce::String& pluginName)
{
    const auto& presets = table();
    const auto found = presets.find (pluginName);
    return found != presets.end() ? found->second : std::vector<FactoryPreset> {};
}

int presetTableBuilds() noexcept
{
    return builds.load();
}

} // namespace nq::plugins::presets
