/*
 * Appends the starter and bass presets to a list the caller owns, one push_back per preset. Each
 * make call takes a name, a category, a tag list, four labels and a list of parts built by helpers
 * such as osc, filter, amp and mods. The parts set the starting sound, while mods lists routes of
 * source, destination and depth that bend it during play. The four labels pair by position with
 * macro1 to macro4, so a label and its route have to change together. Tags are plain text and
 * switch nothing on: a preset tagged Mono plays that way through its own mono part.
 */
#include "nq/wave/presets/PresetGroups.h"

namespace nq::wave::presets
{
using namespace nq::wave::presets;

// Appends without clearing or checking for duplicates, so a second call on the same list adds
// every preset again. Entries land in source order, which puts Init first among those added here.
// Because push_back may reallocate, pointers, references and iterators into the list should not be
// kept across this call.
void addBasicAndBass (std::vector<FactoryPreset>& list)
{
    // Passes an empty part list, so this preset adds no settings or routes of its own and shows
    // exactly what make supplies by itself. Anything changed in those starting values is heard
    // here first.
    list.push_back (make ("Init", "Basic", { "Clean" }, { "", "", "", "" }, {}));

    // A full template for a preset: two oscillators, a filter, both envelopes and one route per
    // macro. Helper indices count from zero while route names count from one, so osc (1, ...) is
    // the oscillator that osc2Detune moves. Detune touches only that one, leaving the first as a
    // fixed pitch reference for it to drift against.
    list.push_back (make ("Init Saw Poly", "Basic", { "Clean", "Bright", "Velocity", "Warm" },
                          { "Bright", "Detune", "Bite", "Resonance" },
                          { osc (0, basicShapes, 0.4f, 0.7f, 1, 0.2f, 0.5f, 0, 0, 0),
                            osc (1, basicShapes, 0.4f, 0.5f, 1, 0.2f, 0.5f, 0, 7, 0),
                            filter (4200, 0.15f, 1.2f, 0, 0.5f), amp (4, 600, 0.8f, 320), env2 (2, 700, 0.4f, 300),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, osc2Detune, 0.3f },
                                    { macro3, envelopeAmount, 0.4f },
                                    { macro4, resonance, 0.4f },
                                    { velocity, cutoff, 0.1f } }),
                            reverb (0.12f, 0.4f, 0.5f) }));

    // The oscillator table and LFO shape are given as bare numbers, so they will not follow if the
    // named constants used elsewhere are renumbered. The lfo1 to pitch route has a fixed depth of
    // 0.004, and the wheel alters only the LFO's rate, so the vibrato is present even with the
    // wheel down. There are routes for macro1 and macro2 only.
    list.push_back (make ("Init Mono Lead", "Basic", { "Clean", "Mono", "Glide" }, { "Bright", "Pulse width", "", "" },
                          { osc (0, 1, 0.3f, 0.8f, 1, 0.2f, 0.5f, 0, 0, 0), filter (3600, 0.2f, 1.5f, 12, 0.5f),
                            amp (3, 600, 0.85f, 200), mono (50, true),
                            mods ({ { macro1, cutoff, 0.25f },
                                    { macro2, osc1Position, 0.5f },
                                    { modWheel, lfo1Rate, 0.05f },
                                    { lfo1, pitch, 0.004f } }),
                            lfo (0, 0, 5.2f) }));

    // Velocity and macro4 both feed envelopeAmount, with depths of 0.2 and 0.3, or 0.5 together,
    // so a hard note with Bite turned up gets the strongest filter sweep. The Growl label fits
    // only while the first oscillator uses the growl table, since macro3 merely moves that table's
    // position.
    list.push_back (make ("Rasp", "Bass", { "Aggressive", "Dirty", "Mono" }, { "Bright", "Grit", "Growl", "Bite" },
                          { osc (0, growl, 0.55f, 0.8f, 2, 0.12f, 0.3f, -1, 0, 0),
                            osc (1, basicShapes, 0.4f, 0.5f, 1, 0.2f, 0.5f, -1, 9, 0),
                            filter (700, 0.35f, 2.8f, 16, 0.4f), amp (2, 500, 0.7f, 140), env2 (1, 300, 0.15f, 160),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, drive, 0.25f },
                                    { macro3, osc1Position, 0.4f },
                                    { macro4, envelopeAmount, 0.3f },
                                    { velocity, envelopeAmount, 0.2f } }),
                            mono (20, true) }));

    // One LFO drives osc1Position and cutoff, both with positive depth, so the growl and the
    // filter rise and fall in step. Wobble changes the rate of both movements at once. The second
    // oscillator uses the same table but has no position route, so it holds still beneath the
    // moving one.
    list.push_back (make ("Growl", "Bass", { "Aggressive", "Dirty", "Mono", "Huge" },
                          { "Growl", "Wobble", "Grit", "Bright" },
                          { osc (0, growl, 0.3f, 0.85f, 3, 0.15f, 0.6f, -1, 0, 0),
                            osc (1, growl, 0.7f, 0.4f, 1, 0.2f, 0.5f, -2, 0, 0), filter (1100, 0.45f, 1.4f, 12, 0.3f),
                            amp (3, 800, 0.9f, 180), env2 (5, 400, 0.4f, 200), lfo (0, triangleShape, 2.0f),
                            mods ({ { lfo1, osc1Position, 0.35f },
                                    { lfo1, cutoff, 0.12f },
                                    { macro1, osc1Position, 0.3f },
                                    { macro2, lfo1Rate, 0.25f },
                                    { macro3, drive, 0.3f },
                                    { macro4, cutoff, 0.25f } }),
                            mono (30, true), chorus (0.15f, 0.4f, 0.3f) }));

    // Resonance gets a depth of only 0.15, against 0.4 in Init Saw Poly, because the filter
    // already starts at 0.82: 0.82 + 0.15 = 0.97. Raising either number means checking the sum.
    // Velocity goes to both cutoff and envelopeAmount, so harder notes open the filter and also
    // sweep it further, giving the line its accents.
    list.push_back (make ("Acid Line", "Bass", { "Vintage", "Mono", "Glide", "Velocity" },
                          { "Bright", "Resonance", "Bite", "Grit" },
                          { osc (0, 0, 0.4f, 0.85f, 1, 0, 0, -1, 0, 0), filter (260, 0.82f, 3.6f, 12, 0.4f),
                            amp (2, 400, 0.6f, 120), env2 (1, 220, 0.05f, 150),
                            mods ({ { velocity, cutoff, 0.15f },
                                    { velocity, envelopeAmount, 0.25f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, resonance, 0.15f },
                                    { macro3, envelopeAmount, 0.4f },
                                    { macro4, drive, 0.33f } }),
                            mono (55, true), delay (0.2f, 250, 0.45f, true) }));

    // Velocity reaches envelopeAmount alone, so an accent deepens the sweep but leaves the resting
    // cutoff where it was, unlike Acid Line. The filter starts at 0.75 resonance and macro2 adds
    // 0.2, for 0.95 at full.
    list.push_back (make ("Acid Square", "Bass", { "Vintage", "Mono", "Rhythmic", "Velocity" },
                          { "Bright", "Resonance", "Bite", "Grit" },
                          { osc (0, basicShapes, 0.6f, 0.95f, 1, 0.2f, 0.5f, -1, 0, 0),
                            osc (1, pulseWidth, 0.5f, 0.25f, 1, 0.2f, 0.5f, -1, -6, 0),
                            filter (520, 0.75f, 3.2f, 18, 0.4f), amp (2, 500, 0.7f, 100), env2 (1, 180, 0.2f, 120),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, resonance, 0.2f },
                                    { macro3, envelopeAmount, 0.4f },
                                    { macro4, drive, 0.3f },
                                    { velocity, envelopeAmount, 0.3f } }),
                            mono (0, false) }));

    // No second envelope or LFO is set up, so the routes come from macros alone. Body raises the
    // sub from 0.6 by a depth of 0.4, which comes to 1.0 with the macro at full.
    list.push_back (make ("Deep Sub", "Bass", { "Sub", "Dark", "Mono", "Clean" }, { "Bright", "Body", "Grit", "" },
                          { osc (0, basicShapes, 0.05f, 0.8f, 1, 0.2f, 0.5f, -1, 0, 0), sub (0.6f, false),
                            filter (420, 0.05f, 0.5f, 0, 0.3f), amp (5, 800, 0.95f, 180),
                            mods ({ { macro1, cutoff, 0.3f }, { macro2, subLevel, 0.4f }, { macro3, drive, 0.4f } }),
                            mono (15, true) }));

    // Dive has a negative depth, so turning macro3 up pulls the pitch down. The first value given
    // to mono, 180, is the largest in this function, where the other mono parts use 0 to 90.
    list.push_back (make ("Sub Glide", "Bass", { "Sub", "Glide", "Mono", "Warm" }, { "Bright", "Sub", "Dive", "Grit" },
                          { osc (0, basicShapes, 0.2f, 0.8f, 1, 0.2f, 0.5f, -1, 0, 0), sub (0.5f, false),
                            filter (600, 0.1f, 1.0f, 3, 0.4f), amp (3, 900, 0.9f, 220), env2 (2, 500, 0.3f, 200),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, subLevel, 0.4f },
                                    { macro3, pitch, -0.5f },
                                    { macro4, drive, 0.4f } }),
                            mono (180, true) }));

    // The wobble is the lfo1 to cutoff route, and macro1 changes its speed rather than its depth.
    // Macro2 shifts the same cutoff by an equal 0.25, so it moves the centre that the LFO swings
    // around.
    list.push_back (make ("Wobble Bass", "Bass", { "Huge", "Rhythmic", "Mono", "Dirty" },
                          { "Wobble", "Bright", "Grit", "Resonance" },
                          { osc (0, basicShapes, 0.45f, 0.8f, 3, 0.18f, 0.5f, -1, 0, 0),
                            osc (1, basicShapes, 0.6f, 0.4f, 1, 0.2f, 0.5f, -2, 0, 0), sub (0.3f, true),
                            filter (500, 0.6f, 0.6f, 10, 0.3f), amp (3, 600, 0.95f, 150), env2 (2, 300, 0.5f, 150),
                            lfo (0, sineShape, 3.0f),
                            mods ({ { lfo1, cutoff, 0.25f },
                                    { macro1, lfo1Rate, 0.3f },
                                    { macro2, cutoff, 0.25f },
                                    { macro3, drive, 0.3f },
                                    { macro4, resonance, 0.25f } }),
                            mono (25, true) }));

    // Body fades the second oscillator through osc2Level instead of using a sub, as this preset
    // has no sub part. Velocity and Bite share envelopeAmount with 0.3 and 0.35, or 0.65 together.
    list.push_back (make ("Rubber Bass", "Bass", { "Warm", "Mono", "Velocity", "Rhythmic" },
                          { "Bright", "Bite", "Body", "Resonance" },
                          { osc (0, basicShapes, 0.25f, 0.8f, 1, 0.2f, 0.5f, -1, 0, 0),
                            osc (1, basicShapes, 0.45f, 0.3f, 1, 0.2f, 0.5f, -1, 3, 0),
                            filter (600, 0.45f, 2.6f, 12, 0.5f), amp (2, 350, 0.6f, 120), env2 (1, 160, 0.15f, 100),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, envelopeAmount, 0.35f },
                                    { macro3, osc2Level, 0.4f },
                                    { macro4, resonance, 0.3f },
                                    { velocity, envelopeAmount, 0.3f } }),
                            mono (40, false), chorus (0.2f, 0.5f, 0.3f) }));

    // Three sources move osc1Position, which on the fmClassic table is what the FM depth label
    // refers to: envelope2 at 0.35, velocity at 0.2 and macro1 at 0.4. The envelope's third value
    // is 0.0, so its share fades after the attack and leaves the slap at the front of the note.
    list.push_back (make ("FM Slap", "Bass", { "FM", "Digital", "Velocity", "Short" },
                          { "FM depth", "Bright", "Body", "Tone" },
                          { osc (0, fmClassic, 0.55f, 0.8f, 1, 0.2f, 0.5f, -1, 0, 0),
                            osc (1, basicShapes, 0.0f, 0.4f, 1, 0.2f, 0.5f, -1, 0, 0),
                            filter (2400, 0.1f, 2.0f, 0, 0.5f), amp (1, 280, 0.25f, 90), env2 (1, 120, 0.0f, 80),
                            mods ({ { envelope2, osc1Position, 0.35f },
                                    { velocity, osc1Position, 0.2f },
                                    { macro1, osc1Position, 0.4f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, osc2Level, 0.4f },
                                    { macro4, resonance, 0.3f } }) }));

    // Two LFOs work apart: lfo1 steps through the vowels table on the first oscillator while the
    // slower lfo2 drifts the growl table on the second. Speed is routed to lfo1Rate only, so the
    // drift keeps its pace when the stepping gets faster.
    list.push_back (make (
        "Neuro Talker", "Bass", { "Mono", "Vocal", "Digital", "Dirty" }, { "Vowel", "Speed", "Grit", "Bright" },
        { osc (0, vowels, 0.3f, 0.85f, 3, 0.14f, 0.5f, -1, 0, 0), osc (1, growl, 0.5f, 0.4f, 2, 0.1f, 0.5f, -1, 0, 0),
          filter (1400, 0.4f, 1.0f, 14, 0.3f), amp (2, 600, 0.9f, 160), env2 (2, 250, 0.4f, 150),
          lfo (0, stepShape, 4.0f), lfo (1, triangleShape, 0.5f),
          mods ({ { lfo1, osc1Position, 0.4f },
                  { lfo2, osc2Position, 0.3f },
                  { macro1, osc1Position, 0.3f },
                  { macro2, lfo1Rate, 0.25f },
                  { macro3, drive, 0.3f },
                  { macro4, cutoff, 0.3f } }),
          mono (35, true) }));

    // Pedal is the sub level, starting at 0.35 with a macro depth of 0.4, so it reaches 0.75. The
    // amp and env2 parts open with 15 and 10, the largest leading values in this function, in
    // keeping with the Soft tag.
    list.push_back (make ("Pedal Bass", "Bass", { "Vintage", "Sub", "Dark", "Soft" },
                          { "Bright", "Pedal", "Detune", "Grit" },
                          { osc (0, basicShapes, 0.2f, 0.7f, 1, 0.2f, 0.5f, -1, 0, 0),
                            osc (1, basicShapes, 0.4f, 0.3f, 2, 0.08f, 0.3f, -1, 0, 0), sub (0.35f, false),
                            filter (520, 0.1f, 0.8f, 0, 0.4f), amp (15, 1200, 0.8f, 400), env2 (10, 700, 0.4f, 300),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, subLevel, 0.4f },
                                    { macro3, osc2Detune, 0.3f },
                                    { macro4, drive, 0.3f } }),
                            chorus (0.25f, 0.4f, 0.4f) }));

    // Both oscillators use the pulseWidth table, but lfo1 and macro2 move only the first. The
    // second keeps a constant width, so the movement is heard against a steady layer.
    list.push_back (
        make ("Pulse Pusher", "Bass", { "Vintage", "Short", "Velocity" }, { "Bright", "Pulse width", "Speed", "Bite" },
              { osc (0, pulseWidth, 0.35f, 0.95f, 1, 0.2f, 0.5f, -1, 0, 0),
                osc (1, pulseWidth, 0.6f, 0.35f, 1, 0.2f, 0.5f, 0, 0, 0), filter (1400, 0.3f, 2.2f, 14, 0.5f),
                amp (1, 400, 0.4f, 90), env2 (1, 150, 0.0f, 80), lfo (0, triangleShape, 0.6f),
                mods ({ { lfo1, osc1Position, 0.25f },
                        { macro1, cutoff, 0.3f },
                        { macro2, osc1Position, 0.4f },
                        { macro3, lfo1Rate, 0.3f },
                        { macro4, envelopeAmount, 0.3f },
                        { velocity, cutoff, 0.15f } }) }));

    // The two oscillators match except for their level and the last value, where the second has 7,
    // the semitones in a fifth. The Fifth macro therefore fades that whole layer in through
    // osc2Level and bends no pitch.
    list.push_back (make ("Dist Fifth", "Bass", { "Aggressive", "Dirty", "Mono" }, { "Bright", "Grit", "Fifth", "Sub" },
                          { osc (0, basicShapes, 0.45f, 0.75f, 2, 0.1f, 0.4f, -1, 0, 0),
                            osc (1, basicShapes, 0.45f, 0.5f, 2, 0.1f, 0.4f, -1, 0, 7), sub (0.3f, false),
                            filter (1200, 0.3f, 1.5f, 20, 0.4f), amp (2, 700, 0.85f, 160), env2 (1, 350, 0.35f, 150),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, drive, 0.3f },
                                    { macro3, osc2Level, 0.4f },
                                    { macro4, subLevel, 0.4f } }),
                            mono (20, true) }));

    // On the hardSync table, osc1Position acts as the sync control. Envelope2 sweeps it on each
    // note, while velocity and macro1 shift where the sweep sits. Giving the first oscillator
    // another table would leave these routes working but make the Sync label wrong.
    list.push_back (make ("Sync Bass", "Bass", { "Aggressive", "Digital", "Mono", "Velocity" },
                          { "Sync", "Bright", "Bite", "Grit" },
                          { osc (0, hardSync, 0.3f, 0.8f, 1, 0.2f, 0.5f, -1, 0, 0),
                            osc (1, basicShapes, 0.1f, 0.3f, 1, 0.2f, 0.5f, -1, 0, 0),
                            filter (1600, 0.25f, 1.5f, 8, 0.4f), amp (2, 500, 0.7f, 140), env2 (1, 300, 0.2f, 150),
                            mods ({ { envelope2, osc1Position, 0.4f },
                                    { macro1, osc1Position, 0.4f },
                                    { macro2, cutoff, 0.3f },
                                    { macro3, envelopeAmount, 0.3f },
                                    { macro4, drive, 0.3f },
                                    { velocity, osc1Position, 0.15f } }),
                            mono (30, true) }));

    // The knock comes from envelope2 on pitch. That envelope runs 1, 60, 0.0, 60, so the pitch
    // jumps and quickly falls back to the played note. Keep the third value at 0.0, or held notes
    // would stay sharp. Tone also acts on pitch, so it retunes the preset as it is turned up.
    list.push_back (make ("Donk", "Bass", { "Short", "FM", "Clean", "Digital" }, { "Bright", "Tone", "Body", "Bite" },
                          { osc (0, basicShapes, 0.1f, 1, 1, 0.2f, 0.5f, -1, 0, 0),
                            osc (1, fmClassic, 0.3f, 0.3f, 1, 0.2f, 0.5f, 0, 0, 0), filter (1800, 0.2f, 1.0f, 12, 0.5f),
                            amp (1, 320, 0.15f, 80), env2 (1, 60, 0.0f, 60),
                            mods ({ { envelope2, pitch, 0.15f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, pitch, 0.1f },
                                    { macro3, osc2Level, 0.3f },
                                    { macro4, envelopeAmount, 0.3f } }) }));

    // Detune goes to osc1Detune here, not osc2Detune as in Pedal Bass. The lfo1 to pitch depth is
    // just 0.002 at a slow 0.3 rate, so it reads as a gentle drift. Speed quickens that drift
    // without deepening it.
    list.push_back (
        make ("Tape Bass", "Bass", { "Vintage", "Detuned", "Dark" }, { "Bright", "Detune", "Body", "Speed" },
              { osc (0, basicShapes, 0.3f, 0.8f, 2, 0.06f, 0.3f, -1, 0, 0),
                osc (1, basicShapes, 0.15f, 0.35f, 1, 0.2f, 0.5f, -1, -4, 0), filter (650, 0.15f, 1.0f, 2, 0.4f),
                amp (6, 900, 0.7f, 260), env2 (3, 600, 0.3f, 250), lfo (0, sineShape, 0.3f),
                mods ({ { lfo1, pitch, 0.002f },
                        { macro1, cutoff, 0.3f },
                        { macro2, osc1Detune, 0.3f },
                        { macro3, osc2Level, 0.4f },
                        { macro4, lfo1Rate, 0.3f } }),
                chorus (0.2f, 0.3f, 0.3f) }));

    // The sub starts at 0.7 and macro2 adds 0.3, so full travel comes to 1.0 and a higher start
    // would call for a smaller depth. The low third values in amp and env2 let held notes die down
    // instead of sustaining.
    list.push_back (make ("Sub Stab", "Bass", { "Sub", "Short", "Dark", "Rhythmic" },
                          { "Bright", "Sub", "Bite", "Grit" },
                          { osc (0, basicShapes, 0.4f, 0.6f, 1, 0.2f, 0.5f, -1, 0, 0),
                            osc (1, basicShapes, 0.6f, 0.3f, 1, 0.2f, 0.5f, -1, 0, 0), sub (0.7f, true),
                            filter (700, 0.2f, 2.0f, 12, 0.4f), amp (1, 380, 0.2f, 120), env2 (1, 120, 0.0f, 90),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, subLevel, 0.3f },
                                    { macro3, envelopeAmount, 0.3f },
                                    { macro4, drive, 0.4f } }) }));

    // Lfo1 and macro1 share osc1Position with depths of 0.3 and 0.4. The macro picks the region of
    // the vowels table and the LFO keeps moving around it, so the voice never rests on one vowel.
    list.push_back (
        make ("Vowel Bass", "Bass", { "Vocal", "Mono", "Glide", "Warm" }, { "Vowel", "Bright", "Speed", "Grit" },
              { osc (0, vowels, 0.2f, 0.85f, 2, 0.1f, 0.4f, -1, 0, 0),
                osc (1, basicShapes, 0.4f, 0.25f, 1, 0.2f, 0.5f, -1, 0, 0), filter (1500, 0.3f, 0.8f, 6, 0.4f),
                amp (4, 700, 0.9f, 200), env2 (3, 500, 0.5f, 200), lfo (0, triangleShape, 0.8f),
                mods ({ { lfo1, osc1Position, 0.3f },
                        { macro1, osc1Position, 0.4f },
                        { macro2, cutoff, 0.3f },
                        { macro3, lfo1Rate, 0.3f },
                        { macro4, drive, 0.3f } }),
                mono (90, true), chorus (0.15f, 0.5f, 0.3f) }));
}
} // namespace nq::wave::presets
