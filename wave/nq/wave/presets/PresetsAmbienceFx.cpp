/*
 * Appends the "Ambience" presets and then the "FX" presets to the factory table. Each make() call
 * joins a name, category, tags and four macro captions with the parameter groups that form the
 * sound. The order of the calls is part of the data, because PresetLibrary::rebuild() pairs
 * factory presets with table rows by position and then compares the names. The captions are tied
 * to the sound only through the routes in mods(): the first caption labels macro1, the fourth
 * macro4. An empty caption goes with a macro that has no route.
 */
#include "nq/wave/presets/PresetGroups.h"

namespace nq::wave::presets
{
using namespace nq::wave::presets;

// Adds to the end of the list and leaves what is already there, so the order in which the table's
// functions are called decides the final positions. Inserting or moving a preset here shifts every
// row after it, and the registration has to follow.
void addAmbienceAndFx (std::vector<FactoryPreset>& list)
{
    // Group indices count from 0 while the routes count from 1: osc (2, ...) is the oscillator
    // that osc3Position would move, and lfo (0, ...) is lfo1. The three oscillators sit at octaves
    // 0, -1 and 1. No noise group is listed, so in this preset noise level is touched only by the
    // "Air" macro.
    list.push_back (
        make ("Deep Space", "Ambience", { "Space", "Dark", "Long", "Cinematic" }, { "Motion", "Bright", "Air", "Sub" },
              { osc (0, spectralDrift, 0.3f, 0.55f, 4, 0.15f, 1.0f, 0, 0, 0),
                osc (1, basicShapes, 0.1f, 0.35f, 3, 0.1f, 1.0f, -1, 0, 0),
                osc (2, fmGlass, 0.4f, 0.2f, 2, 0.1f, 1.0f, 1, 0, 0), sub (0.2f, false),
                filter (1200, 0.25f, 0.0f, 0, 0.4f), amp (2500, 3000, 0.9f, 5000), lfo (0, sineShape, 0.04f),
                mods ({ { lfo1, osc1Position, 0.5f },
                        { lfo1, cutoff, 0.05f },
                        { macro2, cutoff, 0.3f },
                        { macro1, lfo1Rate, 0.3f },
                        { macro3, noiseLevel, 0.2f },
                        { macro4, subLevel, 0.3f } }),
                chorus (0.3f, 0.2f, 0.6f), delay (0.3f, 900, 0.6f, true), reverb (0.7f, 1.0f, 0.4f) }));

    // The oscillator is entered at level 0, which leaves the noise as the sound source. Movement
    // comes from the filter: the slow sine of lfo1 shifts the cutoff and the stepped lfo2 the
    // resonance. "Speed" reaches lfo1 only, so the steps keep their rate of 0.4.
    list.push_back (make ("Wind Tunnel", "Ambience", { "Noisy", "Evolving", "Cinematic", "Dark" },
                          { "Air", "Bright", "Speed", "Resonance" },
                          { osc (0, basicShapes, 0.0f, 0.0f, 1, 0.2f, 0.5f, 0, 0, 0), noise (0.7f),
                            filter (700, 0.6f, 0.0f, 0, 0.2f), amp (1500, 3000, 0.9f, 3000), lfo (0, sineShape, 0.07f),
                            lfo (1, stepShape, 0.4f),
                            mods ({ { lfo1, cutoff, 0.15f },
                                    { lfo2, resonance, 0.1f },
                                    { macro1, noiseLevel, 0.2f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, lfo1Rate, 0.3f },
                                    { macro4, resonance, 0.2f } }),
                            reverb (0.45f, 0.85f, 0.5f) }));

    // One LFO drives both cutoff and noise level by the same amount of 0.1, so brightness and
    // noise swell together. "Motion" changes the rate of that LFO and therefore the pace of both.
    list.push_back (make ("Ocean Floor", "Ambience", { "Dark", "Long", "Soft", "Noisy" },
                          { "Bright", "Motion", "Air", "Sub" },
                          { osc (0, basicShapes, 0.1f, 0.5f, 3, 0.1f, 1.0f, -1, 0, 0),
                            osc (1, vowels, 0.1f, 0.3f, 2, 0.1f, 1.0f, -1, 0, 0), sub (0.3f, false), noise (0.25f),
                            filter (450, 0.2f, 0.0f, 0, 0.3f), amp (2000, 3000, 0.9f, 4000), lfo (0, sineShape, 0.09f),
                            mods ({ { lfo1, cutoff, 0.1f },
                                    { lfo1, noiseLevel, 0.1f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, lfo1Rate, 0.3f },
                                    { macro3, noiseLevel, 0.2f },
                                    { macro4, subLevel, 0.3f } }),
                            chorus (0.25f, 0.15f, 0.6f), reverb (0.6f, 0.95f, 0.7f) }));

    // lfo1 moves the first and third oscillators through their tables in opposite directions, 0.4
    // against -0.3, so one travels forward while the other goes back. "Morph" is routed to the
    // second oscillator, the one the LFO leaves alone. The three are stacked at octaves 0, 1 and
    // 2.
    list.push_back (make (
        "Aurora", "Ambience", { "Cinematic", "Wide", "Glassy", "Space" }, { "Morph", "Bright", "Motion", "Shimmer" },
        { osc (0, spectralDrift, 0.5f, 0.55f, 5, 0.18f, 1.0f, 0, 0, 0),
          osc (1, fmGlass, 0.4f, 0.35f, 3, 0.1f, 1.0f, 1, 0, 0),
          osc (2, resonantSweep, 0.3f, 0.2f, 2, 0.1f, 1.0f, 2, 0, 0), filter (3000, 0.2f, 0.0f, 0, 0.5f),
          amp (2000, 3000, 0.85f, 4000), lfo (0, triangleShape, 0.05f),
          mods ({ { lfo1, osc1Position, 0.4f },
                  { lfo1, osc3Position, -0.3f },
                  { macro2, cutoff, 0.3f },
                  { macro1, osc2Position, 0.3f },
                  { macro3, lfo1Rate, 0.3f },
                  { macro4, osc3Level, 0.3f } }),
          chorus (0.4f, 0.3f, 0.6f), delay (0.35f, 750, 0.55f, true), reverb (0.65f, 1.0f, 0.3f) }));

    // Sustain is 0, so a held note still dies away over the decay of 7000; the release of 6000
    // matters when the key is let go earlier. The third oscillator is raised by one octave and 7
    // semitones, 12 + 7 = 19 semitones above the first. There is no LFO group, and none of the
    // routes uses an LFO.
    list.push_back (make ("Tibetan Bowls", "Ambience", { "Metallic", "Long", "Space", "Soft" },
                          { "Tone", "Bright", "Shimmer", "Body" },
                          { osc (0, metallic, 0.15f, 0.6f, 2, 0.03f, 0.7f, 0, 0, 0),
                            osc (1, basicShapes, 0.0f, 0.35f, 2, 0.02f, 0.9f, 1, 0, 0),
                            osc (2, metallic, 0.4f, 0.2f, 1, 0.2f, 0.5f, 1, 0, 7), filter (3500, 0.1f, 0.0f, 0, 0.5f),
                            amp (30, 7000, 0.0f, 6000),
                            mods ({ { macro2, cutoff, 0.3f },
                                    { macro1, resonance, 0.3f },
                                    { macro3, osc3Level, 0.3f },
                                    { macro4, osc2Level, 0.3f } }),
                            delay (0.2f, 900, 0.5f, true), reverb (0.6f, 0.95f, 0.3f) }));

    // Two oscillators share the vowel table but start at different places, 0.4 and 0.7, an octave
    // apart. The LFO pushes them in opposite directions, 0.3 and -0.2, so the two voices do not
    // change vowel in step. The "Vowel" macro moves the first one only.
    list.push_back (make (
        "Ghost Choir", "Ambience", { "Vocal", "Cinematic", "Evolving", "Dark" }, { "Vowel", "Bright", "Air", "Motion" },
        { osc (0, vowels, 0.4f, 0.55f, 5, 0.15f, 1.0f, 0, 0, 0), osc (1, vowels, 0.7f, 0.35f, 4, 0.12f, 1.0f, -1, 0, 0),
          filter (1800, 0.15f, 0.0f, 0, 0.5f), amp (1800, 3000, 0.85f, 3500), lfo (0, sineShape, 0.08f),
          mods ({ { lfo1, osc1Position, 0.3f },
                  { lfo1, osc2Position, -0.2f },
                  { macro1, osc1Position, 0.3f },
                  { macro2, cutoff, 0.3f },
                  { macro3, noiseLevel, 0.2f },
                  { macro4, lfo1Rate, 0.3f } }),
          chorus (0.4f, 0.25f, 0.6f), delay (0.25f, 800, 0.5f, true), reverb (0.65f, 0.95f, 0.5f) }));

    // The oscillator has level 0 and the noise 0.9, so the sound is filtered noise. The step LFO
    // at rate 11 and the random source both move the cutoff, which makes the drops differ in tone.
    // With three macro routes, the fourth caption stays empty.
    list.push_back (make (
        "Rain on Tin", "Ambience", { "Noisy", "Metallic", "Rhythmic" }, { "Air", "Bright", "Speed", "" },
        { osc (0, basicShapes, 0.0f, 0.0f, 1, 0.2f, 0.5f, 0, 0, 0), noise (0.9f), filter (4200, 0.7f, 2.0f, 14, 0.5f),
          amp (1, 260, 0.2f, 150), env2 (1, 60, 0.0f, 80), lfo (0, stepShape, 11.0f),
          mods ({ { lfo1, cutoff, 0.08f },
                  { random, cutoff, 0.1f },
                  { macro1, noiseLevel, 0.2f },
                  { macro2, cutoff, 0.3f },
                  { macro3, lfo1Rate, 0.3f } }),
          delay (0.3f, 140, 0.5f, true), reverb (0.5f, 0.7f, 0.3f) }));

    // The "Dive" route has a negative amount, so turning the macro up lowers the pitch. Routes
    // need not follow the order of the captions: macro2 is listed before macro1 here, and the
    // number alone ties a route to its caption. The LFO rate of 0.03 is the lowest in this
    // function.
    list.push_back (make ("Event Horizon", "Ambience", { "Dark", "Huge", "Cinematic", "Sub" },
                          { "Dive", "Bright", "Grit", "Motion" },
                          { osc (0, growl, 0.2f, 0.55f, 4, 0.2f, 1.0f, -1, 0, 0),
                            osc (1, spectralDrift, 0.7f, 0.35f, 3, 0.15f, 1.0f, -2, 0, 0),
                            osc (2, basicShapes, 0.4f, 0.2f, 2, 0.3f, 1.0f, 0, 0, 0), sub (0.35f, false),
                            filter (600, 0.35f, 0.0f, 6, 0.3f), amp (3000, 3000, 0.9f, 5000), lfo (0, sineShape, 0.03f),
                            mods ({ { lfo1, osc2Position, 0.4f },
                                    { lfo1, cutoff, 0.1f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, pitch, -0.3f },
                                    { macro3, drive, 0.3f },
                                    { macro4, lfo1Rate, 0.3f } }),
                            delay (0.3f, 1100, 0.6f, true), reverb (0.7f, 1.0f, 0.6f) }));

    // Noise is already present at 0.1, and "Air" adds to that instead of bringing in a new layer.
    // The LFO moves the cutoff by only 0.05 but the second oscillator's table position by 0.2, so
    // the movement lies more in the vowel layer than in the filter.
    list.push_back (make ("Morning Mist", "Ambience", { "Soft", "Warm", "Wide", "Evolving" },
                          { "Bright", "Air", "Motion", "" },
                          { osc (0, basicShapes, 0.15f, 0.55f, 4, 0.12f, 1.0f, 0, 0, 0),
                            osc (1, vowels, 0.5f, 0.3f, 3, 0.1f, 1.0f, 1, 0, 0), noise (0.1f),
                            filter (1500, 0.1f, 0.0f, 0, 0.5f), amp (2000, 3000, 0.85f, 3500), lfo (0, sineShape, 0.1f),
                            mods ({ { lfo1, cutoff, 0.05f },
                                    { lfo1, osc2Position, 0.2f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, noiseLevel, 0.2f },
                                    { macro3, lfo1Rate, 0.3f } }),
                            chorus (0.45f, 0.3f, 0.6f), delay (0.2f, 650, 0.45f, true), reverb (0.6f, 0.9f, 0.4f) }));

    // lfo2 runs at 4.8, twice the 2.4 of lfo1, so two steps fall on each cycle of the square wave.
    // "Speed" is routed to lfo1Rate alone, so using it shifts that ratio; keeping the two together
    // would take a second route to lfo2Rate.
    list.push_back (make (
        "Machine Room", "Ambience", { "Dark", "Noisy", "Metallic" }, { "Bright", "Speed", "Grit", "Air" },
        { osc (0, metallic, 0.7f, 0.5f, 1, 0.2f, 0.5f, -2, 0, 0),
          osc (1, hardSync, 0.5f, 0.3f, 1, 0.2f, 0.5f, -1, 0, 0), noise (0.2f), filter (900, 0.5f, 1.5f, 10, 0.2f),
          amp (200, 2000, 0.9f, 1500), lfo (0, squareShape, 2.4f), lfo (1, stepShape, 4.8f),
          mods ({ { lfo1, cutoff, 0.1f },
                  { lfo2, osc1Position, 0.2f },
                  { macro1, cutoff, 0.3f },
                  { macro2, lfo1Rate, 0.3f },
                  { macro3, drive, 0.3f },
                  { macro4, noiseLevel, 0.2f } }),
          delay (0.25f, 417, 0.55f, true), reverb (0.4f, 0.7f, 0.6f) }));

    // "Mixture" is one macro with two routes: it raises the level of the second oscillator and
    // moves its table position at the same time. A macro may appear in as many routes as the sound
    // needs, but it has a single caption. The oscillators are stacked at octaves 0, 1 and 2.
    list.push_back (make ("Cathedral Air", "Ambience", { "Space", "Soft", "Long", "Cinematic" },
                          { "Bright", "Air", "Mixture", "" },
                          { osc (0, pipeOrgan, 0.2f, 0.5f, 2, 0.05f, 0.9f, 0, 0, 0),
                            osc (1, pipeOrgan, 0.5f, 0.3f, 2, 0.05f, 0.9f, 1, 0, 0),
                            osc (2, basicShapes, 0.0f, 0.2f, 1, 0.2f, 0.5f, 2, 0, 0), noise (0.15f),
                            filter (2500, 0.1f, 0.0f, 0, 0.5f), amp (1500, 3000, 0.9f, 4000),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, noiseLevel, 0.2f },
                                    { macro3, osc2Position, 0.3f },
                                    { macro3, osc2Level, 0.3f } }),
                            chorus (0.25f, 0.2f, 0.5f), reverb (0.75f, 1.0f, 0.5f) }));

    // osc1Position has two sources, the step LFO and the "Morph" macro, each with 0.3. The same
    // LFO also changes the second oscillator's level, so both jump on the same step, and "Chaos"
    // makes those jumps come faster or slower. The random source adds a difference in cutoff.
    list.push_back (make ("Signal Lost", "Ambience", { "Digital", "Noisy", "Space" },
                          { "Chaos", "Bright", "Noise", "Morph" },
                          { osc (0, spectralDrift, 0.6f, 0.5f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, hardSync, 0.3f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 0), noise (0.2f),
                            filter (2500, 0.4f, 0.0f, 4, 0.5f), amp (800, 2000, 0.85f, 2500), lfo (0, stepShape, 5.0f),
                            mods ({ { lfo1, osc1Position, 0.3f },
                                    { lfo1, osc2Level, 0.2f },
                                    { random, cutoff, 0.15f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, lfo1Rate, 0.3f },
                                    { macro3, noiseLevel, 0.2f },
                                    { macro4, osc1Position, 0.3f } }),
                            delay (0.35f, 333, 0.6f, true), reverb (0.5f, 0.85f, 0.4f) }));

    // The first of the "FX" presets. The amplitude attack of 200 is short beside the envelope 2
    // attack of 4000, so the sound is there long before that envelope peaks. Only two macros have
    // routes, hence the two empty captions; the third route belongs to velocity. Key tracking is
    // 0, so the filter does not follow the played note.
    list.push_back (
        make ("Noise Sweep", "FX", { "Noisy", "Cinematic", "Long" }, { "Bright", "Resonance", "", "" },
              { osc (0, basicShapes, 0.4f, 0.15f, 1, 0.2f, 0.5f, 0, 0, 0), noise (0.7f),
                filter (200, 0.55f, 5.0f, 0, 0.0f), amp (200, 4000, 0.8f, 2000), env2 (4000, 2000, 0.0f, 2000),
                mods ({
                    { macro1, cutoff, 0.3f },
                    { macro2, resonance, 0.3f },
                    { velocity, cutoff, 0.1f },
                }),
                delay (0.2f, 500, 0.5f, true), reverb (0.45f, 0.85f, 0.4f) }));

    // Envelope 2 climbs for 6000 and its route lifts the pitch along with it. Its sustain of 1.0
    // keeps the pitch at the top while the note is held; a lower value would let the pitch sag
    // after the peak. The amplitude sustain is 1.0 as well, so the level does not drop either.
    list.push_back (
        make ("Riser", "FX", { "Cinematic", "Huge", "Noisy", "Evolving" }, { "Bend", "Bright", "Noise", "Grit" },
              { osc (0, basicShapes, 0.4f, 0.5f, 6, 0.3f, 1.0f, 0, 0, 0),
                osc (1, basicShapes, 0.6f, 0.3f, 4, 0.3f, 1.0f, 1, 0, 0), noise (0.35f),
                filter (300, 0.3f, 5.0f, 12, 0.2f), amp (1500, 4000, 1.0f, 800), env2 (6000, 1000, 1.0f, 800),
                mods ({ { envelope2, pitch, 0.5f },
                        { macro1, pitch, 0.2f },
                        { macro2, cutoff, 0.3f },
                        { macro3, noiseLevel, 0.2f },
                        { macro4, drive, 0.3f } }),
                mono (0, false), delay (0.25f, 375, 0.5f, true), reverb (0.4f, 0.8f, 0.4f) }));

    // Uses the same route as "Riser", envelope 2 to pitch with 0.5, but the envelope is reversed
    // in effect: an attack of 1 puts the pitch at the top at once, and the decay of 3000 to
    // sustain 0 brings it down. The cutoff falls with it through the second route.
    list.push_back (make ("Downlifter", "FX", { "Cinematic", "Noisy", "Huge" }, { "Dive", "Bright", "Noise", "" },
                          { osc (0, basicShapes, 0.4f, 0.55f, 5, 0.3f, 1.0f, 1, 0, 0),
                            osc (1, basicShapes, 0.0f, 0.3f, 1, 0.2f, 0.5f, 0, 0, 0), noise (0.3f),
                            filter (6000, 0.3f, 0.0f, 8, 0.0f), amp (1, 3500, 0.0f, 1500), env2 (1, 3000, 0.0f, 1500),
                            mods ({ { envelope2, pitch, 0.5f },
                                    { envelope2, cutoff, 0.2f },
                                    { macro1, pitch, -0.3f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, noiseLevel, 0.2f } }),
                            mono (0, false), delay (0.25f, 500, 0.5f, true), reverb (0.45f, 0.85f, 0.4f) }));

    // Envelope 2 decays in 150 and the amplitude in 400, so the pitch has finished its fall while
    // the sound can still be heard. The same envelope sweeps the second oscillator's table.
    // Lengthening its decay turns the zap into a slower drop.
    list.push_back (make ("Laser Zap", "FX", { "Short", "Mono", "Aggressive" }, { "Dive", "Bright", "Resonance", "" },
                          { osc (0, basicShapes, 0.4f, 1, 1, 0.2f, 0.5f, 1, 0, 0),
                            osc (1, hardSync, 0.6f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 0), filter (3000, 0.5f, 2.0f, 14, 0.5f),
                            amp (1, 400, 0.1f, 100), env2 (1, 150, 0.0f, 100),
                            mods ({ { envelope2, pitch, 0.5f },
                                    { envelope2, osc2Position, 0.4f },
                                    { macro1, pitch, -0.2f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, resonance, 0.3f } }),
                            mono (0, false), delay (0.2f, 150, 0.4f, true) }));

    // The wail is the triangle LFO on pitch, up and down at an even pace; "Speed" changes its rate
    // and "Bend" shifts the pitch it moves around. The amplitude sustain is 1.0, so the siren goes
    // on for as long as the key is held.
    list.push_back (make ("Siren", "FX", { "Aggressive", "Mono", "Rhythmic" }, { "Speed", "Bright", "Bend", "" },
                          { osc (0, basicShapes, 0.3f, 0.75f, 1, 0.2f, 0.5f, 1, 0, 0),
                            filter (4000, 0.2f, 0.0f, 8, 0.5f), amp (20, 1000, 1.0f, 400), lfo (0, triangleShape, 0.5f),
                            mods ({ { lfo1, pitch, 0.25f },
                                    { macro1, lfo1Rate, 0.3f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, pitch, 0.2f } }),
                            mono (0, true), reverb (0.25f, 0.6f, 0.5f) }));

    // The stepped lfo1 picks the pitches and the square lfo2 switches the second oscillator's
    // level between two values. Each has its own rate macro, "Speed" for lfo1 and "Chaos" for
    // lfo2, so the two patterns can drift apart.
    list.push_back (make ("Sci-Fi Computer", "FX", { "Digital", "Rhythmic", "Short" },
                          { "Speed", "Bright", "Chaos", "Tone" },
                          { osc (0, pulseWidth, 0.5f, 0.7f, 1, 0.2f, 0.5f, 1, 0, 0),
                            osc (1, fmClassic, 0.4f, 0.3f, 1, 0.2f, 0.5f, 2, 0, 0), filter (5000, 0.3f, 0.0f, 0, 0.5f),
                            amp (1, 1000, 1.0f, 100), lfo (0, stepShape, 9.0f), lfo (1, squareShape, 2.0f),
                            mods ({ { lfo1, pitch, 0.3f },
                                    { lfo2, osc2Level, 0.3f },
                                    { macro1, lfo1Rate, 0.3f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, lfo2Rate, 0.3f },
                                    { macro4, osc1Position, 0.3f } }),
                            delay (0.25f, 188, 0.45f, true), reverb (0.2f, 0.5f, 0.5f) }));

    // The drop is envelope 2 on pitch with the full amount of 1.0: it peaks after an attack of 1
    // and falls over 3500. The base pitch is set to -12 by a Group written out by hand, a pair of
    // parameter name and value in the form the builders return. The amplitude decay of 5000
    // outlasts the fall, so the low end is still sounding when the pitch arrives. The table number
    // 0 is basicShapes.
    list.push_back (make ("Sub Drop", "FX", { "Sub", "Cinematic", "Huge", "Long" },
                          { "Dive", "Grit", "Bright", "Noise" },
                          { osc (0, 0, 0, 0.9f, 1, 0.2f, 0.5f, 0, 0, 0), osc (1, 0, 0.2f, 0.3f, 1, 0.2f, 0.5f, 0, 0, 0),
                            filter (2000, 0.1f, 0, 6, 0), amp (1, 5000, 0, 2500), env2 (1, 3500, 0, 2500),
                            mods ({ { envelope2, pitch, 1.0f },
                                    { macro1, pitch, -0.3f },
                                    { macro2, drive, 0.5f },
                                    { macro3, osc2Level, 0.5f },
                                    { macro4, noiseLevel, 0.3f },
                                    { envelope2, noiseLevel, 0.1f } }),
                            Group { { "voice.pitch", -12.0f } }, mono (0, false), reverb (0.3f, 0.8f, 0.6f) }));

    // The second oscillator sits 5 semitones above the first at half its level, 0.35 to 0.7. A
    // square LFO has two values, so the pitch jumps between two tones without a slide between
    // them. No delay, reverb or chorus group is listed.
    list.push_back (make ("Alarm", "FX", { "Aggressive", "Digital", "Bright" }, { "Speed", "Bright", "Grit", "" },
                          { osc (0, pulseWidth, 0.5f, 0.7f, 1, 0.2f, 0.5f, 1, 0, 0),
                            osc (1, pulseWidth, 0.5f, 0.35f, 1, 0.2f, 0.5f, 1, 0, 5),
                            filter (6000, 0.1f, 0.0f, 6, 0.5f), amp (1, 1000, 1.0f, 50), lfo (0, squareShape, 4.0f),
                            mods ({ { lfo1, pitch, 0.1f },
                                    { macro1, lfo1Rate, 0.3f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, drive, 0.3f } }) }));

    // One LFO modulates the other: lfo2 changes the rate of lfo1, which in turn moves the pitch,
    // so the vibrato speeds up and slows down. "Speed" acts on lfo1 directly, while "Chaos" sets
    // how quickly that speeding up and slowing down happens. The glide of 600 with legato suits
    // connected notes.
    list.push_back (
        make ("UFO", "FX", { "Space", "Mono", "Glide", "Evolving" }, { "Speed", "Bright", "Chaos", "Resonance" },
              { osc (0, fmGlass, 0.5f, 0.7f, 1, 0.2f, 0.5f, 1, 0, 0),
                osc (1, resonantSweep, 0.5f, 0.3f, 2, 0.2f, 1.0f, 0, 0, 0), filter (2500, 0.6f, 0.0f, 0, 0.5f),
                amp (200, 1000, 1.0f, 1200), lfo (0, sineShape, 7.0f), lfo (1, sineShape, 0.3f),
                mods ({ { lfo1, pitch, 0.05f },
                        { lfo2, cutoff, 0.15f },
                        { lfo2, lfo1Rate, 0.1f },
                        { macro1, lfo1Rate, 0.3f },
                        { macro2, cutoff, 0.3f },
                        { macro3, lfo2Rate, 0.3f },
                        { macro4, resonance, 0.3f } }),
                mono (600, true), delay (0.3f, 420, 0.55f, true), reverb (0.4f, 0.8f, 0.4f) }));

    // Noise at 0.8 carries the sound over two quiet oscillators, both two octaves down. Envelope 2
    // adds to the noise level right after the start and is gone after a decay of 1200, while the
    // amplitude takes 4000 to fade, so a strong first crack gives way to a longer rumble.
    list.push_back (make ("Thunder", "FX", { "Noisy", "Dark", "Huge", "Cinematic" },
                          { "Noise", "Bright", "Sub", "Grit" },
                          { osc (0, basicShapes, 0.0f, 0.3f, 1, 0.2f, 0.5f, -2, 0, 0),
                            osc (1, growl, 0.3f, 0.2f, 1, 0.2f, 0.5f, -2, 0, 0), sub (0.4f, false), noise (0.8f),
                            filter (400, 0.2f, 3.0f, 10, 0.0f), amp (5, 4000, 0.0f, 3000), env2 (1, 1200, 0.0f, 2000),
                            mods ({ { envelope2, noiseLevel, 0.1f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, noiseLevel, 0.2f },
                                    { macro3, subLevel, 0.3f },
                                    { macro4, drive, 0.3f } }),
                            reverb (0.55f, 0.95f, 0.7f) }));
}
} // namespace nq::wave::presets
