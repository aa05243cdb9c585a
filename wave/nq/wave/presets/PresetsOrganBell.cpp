/*
 * Appends ten organ presets and then seven bell presets to a vector that the caller owns. Each is
 * built by make from a name, a category, tags, four macro labels and a brace list of parts, and
 * the result goes straight into the vector. Within an entry the oscillator, filter, envelope and
 * LFO parts set the starting sound, and the mods table then connects sources such as macros, LFOs
 * and the mod wheel to parameters of those parts. Nothing is kept between calls, so the vector is
 * the one piece of state involved.
 */
#include "nq/wave/presets/PresetGroups.h"

namespace nq::wave::presets
{
using namespace nq::wave::presets;

// Existing elements stay in front, and a second call on the same list adds all the entries again.
// push_back may reallocate, so pointers, references and iterators into the list must not be held
// across this call. If building or appending one entry throws, the entries pushed before it
// remain.
void addOrgansAndBells (std::vector<FactoryPreset>& list)
{
    // Parts count from zero and routes from one: osc (1, ...) is what osc2Level addresses, and lfo
    // (0, ...) is lfo1. The four label strings pair with macro1 to macro4 by position, so Mixture
    // drives both macro1 rows and Pedal is the macro4 row on subLevel. Five rows target osc2Level,
    // and the key row's -0.1 is the only negative depth in the function.
    list.push_back (make ("Cathedral Tutti", "Organ", { "Huge", "Cinematic", "Wide", "Space", "Mod wheel" },
                          { "Mixture", "Bright", "Reeds", "Pedal" },
                          { osc (0, pipeOrgan, 0.5f, 0.6f, 2, 0.04f, 0.8f, 0, 0, 0),
                            osc (1, pipeOrgan, 0.85f, 0.45f, 2, 0.04f, 0.8f, 1, 0, 0),
                            osc (2, pipeOrgan, 0.2f, 0.4f, 2, 0.04f, 0.8f, -1, 0, 0), sub (0.3f, false), noise (0.02f),
                            filter (6000, 0.05f, 0.3f, 6, 0.5f), amp (120, 1000, 1.0f, 1800), lfo (0, sineShape, 5.8f),
                            lfo (1, sineShape, 0.2f),
                            mods ({ { envelope1, noiseLevel, 0.04f },
                                    { lfo1, osc2Level, 0.02f },
                                    { lfo2, cutoff, 0.01f },
                                    { modWheel, osc2Level, 0.3f },
                                    { modWheel, osc3Level, 0.3f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, osc1Position, 0.3f },
                                    { macro1, osc2Level, 0.3f },
                                    { macro3, osc2Level, 0.3f },
                                    { macro4, subLevel, 0.4f },
                                    { velocity, osc1Level, 0.05f },
                                    { key, osc2Level, -0.1f } }),
                            chorus (0.15f, 0.3f, 0.3f), delay (0.1f, 700, 0.35f, true), reverb (0.6f, 1.0f, 0.4f) }));

    // lfo1 feeds both osc1Level and cutoff, so changing lfo1Rate alters the pace of both at once.
    // The mod wheel does that at 0.1 and macro4, labelled Speed, at 0.3. The random depth on
    // osc3Pitch is 0.002, far below the rest of the table; a typical 0.3 copied into that row
    // would be 150 times as deep.
    list.push_back (make (
        "Hell Organ", "Organ", { "Mod wheel", "Dirty", "Huge", "Dark" }, { "Hell", "Bright", "Drawbars", "Speed" },
        { osc (0, drawbars, 0.85f, 0.8f, 3, 0.12f, 0.8f, 0, 0, 0),
          osc (1, pipeOrgan, 0.9f, 0.6f, 2, 0.1f, 0.8f, -1, 0, 0),
          osc (2, drawbars, 0.7f, 0.5f, 2, 0.1f, 0.8f, 1, 0, 7), sub (0.5f, true), filter (5000, 0.45f, 0.5f, 24, 0.5f),
          amp (10, 1000, 1.0f, 600), lfo (0, sineShape, 6.5f), lfo (1, triangleShape, 0.8f),
          mods ({ { lfo1, osc1Level, 0.05f },
                  { lfo1, cutoff, 0.05f },
                  { lfo2, osc2Position, 0.1f },
                  { lfo2, resonance, 0.05f },
                  { modWheel, lfo1Rate, 0.1f },
                  { velocity, drive, 0.1f },
                  { macro1, drive, 0.3f },
                  { macro1, osc1Detune, 0.3f },
                  { macro2, cutoff, 0.3f },
                  { macro3, osc1Position, 0.3f },
                  { macro4, lfo1Rate, 0.3f },
                  { random, osc3Pitch, 0.002f } }),
          chorus (0.3f, 0.7f, 0.5f), reverb (0.4f, 0.8f, 0.5f) }));

    // The last label is empty and the table has no macro4 row; the two go together, so giving
    // macro4 a route means naming it as well. Rows may come in any order, because a label is
    // matched by macro number: macro2 is listed ahead of macro1 here, yet it is still Bright, the
    // second label.
    list.push_back (make ("Principal Chorus", "Organ", { "Clean", "Warm", "Long", "Space" },
                          { "Mixture", "Bright", "Chiff", "" },
                          { osc (0, pipeOrgan, 0.3f, 0.65f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, pipeOrgan, 0.5f, 0.4f, 1, 0.2f, 0.5f, 1, 0, 0),
                            osc (2, pipeOrgan, 0.3f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 7), noise (0.02f),
                            filter (5000, 0.05f, 0.2f, 0, 0.5f), amp (80, 1000, 1.0f, 1500),
                            mods ({ { envelope1, noiseLevel, 0.05f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, osc2Position, 0.3f },
                                    { macro1, osc3Level, 0.3f },
                                    { macro3, noiseLevel, 0.2f } }),
                            reverb (0.5f, 0.95f, 0.4f) }));

    // Chiff is macro1 here but macro3 in Principal Chorus, so a macro's role can't be carried over
    // from one entry to the next. Octave raises the level of the second oscillator, whose eighth
    // osc value is 1 where the first has 0.
    list.push_back (make ("Gedackt Flute", "Organ", { "Soft", "Clean", "Warm" }, { "Chiff", "Bright", "Octave", "" },
                          { osc (0, pipeOrgan, 0.0f, 0.7f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, basicShapes, 0.1f, 0.2f, 1, 0.2f, 0.5f, 1, 0, 0), noise (0.03f),
                            filter (2200, 0.05f, 0.0f, 0, 0.6f), amp (60, 1000, 1.0f, 900), lfo (0, sineShape, 4.8f),
                            lfo (1, sineShape, 0.2f),
                            mods ({ { envelope1, noiseLevel, 0.06f },
                                    { lfo1, osc1Level, 0.02f },
                                    { lfo2, cutoff, 0.01f },
                                    { macro1, noiseLevel, 0.3f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, osc2Level, 0.3f } }),
                            reverb (0.4f, 0.8f, 0.5f) }));

    // Reeds moves the position of the first two oscillators together, although they read different
    // tables, pipeOrgan and pulseWidth. lfo2 also moves osc1Position at 0.03, so the macro's 0.3
    // is ten times as deep on that target. Octave acts on the third oscillator alone.
    list.push_back (make ("Reed Trumpets", "Organ", { "Bright", "Huge", "Vintage", "Dirty" },
                          { "Reeds", "Bright", "Grit", "Octave" },
                          { osc (0, pipeOrgan, 1.0f, 0.6f, 2, 0.05f, 0.6f, 0, 0, 0),
                            osc (1, pulseWidth, 0.15f, 0.45f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (2, pipeOrgan, 0.9f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 0), filter (4000, 0.15f, 0.6f, 8, 0.5f),
                            amp (40, 1000, 1.0f, 1000), lfo (0, sineShape, 5.0f), lfo (1, sineShape, 0.25f),
                            mods ({ { lfo1, osc2Level, 0.02f },
                                    { lfo2, osc1Position, 0.03f },
                                    { macro1, osc1Position, 0.3f },
                                    { macro1, osc2Position, 0.3f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, drive, 0.3f },
                                    { macro4, osc3Level, 0.3f } }),
                            reverb (0.45f, 0.85f, 0.4f) }));

    // The mod wheel works through an LFO and not directly: it changes lfo1Rate at 0.15, and lfo1
    // then moves osc1Level at 0.08. Tremolo reaches the same rate at twice the wheel's depth.
    // Removing the lfo1 row would leave both controls with nothing to act on. The chorus repeats
    // the 6.5 given to lfo (0, ...), so retuning one leaves the other behind; Rock Organ has the
    // same pairing with 6.8.
    list.push_back (make ("Drawbar Organ", "Organ", { "Vintage", "Warm", "Clean", "Mod wheel" },
                          { "Drawbars", "Tremolo", "Bright", "Grit" },
                          { osc (0, drawbars, 0.5f, 0.75f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, drawbars, 0.2f, 0.35f, 1, 0.2f, 0.5f, 1, 0, 0), filter (7000, 0.05f, 0.2f, 2, 0.5f),
                            amp (5, 1000, 1.0f, 120), lfo (0, sineShape, 6.5f), lfo (1, sineShape, 0.8f),
                            mods ({ { modWheel, lfo1Rate, 0.15f },
                                    { lfo1, osc1Level, 0.08f },
                                    { lfo2, osc2Level, 0.05f },
                                    { macro1, osc1Position, 0.3f },
                                    { macro2, lfo1Rate, 0.3f },
                                    { macro3, cutoff, 0.3f },
                                    { macro4, drive, 0.3f } }),
                            chorus (0.35f, 6.5f, 0.3f), reverb (0.2f, 0.5f, 0.5f) }));

    // The envelope2 row ties env2 to the level of the third oscillator, so edits to env2 are heard
    // in that layer too. Grit is macro2 and Tremolo macro3 here, while Drawbar Organ has Tremolo
    // on macro2 and Grit on macro4, so rows copied between the two need renumbering.
    list.push_back (
        make ("Rock Organ", "Organ", { "Dirty", "Aggressive", "Vintage", "Mod wheel" },
              { "Drawbars", "Grit", "Tremolo", "Bright" },
              { osc (0, drawbars, 0.8f, 0.75f, 1, 0.2f, 0.5f, 0, 0, 0),
                osc (1, drawbars, 0.4f, 0.35f, 1, 0.2f, 0.5f, 1, 0, 0),
                osc (2, basicShapes, 0.0f, 0.2f, 1, 0.2f, 0.5f, 2, 0, 7), filter (5000, 0.1f, 0.6f, 16, 0.5f),
                amp (3, 1000, 1.0f, 100), env2 (1, 100, 0.0f, 80), lfo (0, sineShape, 6.8f), lfo (1, sineShape, 1.2f),
                mods ({ { modWheel, lfo1Rate, 0.15f },
                        { envelope2, osc3Level, 0.2f },
                        { lfo1, osc1Level, 0.1f },
                        { lfo2, cutoff, 0.03f },
                        { macro1, osc1Position, 0.3f },
                        { macro2, drive, 0.3f },
                        { macro3, lfo1Rate, 0.3f },
                        { macro4, cutoff, 0.3f } }),
                chorus (0.4f, 6.8f, 0.4f), reverb (0.18f, 0.45f, 0.5f) }));

    // Tremolo sets how fast lfo1 runs, and lfo1 is routed to cutoff, so the effect here is a
    // filter movement and not a change of level. Reeds raises the pipeOrgan oscillator, while the
    // pulseWidth one gets its movement from lfo2 on osc1Position.
    list.push_back (make ("Harmonium", "Organ", { "Soft", "Warm", "Long" }, { "Reeds", "Bright", "Tremolo", "" },
                          { osc (0, pulseWidth, 0.3f, 0.6f, 2, 0.05f, 0.6f, 0, 0, 0),
                            osc (1, pipeOrgan, 0.8f, 0.35f, 1, 0.2f, 0.5f, 0, 0, 0), noise (0.02f),
                            filter (1800, 0.1f, 0.3f, 2, 0.5f), amp (150, 1000, 1.0f, 600), lfo (0, sineShape, 4.2f),
                            lfo (1, sineShape, 0.3f),
                            mods ({ { lfo1, cutoff, 0.02f },
                                    { lfo2, osc1Position, 0.03f },
                                    { macro1, osc2Level, 0.3f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, lfo1Rate, 0.3f } }),
                            chorus (0.3f, 0.4f, 0.4f), reverb (0.3f, 0.6f, 0.6f) }));

    // Two rows share macro3, so Mixture changes the third oscillator's position and level
    // together. noiseLevel has two sources as well: envelope1 at 0.06 acts by itself on a note,
    // and Chiff at 0.2 is set by the player. No LFO is listed and none is routed; a new LFO row
    // needs an lfo part beside it.
    list.push_back (make ("Positive Organ", "Organ", { "Clean", "Bright", "Short", "Vintage" },
                          { "Chiff", "Bright", "Mixture", "" },
                          { osc (0, pipeOrgan, 0.55f, 0.65f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, pipeOrgan, 0.3f, 0.35f, 1, 0.2f, 0.5f, 1, 0, 0),
                            osc (2, pipeOrgan, 0.7f, 0.2f, 1, 0.2f, 0.5f, 2, 0, 0), noise (0.04f),
                            filter (6000, 0.05f, 0.0f, 0, 0.5f), amp (30, 1000, 1.0f, 400),
                            mods ({ { envelope1, noiseLevel, 0.06f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, noiseLevel, 0.2f },
                                    { macro3, osc3Position, 0.3f },
                                    { macro3, osc3Level, 0.3f } }),
                            reverb (0.35f, 0.6f, 0.5f) }));

    // The three oscillators share one table and step through -2, -1 and 0 in their eighth value,
    // while the fourth falls from 0.7 to 0.35 to 0.2. Mixture works on the later two: the position
    // of the second and the level of the third. This is the only entry in the function with a mono
    // part.
    list.push_back (make ("Organ Pedal 32", "Organ", { "Sub", "Dark", "Huge", "Long" },
                          { "Pedal", "Bright", "Mixture", "" },
                          { osc (0, pipeOrgan, 0.1f, 0.7f, 1, 0.2f, 0.5f, -2, 0, 0),
                            osc (1, pipeOrgan, 0.3f, 0.35f, 1, 0.2f, 0.5f, -1, 0, 0),
                            osc (2, pipeOrgan, 0.5f, 0.2f, 1, 0.2f, 0.5f, 0, 0, 0), sub (0.6f, false),
                            filter (900, 0.05f, 0.0f, 0, 0.3f), amp (150, 1000, 1.0f, 1500),
                            mods ({ { macro1, subLevel, 0.3f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, osc2Position, 0.3f },
                                    { macro3, osc3Level, 0.3f } }),
                            mono (0, false), reverb (0.45f, 0.95f, 0.5f) }));

    // From here on the third amp value is 0.0 and the first is 1, where the organs above all have
    // 1.0 as the third. An entry copied from one group to the other needs those numbers changed to
    // behave like its neighbours. The first and third oscillators share the metallic table, but
    // the third has 30 as its ninth value, and Shimmer raises that offset layer.
    list.push_back (make (
        "Church Bell", "Bell", { "FM", "Long", "Cinematic", "Space" }, { "Shimmer", "Bright", "Tone", "Body" },
        { osc (0, metallic, 0.6f, 0.65f, 1, 0.2f, 0.5f, -1, 0, 0),
          osc (1, fmClassic, 0.7f, 0.35f, 1, 0.2f, 0.5f, 0, 0, 0),
          osc (2, metallic, 0.3f, 0.25f, 1, 0.2f, 0.5f, 0, 30, 0), filter (4000, 0.1f, 1.0f, 0, 0.5f),
          amp (1, 6000, 0.0f, 5000), env2 (1, 2500, 0.0f, 3000), lfo (0, sineShape, 0.3f), lfo (1, sineShape, 0.13f),
          mods ({ { lfo1, osc3Level, 0.02f },
                  { lfo2, osc1Position, 0.02f },
                  { macro2, cutoff, 0.3f },
                  { macro1, osc3Level, 0.3f },
                  { macro3, osc1Position, 0.3f },
                  { macro4, osc1Level, 0.2f } }),
          delay (0.15f, 800, 0.4f, true), reverb (0.5f, 0.95f, 0.3f) }));

    // FM depth is a row on osc1Position, so it moves through the fmClassic table and is not a
    // separate modulation amount. envelope2 drives the same target at 0.2, which means the
    // position already changes during a note before the macro is touched. Tone is resonance here,
    // while in Church Bell it is osc1Position.
    list.push_back (make (
        "FM Bell", "Bell", { "FM", "Bright", "Digital", "Clean" }, { "FM depth", "Bright", "Shimmer", "Tone" },
        { osc (0, fmClassic, 0.8f, 0.7f, 1, 0.2f, 0.5f, 0, 0, 0), osc (1, fmGlass, 0.7f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 0),
          filter (8000, 0.05f, 0.5f, 0, 0.5f), amp (1, 3000, 0.0f, 2500), env2 (1, 1500, 0.0f, 1500),
          lfo (0, sineShape, 0.5f), lfo (1, sineShape, 0.2f),
          mods ({ { envelope2, osc1Position, 0.2f },
                  { lfo1, osc2Position, 0.02f },
                  { lfo2, cutoff, 0.01f },
                  { macro1, osc1Position, 0.3f },
                  { macro2, cutoff, 0.3f },
                  { macro3, osc2Level, 0.3f },
                  { macro4, resonance, 0.3f } }),
          chorus (0.2f, 0.3f, 0.3f), delay (0.2f, 500, 0.4f, true), reverb (0.35f, 0.75f, 0.3f) }));

    // The table holds macro rows alone, so the three labelled controls are the only sources
    // routed. Shimmer raises the second oscillator, whose eighth value is 2 against 1 for the
    // first.
    list.push_back (
        make ("Music Box", "Bell", { "Glassy", "Short", "Clean", "Bright" }, { "Shimmer", "Bright", "Tone", "" },
              { osc (0, fmGlass, 0.1f, 0.7f, 1, 0.2f, 0.5f, 1, 0, 0),
                osc (1, basicShapes, 0.0f, 0.3f, 1, 0.2f, 0.5f, 2, 0, 0), filter (7000, 0.05f, 0.5f, 0, 0.6f),
                amp (1, 1200, 0.0f, 900), env2 (1, 400, 0.0f, 400),
                mods ({ { macro2, cutoff, 0.3f }, { macro1, osc2Level, 0.3f }, { macro3, osc1Position, 0.3f } }),
                delay (0.2f, 420, 0.35f, true), reverb (0.35f, 0.6f, 0.3f) }));

    // Bright is macro1 here and in Kalimba, but macro2 in the other bells, so check the number
    // before copying rows. Shimmer raises the third oscillator, which reads the same metallic
    // table as the first but has 1 and 17 as its eighth and ninth values; editing those changes
    // what the macro brings in.
    list.push_back (
        make ("Tubular", "Bell", { "Bright", "Long", "Clean", "Cinematic" }, { "Bright", "Tone", "Shimmer", "" },
              { osc (0, metallic, 0.3f, 0.7f, 1, 0.2f, 0.5f, 0, 0, 0),
                osc (1, basicShapes, 0.0f, 0.3f, 1, 0.2f, 0.5f, 0, 0, 0),
                osc (2, metallic, 0.5f, 0.2f, 1, 0.2f, 0.5f, 1, 17, 0), filter (5000, 0.05f, 1.0f, 0, 0.5f),
                amp (1, 5000, 0.0f, 4000), env2 (1, 1500, 0.0f, 2000),
                mods ({ { macro1, cutoff, 0.3f }, { macro2, osc1Position, 0.3f }, { macro3, osc3Level, 0.3f } }),
                delay (0.12f, 600, 0.3f, true), reverb (0.45f, 0.85f, 0.4f) }));

    // The first two oscillators differ only in their third and fourth values, 0.75 and 0.65
    // against 0.5 and 0.35, so making these equal would leave two copies of one layer. lfo2 and
    // Morph move the position of the first alone, and the gap between the two shifts as they act.
    list.push_back (make (
        "Gamelan", "Bell", { "Metallic", "Rhythmic", "Bright" }, { "Morph", "Bright", "Tone", "Shimmer" },
        { osc (0, metallic, 0.75f, 0.65f, 2, 0.04f, 0.6f, 0, 0, 0),
          osc (1, metallic, 0.5f, 0.35f, 2, 0.04f, 0.6f, 0, 0, 0),
          osc (2, fmClassic, 0.6f, 0.2f, 1, 0.2f, 0.5f, 1, 0, 0), filter (4500, 0.1f, 1.0f, 0, 0.5f),
          amp (1, 2500, 0.0f, 2000), env2 (1, 800, 0.0f, 800), lfo (0, sineShape, 4.0f), lfo (1, sineShape, 0.25f),
          mods ({ { lfo1, osc2Level, 0.05f },
                  { lfo2, osc1Position, 0.02f },
                  { macro2, cutoff, 0.3f },
                  { macro1, osc1Position, 0.3f },
                  { macro3, resonance, 0.3f },
                  { macro4, osc3Level, 0.3f } }),
          chorus (0.15f, 0.3f, 0.3f), delay (0.2f, 450, 0.4f, true), reverb (0.35f, 0.7f, 0.4f) }));

    // lfo1 moves osc2Level at 0.15 and Shimmer acts on the same level at twice that depth, while
    // Speed changes the rate of lfo1. The controls therefore meet on one layer: Shimmer sets how
    // loud it is and Speed how quickly it varies. Air works from the 0.04 given by the noise part.
    list.push_back (make (
        "Crystal Rain", "Bell", { "Glassy", "Bright", "Space", "Wide" }, { "Shimmer", "Bright", "Speed", "Air" },
        { osc (0, fmGlass, 0.6f, 0.6f, 3, 0.08f, 1.0f, 1, 0, 0), osc (1, metallic, 0.2f, 0.3f, 2, 0.06f, 1.0f, 2, 0, 0),
          osc (2, fmGlass, 0.3f, 0.2f, 1, 0.2f, 0.5f, 0, 0, 0), noise (0.04f), filter (6000, 0.1f, 1.0f, 0, 0.5f),
          amp (1, 1800, 0.0f, 2500), env2 (1, 900, 0.0f, 1500), lfo (0, stepShape, 6.0f), lfo (1, sineShape, 0.1f),
          mods ({ { lfo1, osc2Level, 0.15f },
                  { lfo2, osc1Position, 0.2f },
                  { macro2, cutoff, 0.3f },
                  { macro1, osc2Level, 0.3f },
                  { macro3, lfo1Rate, 0.3f },
                  { macro4, noiseLevel, 0.2f } }),
          chorus (0.3f, 0.4f, 0.5f), delay (0.35f, 500, 0.55f, true), reverb (0.55f, 0.9f, 0.2f) }));

    // Velocity and Body both work on osc2Level, at 0.2 and 0.3, so the setting of Body changes the
    // level that velocity acts on. Tone moves the position of the first oscillator and lfo2 that
    // of the second, which keeps the two from interfering.
    list.push_back (
        make ("Kalimba", "Bell", { "Short", "Clean", "Warm", "Velocity" }, { "Bright", "Tone", "Body", "" },
              { osc (0, basicShapes, 0.0f, 0.75f, 1, 0.2f, 0.5f, 0, 0, 0),
                osc (1, metallic, 0.15f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 0), filter (3000, 0.1f, 1.5f, 0, 0.6f),
                amp (1, 700, 0.0f, 500), env2 (1, 80, 0.0f, 80), lfo (0, sineShape, 0.3f), lfo (1, sineShape, 0.2f),
                mods ({ { velocity, osc2Level, 0.2f },
                        { lfo1, cutoff, 0.01f },
                        { lfo2, osc2Position, 0.02f },
                        { macro1, cutoff, 0.3f },
                        { macro2, osc1Position, 0.3f },
                        { macro3, osc2Level, 0.3f } }),
                delay (0.12f, 300, 0.3f, true), reverb (0.25f, 0.5f, 0.5f) }));
}
} // namespace nq::wave::presets
