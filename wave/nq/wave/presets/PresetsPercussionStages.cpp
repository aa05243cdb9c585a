/*
 * Appends a fixed run of synth presets to a list the caller owns: Percussion first, then
 * Experimental, then Bass, Lead, Pad, Pluck, Brass, Keys and FX. Each preset is one make call that
 * joins a name, a category, tags and four macro labels with a braced list of sound parts. The mods
 * part ties those together, since each of its rows names a source, a target and a signed depth.
 * The labels pair by position with macro1 to macro4, so a label and its row have to change
 * together. The order of the calls is the order of the new entries.
 */
#include "nq/wave/presets/PresetGroups.h"

namespace nq::wave::presets
{
using namespace nq::wave::presets;

// Only adds at the end: entries already in the list stay, and a second call would append the same
// presets again. Growth can reallocate the vector, so the caller must not keep references or
// iterators to its elements across this call. If a make call throws, the presets pushed before it
// remain. Names, categories, tags and labels are plain strings, so the compiler catches no typo in
// them.
void addPercussionAndStages (std::vector<FactoryPreset>& list)
{
    // The sweep comes from envelope2, shaped by the env2 part, which moves pitch by 0.7, the
    // largest depth in this function. The labels show the pairing: Dive is macro1 on pitch, Body
    // is macro2 on subLevel, Bite is macro3 on envelopeAmount and Grit is macro4 on drive. Dive
    // shares its target with the envelope, so both depths shape the same sweep.
    list.push_back (make ("Punch Kick", "Percussion", { "Short", "Sub", "Huge" }, { "Dive", "Body", "Bite", "Grit" },
                          { osc (0, basicShapes, 0.0f, 0.9f, 1, 0.2f, 0.5f, -1, 0, 0), sub (0.3f, false),
                            filter (1200, 0.1f, 2.0f, 8, 0.0f), amp (0.5f, 300, 0.0f, 150), env2 (0.5f, 45, 0.0f, 60),
                            mods ({ { envelope2, pitch, 0.7f },
                                    { macro1, pitch, 0.1f },
                                    { macro2, subLevel, 0.3f },
                                    { macro3, envelopeAmount, 0.3f },
                                    { macro4, drive, 0.3f } }),
                            mono (0, false) }));

    // Helper slots count from 0 but route names count from 1, so osc (1, ...) is the oscillator
    // behind osc2Level. The depth of -0.2 makes envelope1 push that level down as it rises. Labels
    // follow the macro number and not the row order: macro2 is listed before macro1, yet Noise,
    // the first label, belongs to macro1 on noiseLevel.
    list.push_back (make ("Snare Noise", "Percussion", { "Short", "Noisy", "Rhythmic" },
                          { "Noise", "Bright", "Tone", "Body" },
                          { osc (0, basicShapes, 0.2f, 0.5f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, basicShapes, 0.0f, 0.3f, 1, 0.2f, 0.5f, 0, 0, 7), noise (0.7f),
                            filter (3500, 0.2f, 0.0f, 12, 0.3f), amp (0.5f, 260, 0.0f, 160),
                            mods ({ { envelope1, osc2Level, -0.2f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, noiseLevel, 0.2f },
                                    { macro3, pitch, 0.1f },
                                    { macro4, osc1Level, 0.2f } }),
                            reverb (0.2f, 0.4f, 0.5f) }));

    // A label such as Tone has no fixed target: here it is macro1 on resonance, while in Snare
    // Noise it is macro3 on pitch. Read the row before reusing a label. macro4 has no route in
    // this preset.
    list.push_back (make (
        "Hat Metal", "Percussion", { "Metallic", "Short", "Bright", "Noisy" }, { "Tone", "Bright", "Air", "" },
        { osc (0, metallic, 0.9f, 0.4f, 1, 0.2f, 0.5f, 3, 0, 0), osc (1, metallic, 0.7f, 0.3f, 1, 0.2f, 0.5f, 3, 0, 6),
          noise (0.8f), filter (9000, 0.3f, 0.0f, 14, 0.0f), amp (0.5f, 160, 0.0f, 70),
          mods ({ { velocity, master, 0.05f },
                  { macro2, cutoff, 0.3f },
                  { macro1, resonance, 0.3f },
                  { macro3, noiseLevel, 0.2f } }) }));

    // Built like Punch Kick with a gentler sweep: envelope2 moves pitch by 0.3 instead of 0.7.
    // Dive adds a macro depth of 0.1 on the same target, a third of the envelope's reach, so
    // lowering the envelope depth makes the macro count for more.
    list.push_back (
        make ("Tom Synth", "Percussion", { "Short", "Vintage", "Sub" }, { "Dive", "Bright", "Body", "" },
              { osc (0, basicShapes, 0.05f, 0.85f, 1, 0.2f, 0.5f, 0, 0, 0), sub (0.3f, false),
                filter (1500, 0.15f, 1.0f, 0, 0.5f), amp (0.5f, 450, 0.0f, 300), env2 (0.5f, 150, 0.0f, 150),
                mods ({ { envelope2, pitch, 0.3f },
                        { macro1, pitch, 0.1f },
                        { macro2, cutoff, 0.3f },
                        { macro3, subLevel, 0.3f } }),
                reverb (0.25f, 0.5f, 0.5f) }));

    // The repeated bursts come from lfo1: a saw shape at a rate of 30 acts on noiseLevel with a
    // depth of -0.4, cutting the noise back on every cycle. noise (1) is the level it cuts into.
    // macro3 works on the same target by 0.1, so it shifts the level that the LFO is moving.
    list.push_back (make ("Clap Burst", "Percussion", { "Noisy", "Short", "Rhythmic" },
                          { "Bright", "Tone", "Noise", "" },
                          { osc (0, basicShapes, 0.0f, 0.0f, 1, 0.2f, 0.5f, 0, 0, 0), noise (1),
                            filter (1400, 0.45f, 0.0f, 16, 0.0f), amp (0.5f, 340, 0.1f, 200), lfo (0, sawShape, 30.0f),
                            mods ({ { lfo1, noiseLevel, -0.4f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, resonance, 0.3f },
                                    { macro3, noiseLevel, 0.1f } }),
                            reverb (0.3f, 0.45f, 0.4f) }));

    // envelope2 drives pitch and osc1Position together, both by 0.5, so one change to env2 retimes
    // the pitch sweep and the table sweep at once. Dive reaches pitch only and leaves the table
    // movement as it is.
    list.push_back (make ("Zap Perc", "Percussion", { "Short", "Digital", "Rhythmic" },
                          { "Dive", "Bright", "Resonance", "" },
                          { osc (0, hardSync, 0.4f, 1, 1, 0.2f, 0.5f, 1, 0, 0), filter (4000, 0.5f, 1.0f, 14, 0.5f),
                            amp (0.5f, 300, 0.0f, 100), env2 (0.5f, 70, 0.0f, 60),
                            mods ({ { envelope2, pitch, 0.5f },
                                    { envelope2, osc1Position, 0.5f },
                                    { macro1, pitch, 0.2f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, resonance, 0.3f } }) }));

    // Only lfo (1, ...) is set up, so the rows have to say lfo2 and lfo2Rate; lfo1 would name a
    // slot this preset does not configure. Motion, as macro4, changes how fast the cutoff drifts
    // and not how far, which stays at 0.05. This is also the first of six Experimental presets
    // whose character value runs from 1 to 6 in list order.
    list.push_back (make (
        "Spread Poles", "Experimental", { "Warm", "Vintage", "Soft" }, { "Bright", "Resonance", "Detune", "Motion" },
        { osc (0, basicShapes, 0.4f, 0.65f, 2, 0.1f, 0.7f, 0, 0, 0),
          osc (1, basicShapes, 0.6f, 0.35f, 2, 0.1f, 0.7f, -1, 0, 0),
          osc (2, basicShapes, 0.2f, 0.25f, 1, 0.2f, 0.5f, 1, 0, 0), filter (800, 0.55f, 1.5f, 10, 0.5f), character (1),
          amp (150, 1500, 0.8f, 1200), env2 (600, 1500, 0.4f, 1000), lfo (1, sineShape, 0.2f),
          mods ({ { lfo2, cutoff, 0.05f },
                  { macro1, cutoff, 0.3f },
                  { macro2, resonance, 0.3f },
                  { macro3, osc1Detune, 0.3f },
                  { macro4, lfo2Rate, 0.3f } }),
          reverb (0.3f, 0.6f, 0.5f) }));

    // lfo1 moves cutoff and resonance in step, by 0.15 and 0.05. The filter's second value is
    // already 0.85, and the Resonance macro moves its target by 0.1 only, where Spread Poles gives
    // the same label 0.3. Speed alters both LFO movements, because they share one rate.
    list.push_back (make (
        "Hot Loop", "Experimental", { "Aggressive", "Dirty", "Evolving" }, { "Bright", "Resonance", "Grit", "Speed" },
        { osc (0, basicShapes, 0.45f, 0.7f, 1, 0.2f, 0.5f, -1, 0, 0), filter (500, 0.85f, 1.0f, 10, 0.5f),
          character (2), amp (5, 800, 0.9f, 300), lfo (0, triangleShape, 0.15f),
          mods ({ { lfo1, cutoff, 0.15f },
                  { lfo1, resonance, 0.05f },
                  { macro1, cutoff, 0.3f },
                  { macro2, resonance, 0.1f },
                  { macro3, drive, 0.3f },
                  { macro4, lfo1Rate, 0.3f } }),
          delay (0.15f, 300, 0.4f, true) }));

    // The two LFOs have separate jobs: lfo1 moves osc2Position at a rate of 0.3 and lfo2 moves
    // cutoff at 0.08. Motion is macro2 on lfo1Rate, so the filter drift keeps its own speed.
    // Detune reaches the first oscillator only; the other two keep the values given in their osc
    // calls.
    list.push_back (make ("Two Pole Pad", "Experimental", { "Soft", "Wide", "Vintage", "Evolving" },
                          { "Bright", "Motion", "Detune", "Resonance" },
                          { osc (0, basicShapes, 0.4f, 0.6f, 4, 0.2f, 1.0f, 0, 0, 0),
                            osc (1, pulseWidth, 0.45f, 0.4f, 3, 0.15f, 1.0f, 0, 0, 0),
                            osc (2, basicShapes, 0.2f, 0.2f, 1, 0.2f, 0.5f, 1, 0, 0),
                            filter (1400, 0.3f, 1.0f, 0, 0.5f), character (3), amp (700, 2000, 0.85f, 2000),
                            env2 (1000, 2000, 0.6f, 1800), lfo (0, sineShape, 0.3f), lfo (1, triangleShape, 0.08f),
                            mods ({ { lfo1, osc2Position, 0.2f },
                                    { lfo2, cutoff, 0.05f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, lfo1Rate, 0.3f },
                                    { macro3, osc1Detune, 0.3f },
                                    { macro4, resonance, 0.3f } }),
                            chorus (0.4f, 0.4f, 0.5f), reverb (0.4f, 0.75f, 0.4f) }));

    // The Velocity tag is backed by a row from velocity to cutoff, as it is in Power Brass, so
    // remove the tag if that row goes. Body is macro2 on osc2Level here, not subLevel as in Punch
    // Kick, and this preset has no sub part.
    list.push_back (make (
        "Fat Caps", "Experimental", { "Dark", "Warm", "Huge", "Velocity" }, { "Bright", "Body", "Grit", "Resonance" },
        { osc (0, basicShapes, 0.45f, 0.7f, 3, 0.15f, 0.7f, -1, 0, 0),
          osc (1, basicShapes, 0.6f, 0.4f, 2, 0.1f, 0.7f, -1, 0, 0),
          osc (2, basicShapes, 0.2f, 0.3f, 1, 0.2f, 0.5f, 0, 0, 0), filter (400, 0.35f, 2.0f, 6, 0.4f), character (4),
          amp (10, 900, 0.85f, 400), env2 (5, 600, 0.3f, 300),
          mods ({ { velocity, cutoff, 0.1f },
                  { macro1, cutoff, 0.3f },
                  { macro2, osc2Level, 0.3f },
                  { macro3, drive, 0.3f },
                  { macro4, resonance, 0.3f } }),
          delay (0.12f, 375, 0.3f, true) }));

    // velocity and Grit act on the same target, drive, by 0.1 and 0.4, so their depths total 0.5
    // when both are at full. Air is macro3 on noiseLevel: its depth of 0.2 is twice the starting
    // noise of 0.1, so the macro can change the balance a good deal.
    list.push_back (
        make ("Starved Input", "Experimental", { "Dirty", "Aggressive", "Noisy" }, { "Bright", "Grit", "Air", "" },
              { osc (0, basicShapes, 0.5f, 0.6f, 1, 0.2f, 0.5f, 0, 0, 0), noise (0.1f),
                filter (1600, 0.3f, 1.0f, -6, 0.5f), character (5), amp (3, 700, 0.8f, 250), env2 (2, 400, 0.3f, 200),
                mods ({ { velocity, drive, 0.1f },
                        { macro1, cutoff, 0.3f },
                        { macro2, drive, 0.4f },
                        { macro3, noiseLevel, 0.2f } }),
                reverb (0.15f, 0.4f, 0.5f) }));

    // Plain zeros stand where most other presets write a table or shape name, so these arguments
    // would not follow a renumbering of the named constants. The cutoff rows are tiny, 0.0012 from
    // lfo1 and 0.0006 from random; a depth of 0.3, common for macros, would be 250 times the
    // first. macro3 has a negative depth, so turning Tone up lowers resonance.
    list.push_back (make ("Filter Sings", "Experimental", { "Clean", "Soft", "Evolving", "Space" },
                          { "Air", "Motion", "Tone", "" },
                          { osc (0, 0, 0, 0, 1, 0.2f, 0.5f, 0, 0, 0), noise (0.05f), filter (261.6f, 0.96f, 0, 0, 1),
                            amp (300, 1500, 0.9f, 2000), lfo (0, 0, 4.6f), lfo (1, 0, 0.15f),
                            mods ({ { lfo1, cutoff, 0.0012f },
                                    { lfo2, noiseLevel, 0.03f },
                                    { macro1, noiseLevel, 0.4f },
                                    { macro2, lfo1Rate, 0.15f },
                                    { macro3, resonance, -0.15f },
                                    { random, cutoff, 0.0006f } }),
                            delay (0.3f, 500, 0.5f, true), reverb (0.5f, 0.85f, 0.3f) }));

    // Two step-shaped LFOs run at 3.0 and 0.7, so the jumps in cutoff and in osc1Position mostly
    // fall at different moments. Chaos is macro1 on lfo2Rate and Speed is macro3 on lfo1Rate, so
    // each label steers a different LFO. Morph shares osc1Position with lfo2, both at 0.3, and so
    // moves the point around which the steps happen.
    list.push_back (make (
        "Random Walk", "Experimental", { "Evolving", "Digital", "Rhythmic" }, { "Chaos", "Bright", "Speed", "Morph" },
        { osc (0, spectralDrift, 0.5f, 0.7f, 1, 0.2f, 0.5f, 0, 0, 0),
          osc (1, basicShapes, 0.6f, 0.3f, 1, 0.2f, 0.5f, 0, 0, 0), filter (1800, 0.45f, 1.0f, 8, 0.5f),
          amp (5, 800, 0.8f, 400), env2 (2, 300, 0.2f, 300), lfo (0, stepShape, 3.0f), lfo (1, stepShape, 0.7f),
          mods ({ { lfo1, cutoff, 0.12f },
                  { lfo2, osc1Position, 0.3f },
                  { random, osc2Pitch, 0.02f },
                  { macro1, lfo2Rate, 0.3f },
                  { macro2, cutoff, 0.3f },
                  { macro3, lfo1Rate, 0.3f },
                  { macro4, osc1Position, 0.3f } }),
          delay (0.3f, 375, 0.5f, true), reverb (0.3f, 0.6f, 0.5f) }));

    // Detune points to osc2Detune here and not to osc1Detune as in Spread Poles, so the second
    // oscillator spreads while the first holds. Tone is osc1Position in this preset. velocity
    // works through envelopeAmount, changing how far the envelope reaches and not the cutoff
    // itself.
    list.push_back (
        make ("Mismatched Stages", "Experimental", { "Vintage", "Detuned", "Warm" },
              { "Bright", "Detune", "Resonance", "Tone" },
              { osc (0, basicShapes, 0.4f, 0.65f, 2, 0.15f, 0.6f, 0, 0, 0),
                osc (1, basicShapes, 0.4f, 0.45f, 2, 0.15f, 0.6f, 0, 12, 0),
                osc (2, pulseWidth, 0.3f, 0.25f, 1, 0.2f, 0.5f, -1, 0, 0), filter (1100, 0.5f, 1.8f, 4, 0.5f),
                character (6), amp (5, 900, 0.8f, 400), env2 (3, 600, 0.3f, 350),
                mods ({ { velocity, envelopeAmount, 0.2f },
                        { macro1, cutoff, 0.3f },
                        { macro2, osc2Detune, 0.3f },
                        { macro3, resonance, 0.3f },
                        { macro4, osc1Position, 0.3f } }),
                reverb (0.25f, 0.55f, 0.5f) }));

    // In this function each preset tagged Mono has a mono part whose second value is true; Punch
    // Kick passes false and has no such tag. Keep the tag and the part in agreement. Growl is
    // macro3 on osc1Position, which moves the first oscillator through the growl table, and Sub is
    // macro4 on subLevel, starting from 0.35.
    list.push_back (make ("Dizo Rasp", "Bass", { "Dirty", "Aggressive", "Mono", "Sub" },
                          { "Bright", "Grit", "Growl", "Sub" },
                          { osc (0, growl, 0.5f, 0.8f, 2, 0.1f, 0.4f, -1, 0, 0),
                            osc (1, basicShapes, 0.45f, 0.35f, 1, 0.2f, 0.5f, -1, 0, 0), sub (0.35f, true),
                            filter (900, 0.35f, 2.0f, 10, 0.4f), amp (2, 600, 0.8f, 150), env2 (1, 300, 0.2f, 150),
                            mods ({ { velocity, envelopeAmount, 0.2f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, drive, 0.3f },
                                    { macro3, osc1Position, 0.3f },
                                    { macro4, subLevel, 0.3f } }),
                            mono (25, true), power (2, 1, 14), dizo (0.5f) }));

    // The four macros are the only sources in the route table, so no row changes the sound by
    // itself while a note is held. Adding an LFO movement takes both an lfo part and a row that
    // names it.
    list.push_back (make ("Tube Sub", "Bass", { "Sub", "Warm", "Mono", "Dark" }, { "Bright", "Sub", "Grit", "Tone" },
                          { osc (0, basicShapes, 0.1f, 0.8f, 1, 0.2f, 0.5f, -1, 0, 0), sub (0.5f, false),
                            filter (500, 0.1f, 0.5f, 2, 0.3f), amp (4, 800, 0.9f, 200),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, subLevel, 0.3f },
                                    { macro3, drive, 0.3f },
                                    { macro4, resonance, 0.3f } }),
                            mono (20, true), power (2, 3, 16), dizo (0.2f) }));

    // velocity and Bite share envelopeAmount with depths of 0.25 and 0.4, which total 0.65.
    // Resonance is held to 0.15, with the filter's second value already at 0.78. The Glide tag
    // goes with the largest first values passed to mono in this function: 60 here and 120 in
    // Vintage Drift Lead.
    list.push_back (make (
        "Germanium Acid", "Bass", { "Vintage", "Mono", "Glide", "Dirty" }, { "Bright", "Resonance", "Bite", "Grit" },
        { osc (0, basicShapes, 0.45f, 0.85f, 1, 0.2f, 0.5f, -1, 0, 0), filter (300, 0.78f, 3.4f, 10, 0.4f),
          character (6), amp (2, 400, 0.6f, 120), env2 (1, 240, 0.05f, 150),
          mods ({ { velocity, envelopeAmount, 0.25f },
                  { macro1, cutoff, 0.3f },
                  { macro2, resonance, 0.15f },
                  { macro3, envelopeAmount, 0.4f },
                  { macro4, drive, 0.3f } }),
          mono (60, true), power (1, 1, 18), dizo (0.3f), delay (0.18f, 375, 0.4f, true) }));

    // Octave shifts no pitch: macro3 raises osc3Level, bringing in the oscillator from slot 2.
    // Detune reaches osc1 only, so the other two oscillators keep their own spread however far the
    // macro is turned.
    list.push_back (make ("Hyper Stack", "Lead", { "Huge", "Bright", "Detuned", "Mono" },
                          { "Bright", "Detune", "Octave", "Grit" },
                          { osc (0, basicShapes, 0.4f, 0.7f, 8, 0.4f, 1.0f, 0, 0, 0),
                            osc (1, hardSync, 0.5f, 0.4f, 4, 0.3f, 1.0f, 1, 0, 0),
                            osc (2, basicShapes, 0.6f, 0.3f, 2, 0.2f, 0.8f, -1, 0, 0),
                            filter (5000, 0.2f, 1.0f, 6, 0.5f), amp (3, 700, 0.9f, 250),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, osc1Detune, 0.3f },
                                    { macro3, osc3Level, 0.3f },
                                    { macro4, drive, 0.3f } }),
                            mono (40, true), dizo (0.35f), chorus (0.3f, 0.6f, 0.5f), delay (0.2f, 375, 0.4f, true),
                            reverb (0.2f, 0.55f, 0.4f) }));

    // The oscillator tables are written as 7 and 4 and the LFO shape as 0, so renumbering the
    // named constants would change what these select relative to the other presets, with no
    // compile error. cutoff has three sources: macro1 at 0.3, modWheel at 0.2 and lfo1 at 0.03.
    // Speed changes only how fast the last of these moves.
    list.push_back (make ("Band Scream", "Lead", { "Aggressive", "Dirty", "Mono", "Vocal" },
                          { "Bright", "Growl", "Resonance", "Speed" },
                          { osc (0, 7, 0.35f, 0.85f, 2, 0.14f, 0.5f, 0, 0, 0),
                            osc (1, 4, 0.4f, 0.45f, 1, 0.2f, 0.5f, 0, 0, 0), filter (900, 0.55f, 2.6f, 14, 0.5f),
                            filterType (3), amp (3, 600, 0.85f, 200), env2 (2, 420, 0.3f, 250), lfo (0, 0, 5.5f),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, osc1Position, 0.5f },
                                    { macro3, resonance, 0.3f },
                                    { macro4, lfo1Rate, 0.2f },
                                    { lfo1, cutoff, 0.03f },
                                    { modWheel, cutoff, 0.2f },
                                    { velocity, envelopeAmount, 0.25f } }),
                            mono (50, true), power (1, 2, 20), dizo (0.45f), delay (0.2f, 310, 0.4f, true) }));

    // Vibrato is macro2 on lfo1Rate: it sets the speed, while the depth stays at the 0.003 of the
    // row from lfo1 to pitch. Keep that depth small, since 0.3 would be 100 times as deep. random
    // gives osc2Pitch the same small depth, so the second oscillator strays from the first.
    list.push_back (make (
        "Vintage Drift Lead", "Lead", { "Vintage", "Mono", "Glide", "Warm" }, { "Bright", "Vibrato", "Detune", "Tone" },
        { osc (0, basicShapes, 0.4f, 0.8f, 1, 0.2f, 0.5f, 0, 0, 0),
          osc (1, basicShapes, 0.6f, 0.4f, 1, 0.2f, 0.5f, 0, 8, 0), filter (2000, 0.35f, 1.2f, 4, 0.5f), filterType (1),
          character (6), amp (5, 700, 0.85f, 250), lfo (0, sineShape, 4.8f),
          mods ({ { lfo1, pitch, 0.003f },
                  { random, osc2Pitch, 0.003f },
                  { macro1, cutoff, 0.3f },
                  { macro2, lfo1Rate, 0.3f },
                  { macro3, osc2Detune, 0.3f },
                  { macro4, resonance, 0.3f } }),
          mono (120, true), power (2, 2, 10), delay (0.2f, 400, 0.35f, true) }));

    // The LFO rates of 0.1 and 0.06 stand at five to three: lfo1 completes five cycles while lfo2
    // completes three, so the table and cutoff movements line up again only after that long.
    // Motion changes lfo1Rate alone and so alters this ratio.
    list.push_back (make ("Wall of Dizo", "Pad", { "Huge", "Dirty", "Wide", "Evolving" },
                          { "Bright", "Grit", "Motion", "Detune" },
                          { osc (0, basicShapes, 0.4f, 0.6f, 6, 0.25f, 1.0f, 0, 0, 0),
                            osc (1, growl, 0.3f, 0.4f, 4, 0.2f, 1.0f, -1, 0, 0),
                            osc (2, basicShapes, 0.6f, 0.25f, 2, 0.15f, 1.0f, 1, 0, 0), sub (0.2f, false),
                            filter (1500, 0.2f, 0.8f, 6, 0.5f), amp (800, 2000, 0.85f, 2500), lfo (0, sineShape, 0.1f),
                            lfo (1, triangleShape, 0.06f),
                            mods ({ { lfo1, osc2Position, 0.3f },
                                    { lfo2, cutoff, 0.05f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, drive, 0.3f },
                                    { macro3, lfo1Rate, 0.3f },
                                    { macro4, osc1Detune, 0.3f } }),
                            dizo (0.6f), chorus (0.3f, 0.4f, 0.5f), reverb (0.4f, 0.8f, 0.5f) }));

    // lfo1 sweeps cutoff by 0.2, four times the 0.05 that Wall of Dizo uses, so most of the
    // movement sits in the filter. Bright acts on the same target and shifts the region being
    // swept, while Motion sets the sweep's speed. Shimmer raises osc3Level, the second of the two
    // fmGlass oscillators.
    list.push_back (make ("Glass Notch", "Pad", { "Glassy", "Evolving", "Space", "Soft" },
                          { "Bright", "Shimmer", "Motion", "" },
                          { osc (0, fmGlass, 0.4f, 0.6f, 3, 0.1f, 1.0f, 0, 0, 0),
                            osc (1, basicShapes, 0.4f, 0.4f, 3, 0.15f, 1.0f, 0, 0, 0),
                            osc (2, fmGlass, 0.7f, 0.2f, 1, 0.2f, 0.5f, 1, 0, 0), filter (1200, 0.5f, 0.0f, 0, 0.5f),
                            filterType (6), amp (900, 2500, 0.85f, 2500), lfo (0, sineShape, 0.12f),
                            mods ({ { lfo1, cutoff, 0.2f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, osc3Level, 0.3f },
                                    { macro3, lfo1Rate, 0.3f } }),
                            dizo (0.15f), chorus (0.35f, 0.4f, 0.5f), reverb (0.5f, 0.85f, 0.3f) }));

    // Filed under Pluck although addPlucksAndKeys fills that category too, so a change meant for
    // all plucks has to cover both functions. velocity goes to cutoff directly, whereas Bite goes
    // to envelopeAmount; the two therefore brighten a note in different ways.
    list.push_back (
        make ("High Pass Pluck", "Pluck", { "Bright", "Short", "Clean", "Space" }, { "Bright", "Bite", "Tone", "" },
              { osc (0, basicShapes, 0.4f, 0.9f, 2, 0.1f, 0.7f, 0, 0, 0),
                osc (1, basicShapes, 0.6f, 0.35f, 1, 0.2f, 0.5f, 1, 0, 0), filter (400, 0.3f, 2.5f, 12, 0.7f),
                filterType (4), amp (1, 550, 0.1f, 300), env2 (1, 200, 0.0f, 200),
                mods ({ { velocity, cutoff, 0.1f },
                        { macro1, cutoff, 0.3f },
                        { macro2, envelopeAmount, 0.3f },
                        { macro3, resonance, 0.3f } }),
                dizo (0.1f), delay (0.3f, 375, 0.45f, true), reverb (0.3f, 0.6f, 0.4f) }));

    // velocity and Bite both raise envelopeAmount, by 0.25 and 0.3, a total of 0.55 with both at
    // full. Playing harder therefore makes the filter movement larger and not just offset. Detune
    // spreads the first oscillator only.
    list.push_back (make ("Power Brass", "Brass", { "Aggressive", "Huge", "Bright", "Velocity" },
                          { "Bright", "Bite", "Grit", "Detune" },
                          { osc (0, basicShapes, 0.4f, 0.7f, 4, 0.15f, 0.8f, 0, 0, 0),
                            osc (1, basicShapes, 0.45f, 0.5f, 3, 0.12f, 0.8f, 0, 0, 0),
                            osc (2, pulseWidth, 0.4f, 0.3f, 2, 0.1f, 0.8f, -1, 0, 0),
                            filter (1000, 0.15f, 2.2f, 6, 0.6f), amp (20, 700, 0.85f, 300), env2 (40, 500, 0.5f, 300),
                            mods ({ { velocity, envelopeAmount, 0.25f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, envelopeAmount, 0.3f },
                                    { macro3, drive, 0.3f },
                                    { macro4, osc1Detune, 0.3f } }),
                            power (2, 4, 18), dizo (0.25f), chorus (0.25f, 0.5f, 0.4f), reverb (0.25f, 0.6f, 0.5f) }));

    // A Keys preset that is added here and not in addPlucksAndKeys. velocity moves cutoff by 0.15,
    // while Bite moves envelopeAmount, so playing harder does not change the envelope's reach.
    list.push_back (
        make ("Silicon Stab", "Keys", { "Digital", "Short", "Aggressive", "Bright" },
              { "Bright", "Grit", "Bite", "Resonance" },
              { osc (0, basicShapes, 0.5f, 0.75f, 2, 0.1f, 0.6f, 0, 0, 0),
                osc (1, pulseWidth, 0.3f, 0.4f, 1, 0.2f, 0.5f, 1, 0, 0), filter (1800, 0.3f, 2.0f, 14, 0.5f),
                filterType (2), character (3), amp (1, 450, 0.15f, 200),
                mods ({ { velocity, cutoff, 0.15f },
                        { macro1, cutoff, 0.3f },
                        { macro2, drive, 0.3f },
                        { macro3, envelopeAmount, 0.3f },
                        { macro4, resonance, 0.3f } }),
                power (1, 0, 16), dizo (0.3f), delay (0.15f, 250, 0.3f, true) }));

    // The rise comes from envelope2 on pitch with a positive depth of 0.3. Its env2 part starts
    // with 5000, twice the 2500 that amp starts with; keep the two in proportion when changing the
    // length. Bend is macro4 on the same pitch target at 0.2, so it offsets the whole rise.
    list.push_back (make (
        "Rising Dizo", "FX", { "Cinematic", "Evolving", "Huge", "Dirty" }, { "Bright", "Grit", "Resonance", "Bend" },
        { osc (0, basicShapes, 0.45f, 0.6f, 5, 0.3f, 1.0f, 0, 0, 0),
          osc (1, growl, 0.5f, 0.35f, 3, 0.25f, 1.0f, -1, 0, 0), noise (0.15f), filter (600, 0.5f, 3.5f, 6, 0.3f),
          filterType (3), amp (2500, 3000, 1.0f, 1000), env2 (5000, 1000, 1.0f, 1000),
          mods ({ { envelope2, pitch, 0.3f },
                  { macro1, cutoff, 0.3f },
                  { macro2, drive, 0.3f },
                  { macro3, resonance, 0.3f },
                  { macro4, pitch, 0.2f } }),
          dizo (0.7f), delay (0.25f, 375, 0.5f, true), reverb (0.4f, 0.8f, 0.4f) }));
}
} // namespace nq::wave::presets
