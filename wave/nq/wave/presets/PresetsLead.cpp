/*
 * Appends the lead presets to a caller-owned list, in source order, using the same make call and
 * part helpers for every entry. Each preset sets up its oscillators, filter and amp, then uses
 * mods to connect macros, LFOs, envelopes, velocity or the wheel to them. Labels pair with macro1
 * to macro4 by position, while the order of routes inside mods is free, so some presets list
 * macro2 before macro1. Tags describe but do not configure: those marked Mono also pass a mono
 * part, and those marked Mod wheel also have a modWheel route.
 */
#include "nq/wave/presets/PresetGroups.h"

namespace nq::wave::presets
{
using namespace nq::wave::presets;

// Only adds to the list and never clears it, so calling it twice duplicates the leads. Existing
// entries keep their order, but push_back may reallocate and invalidate pointers or iterators held
// by the caller.
void addLeads (std::vector<FactoryPreset>& list)
{
    // Macro1 and the wheel both widen osc1Detune, with depths of 0.4 and 0.2, or 0.6 together; the
    // other two layers keep their own spread. Octave does not transpose anything: it raises the
    // level of the second oscillator, which is already set one octave up. Air brings in noise
    // purely through its route, as there is no noise part.
    list.push_back (make ("Super Saw", "Lead", { "Bright", "Huge", "Detuned", "Wide", "Mod wheel" },
                          { "Detune", "Bright", "Octave", "Air" },
                          { osc (0, basicShapes, 0.4f, 0.7f, 8, 0.35f, 1.0f, 0, 0, 0),
                            osc (1, basicShapes, 0.4f, 0.45f, 7, 0.3f, 1.0f, 1, 0, 0),
                            osc (2, basicShapes, 0.4f, 0.3f, 4, 0.25f, 0.8f, -1, 0, 0),
                            filter (6000, 0.1f, 1.0f, 0, 0.5f), amp (6, 800, 0.85f, 380), env2 (5, 900, 0.5f, 400),
                            mods ({ { macro2, cutoff, 0.3f },
                                    { macro1, osc1Detune, 0.4f },
                                    { macro3, osc2Level, 0.4f },
                                    { macro4, noiseLevel, 0.2f },
                                    { modWheel, osc1Detune, 0.2f } }),
                            chorus (0.3f, 0.5f, 0.5f), delay (0.22f, 375, 0.4f, true), reverb (0.25f, 0.6f, 0.4f) }));

    // The sync sweep has three sources on osc1Position: envelope2 at 0.3, the wheel at 0.4 and
    // macro1 at 0.4, or 1.1 in all. They suit the hardSync table on the first oscillator. Vibrato
    // sets lfo1Rate, so it changes the speed while the pitch depth stays at 0.003.
    list.push_back (make (
        "Sync Scream", "Lead", { "Aggressive", "Bright", "Mono", "Mod wheel" }, { "Sync", "Bright", "Grit", "Vibrato" },
        { osc (0, hardSync, 0.5f, 0.8f, 1, 0.2f, 0.5f, 0, 0, 0),
          osc (1, basicShapes, 0.4f, 0.35f, 1, 0.2f, 0.5f, 0, 5, 0), filter (5000, 0.2f, 1.0f, 10, 0.5f),
          amp (2, 700, 0.9f, 220), env2 (1, 900, 0.3f, 300), lfo (0, sineShape, 5.5f),
          mods ({ { envelope2, osc1Position, 0.3f },
                  { modWheel, osc1Position, 0.4f },
                  { lfo1, pitch, 0.003f },
                  { macro1, osc1Position, 0.4f },
                  { macro2, cutoff, 0.3f },
                  { macro3, drive, 0.3f },
                  { macro4, lfo1Rate, 0.3f } }),
          mono (60, true), delay (0.2f, 375, 0.35f, true), reverb (0.15f, 0.5f, 0.4f) }));

    // Lfo1 handles the vibrato and the slow lfo2 drifts through the vowels, so the two can be
    // tuned separately. Macro3 changes only the first. The wheel, macro1 and lfo2 all move the
    // first oscillator, and the second stays on its own vowel to thicken the sound.
    list.push_back (make (
        "Vowel Voice", "Lead", { "Vocal", "Mod wheel", "Mono", "Evolving" }, { "Vowel", "Bright", "Vibrato", "Air" },
        { osc (0, vowels, 0.5f, 0.8f, 2, 0.08f, 0.4f, 0, 0, 0), osc (1, vowels, 0.7f, 0.3f, 1, 0.2f, 0.5f, 0, 4, 0),
          filter (3000, 0.15f, 0.6f, 0, 0.6f), amp (60, 900, 0.85f, 400), env2 (80, 1200, 0.5f, 400),
          lfo (0, sineShape, 5.0f), lfo (1, triangleShape, 0.3f),
          mods ({ { lfo1, pitch, 0.003f },
                  { lfo2, osc1Position, 0.3f },
                  { macro1, osc1Position, 0.4f },
                  { macro2, cutoff, 0.3f },
                  { macro3, lfo1Rate, 0.3f },
                  { macro4, noiseLevel, 0.2f },
                  { modWheel, osc1Position, 0.3f } }),
          mono (80, true), chorus (0.2f, 0.4f, 0.4f), reverb (0.3f, 0.6f, 0.4f) }));

    // Pulse width is macro1 on osc1Position and relies on the pulseWidth table. It is listed after
    // macro2 in the routes, which does no harm because each route names its source.
    list.push_back (make (
        "Classic Square", "Lead", { "Vintage", "Mono", "Clean" }, { "Pulse width", "Bright", "Vibrato", "Resonance" },
        { osc (0, pulseWidth, 0.5f, 0.95f, 1, 0.2f, 0.5f, 0, 0, 0), filter (3800, 0.2f, 1.2f, 14, 0.5f),
          amp (4, 600, 0.9f, 220), env2 (2, 500, 0.4f, 200), lfo (0, sineShape, 5.0f),
          mods ({ { lfo1, pitch, 0.002f },
                  { macro2, cutoff, 0.3f },
                  { macro1, osc1Position, 0.4f },
                  { macro3, lfo1Rate, 0.3f },
                  { macro4, resonance, 0.3f } }),
          mono (40, true), reverb (0.15f, 0.45f, 0.5f) }));

    // Noise through a highly resonant filter supplies the whistle, so the filter's 0.9 matters as
    // much as the oscillators. Lfo1 moves cutoff and pitch by the same 0.002, which keeps the
    // filter peak and the oscillators wavering together. Tone is negative: turning it up lowers
    // resonance by up to 0.2, from 0.9 to 0.7, and lets more breath through.
    list.push_back (make ("Whistle", "Lead", { "Mono", "Soft", "Glassy", "Glide" }, { "Air", "Vibrato", "Tone", "" },
                          { osc (0, basicShapes, 0.0f, 0.0f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, basicShapes, 0.0f, 0.25f, 1, 0.2f, 0.5f, 1, 0, 0), noise (0.35f),
                            filter (1100, 0.9f, 0.0f, 0, 1.0f), amp (40, 800, 0.9f, 300), lfo (0, sineShape, 5.5f),
                            mods ({ { lfo1, cutoff, 0.002f },
                                    { lfo1, pitch, 0.002f },
                                    { macro1, noiseLevel, 0.3f },
                                    { macro2, lfo1Rate, 0.3f },
                                    { macro3, resonance, -0.2f } }),
                            mono (70, true), delay (0.2f, 420, 0.35f, true), reverb (0.3f, 0.6f, 0.4f) }));

    // The second oscillator copies the first but ends in 7, a fifth in semitones, and macro1 fades
    // it through osc2Level. Detune works on osc1Detune alone, so the fifth keeps its own spread.
    list.push_back (make ("Fifth Stack", "Lead", { "Bright", "Huge", "Vintage", "Mono" },
                          { "Fifth", "Bright", "Detune", "Grit" },
                          { osc (0, basicShapes, 0.4f, 0.7f, 2, 0.1f, 0.5f, 0, 0, 0),
                            osc (1, basicShapes, 0.4f, 0.5f, 2, 0.1f, 0.5f, 0, 0, 7),
                            osc (2, basicShapes, 0.6f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 0),
                            filter (3000, 0.25f, 1.4f, 6, 0.5f), amp (3, 700, 0.85f, 250), env2 (2, 600, 0.4f, 250),
                            mods ({ { macro2, cutoff, 0.3f },
                                    { macro1, osc2Level, 0.4f },
                                    { macro3, osc1Detune, 0.3f },
                                    { macro4, drive, 0.3f } }),
                            mono (30, false), delay (0.2f, 330, 0.35f, true), reverb (0.18f, 0.5f, 0.5f) }));

    // Four routes meet on osc1Position: envelope2 at 0.4, the wheel at 0.5, lfo1 at 0.1 and macro1
    // at 0.4. They total 1.4, so raising one crowds the others. Speed affects only the LFO's small
    // share.
    list.push_back (make ("Talkbox Lead", "Lead", { "Vocal", "Mono", "Mod wheel", "Vintage" },
                          { "Vowel", "Bright", "Speed", "Grit" },
                          { osc (0, vowels, 0.1f, 0.95f, 1, 0.2f, 0.5f, 0, 0, 0), filter (2400, 0.35f, 1.0f, 12, 0.5f),
                            amp (5, 600, 0.85f, 200), env2 (30, 400, 0.6f, 200), lfo (0, triangleShape, 1.2f),
                            mods ({ { envelope2, osc1Position, 0.4f },
                                    { modWheel, osc1Position, 0.5f },
                                    { lfo1, osc1Position, 0.1f },
                                    { macro1, osc1Position, 0.4f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, lfo1Rate, 0.3f },
                                    { macro4, drive, 0.3f } }),
                            mono (60, true), chorus (0.15f, 0.5f, 0.3f), reverb (0.15f, 0.45f, 0.5f) }));

    // The only LFO set up has index 1, so the routes must say lfo2 and lfo2Rate. Switching them to
    // lfo1 would leave the sweep driven by an LFO this preset never configures. Shimmer raises the
    // fmGlass layer through osc2Level.
    list.push_back (make ("Laser Harp", "Lead", { "Bright", "Glassy", "Space", "Short" },
                          { "Bright", "Bite", "Speed", "Shimmer" },
                          { osc (0, resonantSweep, 0.7f, 0.8f, 3, 0.12f, 0.8f, 0, 0, 0),
                            osc (1, fmGlass, 0.4f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 0), filter (3500, 0.5f, 2.5f, 10, 0.6f),
                            amp (1, 800, 0.45f, 600), env2 (1, 300, 0.1f, 400), lfo (1, sineShape, 0.25f),
                            mods ({ { lfo2, osc1Position, 0.2f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, envelopeAmount, 0.3f },
                                    { macro3, lfo2Rate, 0.3f },
                                    { macro4, osc2Level, 0.4f } }),
                            chorus (0.2f, 0.7f, 0.4f), delay (0.3f, 375, 0.5f, true), reverb (0.35f, 0.75f, 0.3f) }));

    // The wheel and macro3 both change lfo1Rate, at 0.1 and 0.3, so neither controls how deep the
    // vibrato is; that is the fixed 0.003 on pitch. The 250 given to mono is well above the 0 to
    // 80 used by the other leads, except for Theremin.
    list.push_back (
        make ("Portamento Saw", "Lead", { "Glide", "Mono", "Mod wheel", "Warm" },
              { "Bright", "Detune", "Vibrato", "Resonance" },
              { osc (0, basicShapes, 0.4f, 0.8f, 2, 0.12f, 0.5f, 0, 0, 0),
                osc (1, basicShapes, 0.4f, 0.4f, 1, 0.2f, 0.5f, -1, -5, 0), filter (2200, 0.3f, 1.2f, 4, 0.5f),
                amp (5, 700, 0.85f, 260), env2 (3, 700, 0.4f, 250), lfo (0, sineShape, 4.8f),
                mods ({ { lfo1, pitch, 0.003f },
                        { modWheel, lfo1Rate, 0.1f },
                        { macro1, cutoff, 0.3f },
                        { macro2, osc1Detune, 0.3f },
                        { macro3, lfo1Rate, 0.3f },
                        { macro4, resonance, 0.3f } }),
                mono (250, true), reverb (0.15f, 0.5f, 0.5f) }));

    // Resonance already starts at 0.6 and macro3 adds 0.3, which comes to 0.9. Raising the
    // filter's starting value calls for a smaller depth if the macro is to keep its whole travel
    // useful.
    list.push_back (make (
        "Screamer", "Lead", { "Aggressive", "Dirty", "Bright", "Mono" }, { "Bright", "Grit", "Resonance", "Vibrato" },
        { osc (0, basicShapes, 0.5f, 0.85f, 3, 0.15f, 0.6f, 0, 0, 0), filter (2800, 0.6f, 1.5f, 22, 0.5f),
          amp (2, 600, 0.9f, 220), env2 (1, 500, 0.4f, 250), lfo (0, sineShape, 6.0f),
          mods ({ { lfo1, pitch, 0.003f },
                  { macro1, cutoff, 0.3f },
                  { macro2, drive, 0.25f },
                  { macro3, resonance, 0.3f },
                  { macro4, lfo1Rate, 0.3f } }),
          mono (35, true), reverb (0.15f, 0.5f, 0.4f) }));

    // Envelope2 makes each note start with stronger FM and then settle, and macro1 shifts the
    // level it settles around. Both act on the first oscillator only, so the fmGlass layer above
    // it keeps a constant colour.
    list.push_back (make ("FM Solo", "Lead", { "FM", "Digital", "Bright", "Mono" },
                          { "FM depth", "Bright", "Vibrato", "Tone" },
                          { osc (0, fmClassic, 0.45f, 0.8f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, fmGlass, 0.3f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 0), filter (5200, 0.1f, 1.0f, 0, 0.5f),
                            amp (3, 800, 0.8f, 260), env2 (1, 600, 0.3f, 250), lfo (0, sineShape, 5.2f),
                            mods ({ { envelope2, osc1Position, 0.25f },
                                    { lfo1, pitch, 0.003f },
                                    { macro1, osc1Position, 0.4f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, lfo1Rate, 0.3f },
                                    { macro4, resonance, 0.3f } }),
                            mono (45, true), reverb (0.2f, 0.5f, 0.4f) }));

    // A square LFO on osc2Level switches the upper pulse layer between two loudness levels instead
    // of fading it, which gives the chip-style flutter. Speed changes how fast it switches. Macro4
    // has no route.
    list.push_back (make ("Chip Tune", "Lead", { "Digital", "Short", "Mono", "Bright" },
                          { "Pulse width", "Bright", "Speed", "" },
                          { osc (0, pulseWidth, 0.25f, 0.95f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, pulseWidth, 0.5f, 0.25f, 1, 0.2f, 0.5f, 1, 0, 0),
                            filter (9000, 0.0f, 0.0f, 14, 0.5f), amp (1, 300, 0.8f, 60), lfo (0, squareShape, 12.0f),
                            mods ({ { lfo1, osc2Level, 0.2f },
                                    { macro1, osc1Position, 0.4f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, lfo1Rate, 0.3f } }),
                            mono (0, false) }));

    // The vibrato depth of 0.006 is the largest lfo1 to pitch route in this function, and the 400
    // given to mono is its largest too. Macro1 changes the vibrato's speed, not that depth.
    list.push_back (make ("Theremin", "Lead", { "Glide", "Soft", "Vintage", "Mono" },
                          { "Vibrato", "Tone", "Bright", "" },
                          { osc (0, basicShapes, 0.08f, 0.85f, 1, 0.2f, 0.5f, 0, 0, 0),
                            filter (3000, 0.05f, 0.0f, 0, 0.5f), amp (90, 1000, 0.95f, 500), lfo (0, sineShape, 6.2f),
                            mods ({ { lfo1, pitch, 0.006f },
                                    { macro1, lfo1Rate, 0.3f },
                                    { macro2, osc1Position, 0.3f },
                                    { macro3, cutoff, 0.3f } }),
                            mono (400, true), delay (0.18f, 450, 0.35f, true), reverb (0.35f, 0.65f, 0.4f) }));

    // As in Laser Harp, only LFO index 1 is configured, hence lfo2 in the routes. Its stepped
    // shape goes to osc2Pitch, so just the growl layer jumps in pitch while the other two hold the
    // note. Chaos makes those jumps faster, not larger.
    list.push_back (make (
        "Swarm", "Lead", { "Detuned", "Huge", "Wide", "Aggressive" }, { "Detune", "Bright", "Chaos", "Grit" },
        { osc (0, basicShapes, 0.4f, 0.7f, 8, 0.6f, 1.0f, 0, 0, 0), osc (1, growl, 0.4f, 0.4f, 6, 0.5f, 1.0f, 0, 0, 0),
          osc (2, basicShapes, 0.6f, 0.25f, 4, 0.4f, 1.0f, -1, 0, 0), filter (3200, 0.25f, 1.0f, 8, 0.5f),
          amp (8, 800, 0.85f, 300), env2 (5, 800, 0.5f, 300), lfo (1, stepShape, 6.0f),
          mods ({ { lfo2, osc2Pitch, 0.01f },
                  { macro1, osc1Detune, 0.3f },
                  { macro2, cutoff, 0.3f },
                  { macro3, lfo2Rate, 0.3f },
                  { macro4, drive, 0.3f } }),
          chorus (0.3f, 0.8f, 0.6f), reverb (0.2f, 0.55f, 0.4f) }));

    // Shimmer fades in the higher second layer, and Morph moves the first oscillator through the
    // fmGlass table. The routes are not in macro order, so go by the source name when matching
    // them to labels.
    list.push_back (make ("Glass Lead", "Lead", { "Glassy", "Bright", "Mono", "Clean" },
                          { "Shimmer", "Bright", "Vibrato", "Morph" },
                          { osc (0, fmGlass, 0.35f, 0.8f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, basicShapes, 0.0f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 0),
                            filter (7000, 0.1f, 0.5f, 0, 0.5f), amp (3, 900, 0.75f, 500), lfo (0, sineShape, 5.0f),
                            mods ({ { lfo1, pitch, 0.002f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, osc2Level, 0.4f },
                                    { macro3, lfo1Rate, 0.3f },
                                    { macro4, osc1Position, 0.4f } }),
                            mono (30, true), delay (0.25f, 420, 0.45f, true), reverb (0.3f, 0.7f, 0.3f) }));

    // Velocity and macro1 both open the cutoff, at 0.15 and 0.3, so hard notes stay brighter at
    // each macro setting. The third value of env2 is 0.0, so the filter sweep closes fully after
    // the hit, and Bite sets how far it travels. Octave again raises osc2Level and leaves pitch
    // alone.
    list.push_back (make ("Rave Stab", "Lead", { "Huge", "Bright", "Velocity", "Detuned" },
                          { "Bright", "Detune", "Octave", "Bite" },
                          { osc (0, basicShapes, 0.45f, 0.7f, 6, 0.3f, 0.9f, 0, 0, 0),
                            osc (1, basicShapes, 0.6f, 0.45f, 4, 0.25f, 0.9f, 1, 0, 0),
                            osc (2, basicShapes, 0.45f, 0.3f, 2, 0.2f, 0.7f, -1, 0, 0),
                            filter (2200, 0.3f, 2.5f, 12, 0.5f), amp (1, 500, 0.15f, 200), env2 (1, 250, 0.0f, 150),
                            mods ({ { velocity, cutoff, 0.15f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, osc1Detune, 0.3f },
                                    { macro3, osc2Level, 0.4f },
                                    { macro4, envelopeAmount, 0.3f } }),
                            chorus (0.25f, 0.6f, 0.5f), delay (0.25f, 375, 0.4f, true), reverb (0.25f, 0.6f, 0.4f) }));
}
} // namespace nq::wave::presets
