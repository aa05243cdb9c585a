/*
 * Appends a fixed set of Pluck presets and then Keys presets to the caller's list. Each make call
 * pairs a name, category, tags and four macro labels with sound parts, and each preset sets a
 * filter, an amp and an env2 part before its mods rows. Those rows link sources such as velocity,
 * the LFOs and the macros to targets, with a depth for each. Several rows often meet on one
 * target, so a depth has to be judged along with the others that share it. Labels belong to macro1
 * to macro4 by position.
 */
#include "nq/wave/presets/PresetGroups.h"

namespace nq::wave::presets
{
using namespace nq::wave::presets;

void addPlucksAndKeys (std::vector<FactoryPreset>& list)
{
    // Layer is macro3 on osc2Level, which is the oscillator made by osc (1, ...), because slots
    // count from 0 and route names from 1. The third oscillator has no row and keeps its set
    // level. velocity and Bite share envelopeAmount, with depths of 0.2 and 0.3 that total 0.5.
    list.push_back (make ("Pluck Stack", "Pluck", { "Short", "Bright", "Velocity", "Wide" },
                          { "Bright", "Bite", "Layer", "Detune" },
                          { osc (0, basicShapes, 0.4f, 0.7f, 3, 0.15f, 0.9f, 0, 0, 0),
                            osc (1, basicShapes, 0.6f, 0.4f, 2, 0.1f, 0.8f, 1, 0, 0),
                            osc (2, basicShapes, 0.2f, 0.3f, 1, 0.2f, 0.5f, -1, 0, 0),
                            filter (900, 0.2f, 3.0f, 10, 0.6f), amp (1, 650, 0.1f, 350), env2 (1, 220, 0.0f, 200),
                            mods ({ { velocity, envelopeAmount, 0.2f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, envelopeAmount, 0.3f },
                                    { macro3, osc2Level, 0.4f },
                                    { macro4, osc1Detune, 0.3f } }),
                            chorus (0.25f, 0.6f, 0.4f), delay (0.25f, 375, 0.4f, true), reverb (0.25f, 0.6f, 0.4f) }));

    // osc1Detune is moved by lfo1 at 0.05 and by macro3 at 0.3, so the macro reaches six times as
    // far as the drift. Speed acts on lfo2Rate, the cutoff movement, and leaves the detune drift
    // at its own rate of 0.25.
    list.push_back (make (
        "Trance Pluck", "Pluck", { "Bright", "Rhythmic", "Detuned", "Wide" }, { "Bright", "Bite", "Detune", "Speed" },
        { osc (0, basicShapes, 0.4f, 0.7f, 6, 0.25f, 1.0f, 0, 0, 0),
          osc (1, basicShapes, 0.4f, 0.35f, 4, 0.2f, 1.0f, 1, 0, 0), filter (1100, 0.3f, 3.4f, 12, 0.5f),
          amp (1, 480, 0.1f, 280), env2 (1, 180, 0.0f, 150), lfo (0, triangleShape, 0.25f), lfo (1, sineShape, 0.4f),
          mods ({ { lfo1, osc1Detune, 0.05f },
                  { lfo2, cutoff, 0.02f },
                  { macro1, cutoff, 0.3f },
                  { macro2, envelopeAmount, 0.3f },
                  { macro3, osc1Detune, 0.3f },
                  { macro4, lfo2Rate, 0.3f } }),
          chorus (0.2f, 0.5f, 0.4f), delay (0.35f, 375, 0.5f, true), reverb (0.3f, 0.7f, 0.4f) }));

    // Labels follow macro numbers even though macro2 is listed first: Tone is macro1 on resonance
    // and Bright is macro2 on cutoff. The pitch row from lfo1 has a depth of 0.001; 0.3, as used
    // for the macros, would be 300 times as deep. Shimmer raises the metallic oscillator, whose
    // table position lfo2 moves.
    list.push_back (make ("Koto", "Pluck", { "Clean", "Bright", "Metallic" }, { "Tone", "Bright", "Bite", "Shimmer" },
                          { osc (0, basicShapes, 0.55f, 0.9f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, metallic, 0.2f, 0.25f, 1, 0.2f, 0.5f, 1, 0, 0),
                            filter (1500, 0.35f, 2.8f, 12, 0.7f), amp (1, 800, 0.0f, 400), env2 (1, 200, 0.0f, 200),
                            lfo (0, sineShape, 4.5f), lfo (1, triangleShape, 0.15f),
                            mods ({ { lfo1, pitch, 0.001f },
                                    { lfo2, osc2Position, 0.1f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, resonance, 0.3f },
                                    { macro3, envelopeAmount, 0.3f },
                                    { macro4, osc2Level, 0.3f } }),
                            delay (0.15f, 300, 0.3f, true), reverb (0.3f, 0.6f, 0.5f) }));

    // Each fmGlass oscillator has its own LFO: lfo1 moves osc1Position at 0.3 and lfo2 moves
    // osc3Position at 0.1. At those rates lfo1 makes three cycles for one of lfo2. Motion changes
    // only the first rate, so it also changes how the two movements line up.
    list.push_back (
        make ("Harp Glass", "Pluck", { "Glassy", "Clean", "Space", "Soft" }, { "Shimmer", "Bright", "Bite", "Motion" },
              { osc (0, fmGlass, 0.25f, 0.7f, 1, 0.2f, 0.5f, 0, 0, 0),
                osc (1, basicShapes, 0.0f, 0.35f, 2, 0.05f, 0.8f, 1, 0, 0),
                osc (2, fmGlass, 0.5f, 0.2f, 1, 0.2f, 0.5f, 2, 0, 0), filter (5000, 0.1f, 1.5f, 0, 0.6f),
                amp (1, 900, 0.0f, 900), env2 (1, 400, 0.0f, 400), lfo (0, sineShape, 0.3f), lfo (1, sineShape, 0.1f),
                mods ({ { lfo1, osc1Position, 0.05f },
                        { lfo2, osc3Position, 0.1f },
                        { macro2, cutoff, 0.3f },
                        { macro1, osc3Level, 0.4f },
                        { macro3, envelopeAmount, 0.3f },
                        { macro4, lfo1Rate, 0.3f } }),
                chorus (0.25f, 0.4f, 0.4f), delay (0.25f, 450, 0.45f, true), reverb (0.4f, 0.8f, 0.3f) }));

    // envelope1 raises osc2Level by 0.3, so the second oscillator is strongest while that envelope
    // is high and sinks back as it falls. Body is macro3 on the same target with the same depth,
    // which lifts the level the envelope starts from. Only lfo (1, ...) is configured, hence the
    // row from lfo2.
    list.push_back (
        make ("Marimba", "Pluck", { "Clean", "Short", "Warm", "Velocity" }, { "Tone", "Bright", "Body", "" },
              { osc (0, basicShapes, 0.05f, 0.8f, 1, 0.2f, 0.5f, 0, 0, 0),
                osc (1, basicShapes, 0.0f, 0.3f, 1, 0.2f, 0.5f, 2, 0, 0), filter (2500, 0.05f, 1.0f, 0, 0.7f),
                amp (1, 380, 0.0f, 300), env2 (1, 90, 0.0f, 90), lfo (1, sineShape, 0.2f),
                mods ({ { envelope1, osc2Level, 0.3f },
                        { velocity, cutoff, 0.2f },
                        { lfo2, cutoff, 0.01f },
                        { macro2, cutoff, 0.3f },
                        { macro1, osc1Position, 0.3f },
                        { macro3, osc2Level, 0.3f } }),
                reverb (0.25f, 0.5f, 0.5f) }));

    // lfo1 uses a square shape, so osc2Level switches between two values instead of gliding.
    // velocity moves envelopeAmount by 0.3, the deepest velocity row in this function, equal to
    // what Bite gives at full. This is also the one preset here with no reverb part.
    list.push_back (make (
        "Snap Funk", "Pluck", { "Rhythmic", "Bright", "Velocity", "Short" }, { "Bright", "Bite", "Resonance", "Grit" },
        { osc (0, basicShapes, 0.5f, 0.9f, 1, 0.2f, 0.5f, 0, 0, 0),
          osc (1, pulseWidth, 0.3f, 0.35f, 1, 0.2f, 0.5f, 0, -7, 0), filter (600, 0.5f, 3.2f, 14, 0.5f),
          amp (1, 380, 0.25f, 120), env2 (1, 110, 0.0f, 90), lfo (0, squareShape, 4.0f), lfo (1, sineShape, 0.3f),
          mods ({ { velocity, envelopeAmount, 0.3f },
                  { lfo1, osc2Level, 0.1f },
                  { lfo2, resonance, 0.05f },
                  { macro1, cutoff, 0.3f },
                  { macro2, envelopeAmount, 0.3f },
                  { macro3, resonance, 0.3f },
                  { macro4, drive, 0.3f } }),
          chorus (0.2f, 0.7f, 0.3f) }));

    // Three sources meet on osc1Position: envelope2 at -0.6, lfo1 at 0.15 and macro1 at 0.3. The
    // negative depth pulls the position down while the envelope is high and lets it return as the
    // envelope falls, which gives the vowel movement. The Vowel macro has half the envelope's
    // depth, so it shifts that movement but cannot cancel it.
    list.push_back (make (
        "Vowel Pluck", "Pluck", { "Vocal", "Short", "Digital", "Rhythmic" }, { "Vowel", "Bright", "Bite", "Speed" },
        { osc (0, vowels, 0.8f, 0.9f, 2, 0.1f, 0.6f, 0, 0, 0), osc (1, basicShapes, 0.4f, 0.3f, 1, 0.2f, 0.5f, 0, 0, 0),
          filter (2000, 0.3f, 2.0f, 12, 0.5f), amp (1, 550, 0.1f, 250), env2 (1, 250, 0.0f, 200),
          lfo (0, stepShape, 3.0f), lfo (1, triangleShape, 0.2f),
          mods ({ { envelope2, osc1Position, -0.6f },
                  { lfo1, osc1Position, 0.15f },
                  { lfo2, cutoff, 0.02f },
                  { macro1, osc1Position, 0.3f },
                  { macro2, cutoff, 0.3f },
                  { macro3, envelopeAmount, 0.3f },
                  { macro4, lfo1Rate, 0.3f } }),
          chorus (0.2f, 0.6f, 0.3f), delay (0.25f, 250, 0.4f, true), reverb (0.2f, 0.5f, 0.5f) }));

    // The only LFO is in slot 1, so both its row and the Speed macro have to use the lfo2 names.
    // Its step shape makes cutoff jump by up to 0.06 at a rate of 8.0. macro4 has no route.
    list.push_back (
        make ("Sequencer Blip", "Pluck", { "Digital", "Short", "Bright", "Clean" }, { "Bright", "Tone", "Speed", "" },
              { osc (0, basicShapes, 0.6f, 1, 1, 0.2f, 0.5f, 0, 0, 0),
                osc (1, basicShapes, 0.0f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 0), filter (3000, 0.25f, 2.0f, 16, 0.6f),
                amp (1, 260, 0.2f, 80), env2 (1, 80, 0.0f, 60), lfo (1, stepShape, 8.0f),
                mods ({ { lfo2, cutoff, 0.06f },
                        { macro1, cutoff, 0.3f },
                        { macro2, osc1Position, 0.3f },
                        { macro3, lfo2Rate, 0.3f } }),
                delay (0.3f, 188, 0.45f, true), reverb (0.15f, 0.4f, 0.5f) }));

    // The vibrato row from lfo1 to pitch is 0.0008 deep; copying a macro depth of 0.3 into it
    // would make it 375 times as deep. lfo2 moves osc1Position by 0.04 at a much slower rate, 0.12
    // against 4.2. Bite is the fourth label here, so it belongs to macro4 and not to macro2 as in
    // Pluck Stack.
    list.push_back (
        make ("Nylon", "Pluck", { "Warm", "Clean", "Velocity" }, { "Bright", "Body", "Tone", "Bite" },
              { osc (0, basicShapes, 0.3f, 0.75f, 1, 0.2f, 0.5f, 0, 0, 0),
                osc (1, basicShapes, 0.45f, 0.25f, 1, 0.2f, 0.5f, 0, 3, 0), filter (1200, 0.15f, 2.2f, 0, 0.7f),
                amp (2, 900, 0.0f, 600), env2 (1, 300, 0.0f, 300), lfo (0, sineShape, 4.2f), lfo (1, sineShape, 0.12f),
                mods ({ { velocity, cutoff, 0.2f },
                        { lfo1, pitch, 0.0008f },
                        { lfo2, osc1Position, 0.04f },
                        { macro1, cutoff, 0.3f },
                        { macro2, osc2Level, 0.3f },
                        { macro3, resonance, 0.3f },
                        { macro4, envelopeAmount, 0.3f } }),
                chorus (0.15f, 0.4f, 0.3f), reverb (0.3f, 0.55f, 0.6f) }));

    // The two LFOs move different tables in different ways: lfo1 glides osc1Position with a sine
    // and lfo2 jumps osc2Position with steps. Shimmer raises osc2Level, so turning it up also
    // makes those steps easier to hear. Morph shares osc1Position with lfo1 and reaches three
    // times as far, 0.3 against 0.1.
    list.push_back (make (
        "Metal Pluck", "Pluck", { "Metallic", "Short", "Bright", "Digital" }, { "Morph", "Bright", "Bite", "Shimmer" },
        { osc (0, metallic, 0.45f, 0.9f, 1, 0.2f, 0.5f, 0, 0, 0), osc (1, hardSync, 0.3f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 0),
          filter (3000, 0.3f, 2.0f, 12, 0.6f), amp (1, 700, 0.1f, 400), env2 (1, 200, 0.0f, 200),
          lfo (0, sineShape, 0.5f), lfo (1, stepShape, 2.0f),
          mods ({ { lfo1, osc1Position, 0.1f },
                  { lfo2, osc2Position, 0.1f },
                  { macro2, cutoff, 0.3f },
                  { macro1, osc1Position, 0.3f },
                  { macro3, envelopeAmount, 0.3f },
                  { macro4, osc2Level, 0.3f } }),
          delay (0.25f, 330, 0.4f, true), reverb (0.3f, 0.6f, 0.4f) }));

    // Tremolo is macro3 on lfo1Rate, and lfo1 is routed to cutoff by 0.02, so what pulses is
    // brightness and not level. The macro changes speed only; if the row from lfo1 were removed,
    // it would have nothing left to act on.
    list.push_back (make (
        "Glass Keys", "Keys", { "Glassy", "Bright", "Soft", "Velocity" }, { "Shimmer", "Bright", "Tremolo", "Tone" },
        { osc (0, fmGlass, 0.3f, 0.7f, 1, 0.2f, 0.5f, 0, 0, 0),
          osc (1, basicShapes, 0.0f, 0.35f, 1, 0.2f, 0.5f, 0, 0, 0),
          osc (2, fmGlass, 0.6f, 0.15f, 1, 0.2f, 0.5f, 1, 0, 0), filter (4000, 0.1f, 1.0f, 0, 0.6f),
          amp (2, 1500, 0.3f, 700), env2 (1, 500, 0.2f, 500), lfo (0, sineShape, 4.0f), lfo (1, sineShape, 0.2f),
          mods ({ { velocity, cutoff, 0.15f },
                  { lfo1, cutoff, 0.02f },
                  { lfo2, osc1Position, 0.05f },
                  { macro2, cutoff, 0.3f },
                  { macro1, osc3Level, 0.4f },
                  { macro3, lfo1Rate, 0.3f },
                  { macro4, resonance, 0.3f } }),
          chorus (0.3f, 0.5f, 0.4f), reverb (0.3f, 0.6f, 0.4f) }));

    // osc1Position carries the FM depth and has four sources: envelope2 at 0.3, velocity at 0.25,
    // lfo2 at 0.03 and macro1 at 0.3. Their depths total 0.88, so raising one leaves less room for
    // the others. Tremolo works as in Glass Keys, setting the speed of a small cutoff movement.
    list.push_back (make (
        "FM E-Piano", "Keys", { "FM", "Vintage", "Velocity", "Soft" }, { "FM depth", "Bright", "Tremolo", "Body" },
        { osc (0, fmClassic, 0.3f, 0.75f, 1, 0.2f, 0.5f, 0, 0, 0),
          osc (1, basicShapes, 0.0f, 0.4f, 1, 0.2f, 0.5f, 0, 0, 0), filter (3500, 0.05f, 1.0f, 0, 0.6f),
          amp (2, 1800, 0.25f, 600), env2 (1, 400, 0.0f, 400), lfo (0, sineShape, 4.5f), lfo (1, sineShape, 0.15f),
          mods ({ { envelope2, osc1Position, 0.3f },
                  { velocity, osc1Position, 0.25f },
                  { lfo1, cutoff, 0.02f },
                  { lfo2, osc1Position, 0.03f },
                  { macro1, osc1Position, 0.3f },
                  { macro2, cutoff, 0.3f },
                  { macro3, lfo1Rate, 0.3f },
                  { macro4, osc2Level, 0.3f } }),
          chorus (0.35f, 0.6f, 0.4f), reverb (0.2f, 0.5f, 0.5f) }));

    // velocity and Grit both push drive, by 0.15 and 0.3, which total 0.45, so the bark grows with
    // playing strength before the macro is touched. Reeds is macro1 on osc2Level at 0.4, the level
    // that lfo1 also moves by 0.05.
    list.push_back (make (
        "Reedy Bark", "Keys", { "Dirty", "Vintage", "Aggressive", "Velocity" }, { "Reeds", "Bright", "Grit", "Bite" },
        { osc (0, pulseWidth, 0.25f, 0.7f, 1, 0.2f, 0.5f, 0, 0, 0),
          osc (1, pipeOrgan, 0.7f, 0.4f, 1, 0.2f, 0.5f, 0, 0, 0), filter (1400, 0.25f, 1.8f, 14, 0.6f),
          amp (3, 900, 0.6f, 300), env2 (1, 300, 0.2f, 250), lfo (0, sineShape, 5.5f), lfo (1, triangleShape, 0.3f),
          mods ({ { velocity, drive, 0.15f },
                  { lfo1, osc2Level, 0.05f },
                  { lfo2, osc1Position, 0.05f },
                  { macro2, cutoff, 0.3f },
                  { macro1, osc2Level, 0.4f },
                  { macro3, drive, 0.3f },
                  { macro4, envelopeAmount, 0.3f } }),
          chorus (0.2f, 0.5f, 0.3f), reverb (0.2f, 0.45f, 0.5f) }));

    // lfo1 moves osc2Position and lfo2 moves osc3Position, at rates of 0.2 and 0.07. Motion alters
    // only lfo1Rate, so the slower drift of the spectralDrift oscillator carries on unchanged.
    // Shimmer raises osc3Level, which makes that drift more prominent.
    list.push_back (make ("Dream Keys", "Keys", { "Soft", "Glassy", "Evolving", "Wide" },
                          { "Motion", "Bright", "Detune", "Shimmer" },
                          { osc (0, basicShapes, 0.15f, 0.65f, 3, 0.1f, 0.9f, 0, 0, 0),
                            osc (1, fmGlass, 0.3f, 0.35f, 2, 0.08f, 0.9f, 1, 0, 0),
                            osc (2, spectralDrift, 0.5f, 0.2f, 1, 0.2f, 0.5f, 0, 0, 0),
                            filter (2400, 0.15f, 1.0f, 0, 0.5f), amp (5, 2500, 0.4f, 1500), env2 (5, 1500, 0.3f, 1200),
                            lfo (0, sineShape, 0.2f), lfo (1, triangleShape, 0.07f),
                            mods ({ { lfo1, osc2Position, 0.15f },
                                    { lfo2, osc3Position, 0.3f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, lfo1Rate, 0.3f },
                                    { macro3, osc1Detune, 0.3f },
                                    { macro4, osc3Level, 0.3f } }),
                            chorus (0.4f, 0.4f, 0.5f), delay (0.3f, 550, 0.5f, true), reverb (0.45f, 0.85f, 0.3f) }));

    // There are two oscillators, so Shimmer is osc2Level here and not osc3Level as in Dream Keys.
    // Tone is macro2 on osc1Position, where lfo2 already moves by 0.05; the macro reaches six
    // times as far.
    list.push_back (
        make ("Toy Piano", "Keys", { "Short", "Bright", "Clean" }, { "Bright", "Tone", "Shimmer", "" },
              { osc (0, metallic, 0.1f, 0.65f, 1, 0.2f, 0.5f, 1, 0, 0),
                osc (1, basicShapes, 0.2f, 0.35f, 1, 0.2f, 0.5f, 0, 0, 0), filter (5000, 0.1f, 1.2f, 6, 0.7f),
                amp (1, 700, 0.0f, 400), env2 (1, 200, 0.0f, 200), lfo (0, sineShape, 3.0f), lfo (1, sineShape, 0.25f),
                mods ({ { lfo1, pitch, 0.0008f },
                        { lfo2, osc1Position, 0.05f },
                        { macro1, cutoff, 0.3f },
                        { macro2, osc1Position, 0.3f },
                        { macro3, osc2Level, 0.3f } }),
                reverb (0.2f, 0.4f, 0.5f) }));

    // Has no lfo part and no row that names an LFO, so add both together if movement is wanted.
    // Octave is macro1 on osc2Level: it blends in the second oscillator and changes no tuning. The
    // Metallic tag is only text, since neither oscillator uses the metallic table.
    list.push_back (make ("Harpsichord", "Keys", { "Vintage", "Bright", "Velocity", "Metallic" },
                          { "Octave", "Bright", "Tone", "Bite" },
                          { osc (0, pulseWidth, 0.15f, 0.8f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, basicShapes, 0.4f, 0.4f, 1, 0.2f, 0.5f, 1, 2, 0),
                            filter (4200, 0.15f, 1.6f, 8, 0.7f), amp (1, 1100, 0.0f, 250), env2 (1, 350, 0.0f, 200),
                            mods ({ { velocity, cutoff, 0.1f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, osc2Level, 0.3f },
                                    { macro3, resonance, 0.3f },
                                    { macro4, envelopeAmount, 0.3f } }),
                            reverb (0.22f, 0.5f, 0.5f) }));

    // Tremolo is macro1 on lfo1Rate, and lfo1 moves cutoff by 0.03, so the pulse is again one of
    // brightness. Tone is osc1Position in this preset. velocity has no row, and the preset does
    // not carry the Velocity tag that the other presets with such a row in this function have.
    list.push_back (make (
        "Vibraphone", "Keys", { "Metallic", "Soft", "Vintage", "Clean" }, { "Tremolo", "Bright", "Tone", "Shimmer" },
        { osc (0, basicShapes, 0.0f, 0.75f, 1, 0.2f, 0.5f, 0, 0, 0),
          osc (1, metallic, 0.05f, 0.25f, 1, 0.2f, 0.5f, 2, 0, 0), filter (3000, 0.05f, 0.8f, 0, 0.6f),
          amp (1, 2500, 0.0f, 1200), env2 (1, 300, 0.0f, 300), lfo (0, sineShape, 5.5f), lfo (1, sineShape, 0.1f),
          mods ({ { lfo1, cutoff, 0.03f },
                  { lfo2, osc2Position, 0.03f },
                  { macro2, cutoff, 0.3f },
                  { macro1, lfo1Rate, 0.3f },
                  { macro3, osc1Position, 0.3f },
                  { macro4, osc2Level, 0.3f } }),
          chorus (0.2f, 0.4f, 0.3f), delay (0.15f, 400, 0.3f, true), reverb (0.3f, 0.6f, 0.5f) }));

    // velocity and Bite share envelopeAmount, at 0.2 and 0.3. Motion is macro4 on lfo1Rate, which
    // sets how fast osc2Position moves; the cutoff drift from lfo2 keeps its rate of 0.2. Detune
    // acts on osc1 only, so turning it up makes the two oscillators differ more in spread.
    list.push_back (make (
        "Analog Keys", "Keys", { "Vintage", "Warm", "Velocity", "Detuned" }, { "Bright", "Bite", "Detune", "Motion" },
        { osc (0, basicShapes, 0.4f, 0.7f, 2, 0.1f, 0.6f, 0, 0, 0),
          osc (1, pulseWidth, 0.35f, 0.4f, 2, 0.1f, 0.6f, 0, 5, 0), filter (1500, 0.2f, 2.0f, 6, 0.6f),
          amp (2, 1200, 0.35f, 400), env2 (1, 500, 0.2f, 350), lfo (0, triangleShape, 0.5f), lfo (1, sineShape, 0.2f),
          mods ({ { velocity, envelopeAmount, 0.2f },
                  { lfo1, osc2Position, 0.15f },
                  { lfo2, cutoff, 0.02f },
                  { macro1, cutoff, 0.3f },
                  { macro2, envelopeAmount, 0.3f },
                  { macro3, osc1Detune, 0.3f },
                  { macro4, lfo1Rate, 0.3f } }),
          chorus (0.35f, 0.5f, 0.5f), delay (0.15f, 375, 0.3f, true), reverb (0.2f, 0.5f, 0.5f) }));
}
} // namespace nq::wave::presets
