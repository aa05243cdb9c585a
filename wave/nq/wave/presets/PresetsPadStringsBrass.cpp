/*
 * Appends twenty-three presets in the Pad, Strings and Brass categories to the caller's vector.
 * Most of the work is in the mods tables, where four labelled macros are tied to cutoff, levels,
 * detune or LFO rates, often sharing a target with an LFO, velocity or the mod wheel. A macro on
 * an LFO rate is heard only through the rows that use that LFO as a source, so the two kinds of
 * row have to be edited together. The strings sit between two runs of pads, so an entry's category
 * comes from the second argument of make and not from its place in the list.
 */
#include "nq/wave/presets/PresetGroups.h"

namespace nq::wave::presets
{
using namespace nq::wave::presets;

// The list is extended in place and never searched, so a name already present is not noticed and a
// repeated call duplicates every entry. Growth can move the elements, which makes earlier
// references into the vector stale. Some labels keep one meaning throughout and new entries should
// follow them: Bright is cutoff, Detune is osc1Detune, Bite is envelopeAmount, Grit is drive and
// Air is noiseLevel.
void addPadsStringsAndBrass (std::vector<FactoryPreset>& list)
{
    // The oscillators give their tables as the bare numbers 0 and 3, and the LFO its shape as 0,
    // where later entries use names, so a renumbering of tables or shapes has to be checked here
    // by hand. The LFO is lfo (1, ...), the second one, which is why the routes say lfo2 and
    // Motion targets lfo2Rate. Air is the only thing in the entry that touches noise, as no noise
    // part is listed.
    list.push_back (
        make ("Wide Pad", "Pad", { "Warm", "Wide", "Soft", "Evolving" }, { "Bright", "Motion", "Detune", "Air" },
              { osc (0, 0, 0.4f, 0.6f, 6, 0.26f, 1, 0, 0, 0), osc (1, 3, 0.3f, 0.4f, 4, 0.2f, 0.9f, 0, 0, 0),
                osc (2, 0, 0.15f, 0.3f, 2, 0.1f, 0.5f, 1, 0, 0), filter (950, 0.14f, 1.6f, 0, 0.5f),
                amp (700, 2000, 0.85f, 2200), env2 (1400, 2500, 0.6f, 2000), lfo (1, 0, 0.13f),
                mods ({ { lfo2, osc2Position, 0.4f },
                        { lfo2, cutoff, 0.04f },
                        { macro1, cutoff, 0.25f },
                        { macro2, lfo2Rate, 0.3f },
                        { macro3, osc1Detune, 0.3f },
                        { macro4, noiseLevel, 0.15f },
                        { modWheel, cutoff, 0.2f } }),
                chorus (0.5f, 0.6f, 0.5f), delay (0.28f, 480, 0.4f, true), reverb (0.35f, 0.7f, 0.4f) }));

    // Motion changes lfo1Rate only, so it alters the pace of the osc2Position movement and leaves
    // the cutoff movement from lfo2 as it is. Detune reaches just the first oscillator; the second
    // is set apart by the fixed 6 in its ninth value.
    list.push_back (make ("Analog Dream", "Pad", { "Detuned", "Warm", "Soft", "Wide" },
                          { "Detune", "Bright", "Motion", "Resonance" },
                          { osc (0, basicShapes, 0.4f, 0.6f, 4, 0.2f, 0.9f, 0, 0, 0),
                            osc (1, pulseWidth, 0.4f, 0.45f, 3, 0.15f, 0.8f, 0, 6, 0),
                            osc (2, basicShapes, 0.2f, 0.2f, 1, 0.2f, 0.5f, 1, 0, 0),
                            filter (1300, 0.2f, 1.2f, 0, 0.5f), amp (500, 1800, 0.8f, 1600),
                            env2 (900, 2000, 0.5f, 1500), lfo (0, triangleShape, 0.4f), lfo (1, sineShape, 0.09f),
                            mods ({ { lfo1, osc2Position, 0.25f },
                                    { lfo2, cutoff, 0.05f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, osc1Detune, 0.3f },
                                    { macro3, lfo1Rate, 0.3f },
                                    { macro4, resonance, 0.3f } }),
                            chorus (0.45f, 0.5f, 0.5f), delay (0.2f, 500, 0.35f, true), reverb (0.35f, 0.7f, 0.5f) }));

    // Vowel and lfo1 share osc1Position, at 0.3 and 0.2, so the macro shifts the region in which
    // the LFO moves. Motion changes the rate of that same LFO. The fmGlass layer is moved by lfo2,
    // whose rate no macro reaches, and Shimmer raises its level with the deepest route in the
    // entry, 0.4.
    list.push_back (make (
        "Choir of Glass", "Pad", { "Glassy", "Vocal", "Evolving", "Space" }, { "Vowel", "Shimmer", "Bright", "Motion" },
        { osc (0, vowels, 0.6f, 0.6f, 4, 0.15f, 0.9f, 0, 0, 0), osc (1, fmGlass, 0.3f, 0.35f, 2, 0.1f, 0.8f, 1, 0, 0),
          osc (2, basicShapes, 0.0f, 0.2f, 1, 0.2f, 0.5f, 2, 0, 0), filter (2600, 0.2f, 0.8f, 0, 0.5f),
          amp (900, 2500, 0.8f, 2500), env2 (1200, 3000, 0.5f, 2000), lfo (0, sineShape, 0.2f),
          lfo (1, triangleShape, 0.07f),
          mods ({ { lfo1, osc1Position, 0.2f },
                  { lfo2, osc2Position, 0.3f },
                  { macro1, osc1Position, 0.3f },
                  { macro2, osc2Level, 0.4f },
                  { macro3, cutoff, 0.3f },
                  { macro4, lfo1Rate, 0.3f } }),
          chorus (0.35f, 0.4f, 0.5f), delay (0.25f, 600, 0.45f, true), reverb (0.5f, 0.85f, 0.3f) }));

    // lfo1 moves osc1Position at 0.5, the deepest route here, and Motion changes the pace of that
    // movement alone, since cutoff follows lfo2 with its own rate. Sub works from the 0.3 set by
    // the sub part, and its depth of 0.4 is larger than that starting value.
    list.push_back (make ("Dark Matter", "Pad", { "Dark", "Evolving", "Cinematic", "Long" },
                          { "Motion", "Bright", "Sub", "Grit" },
                          { osc (0, spectralDrift, 0.2f, 0.6f, 3, 0.15f, 0.8f, -1, 0, 0),
                            osc (1, growl, 0.2f, 0.35f, 2, 0.2f, 0.7f, -1, 0, 0), sub (0.3f, false),
                            filter (500, 0.3f, 1.0f, 4, 0.3f), amp (1500, 3000, 0.9f, 3000),
                            env2 (2500, 4000, 0.5f, 3000), lfo (0, sineShape, 0.05f), lfo (1, stepShape, 0.3f),
                            mods ({ { lfo1, osc1Position, 0.5f },
                                    { lfo2, cutoff, 0.04f },
                                    { macro2, cutoff, 0.3f },
                                    { macro1, lfo1Rate, 0.3f },
                                    { macro3, subLevel, 0.4f },
                                    { macro4, drive, 0.3f } }),
                            delay (0.2f, 700, 0.5f, true), reverb (0.45f, 0.85f, 0.6f) }));

    // lfo1 moves cutoff at 0.15 and Speed controls how fast, while Bright shifts the same cutoff
    // at twice that depth. Only the first LFO is listed, so a route from lfo2 would need its own
    // lfo (1, ...) part.
    list.push_back (make (
        "Slow Sweep", "Pad", { "Evolving", "Warm", "Long", "Vintage" }, { "Speed", "Bright", "Resonance", "Detune" },
        { osc (0, basicShapes, 0.4f, 0.65f, 4, 0.2f, 0.9f, 0, 0, 0),
          osc (1, basicShapes, 0.6f, 0.35f, 2, 0.15f, 0.7f, -1, 0, 0), filter (700, 0.45f, 0.8f, 0, 0.5f),
          amp (800, 2000, 0.85f, 2000), env2 (3000, 3000, 0.7f, 2500), lfo (0, triangleShape, 0.06f),
          mods ({ { lfo1, cutoff, 0.15f },
                  { macro2, cutoff, 0.3f },
                  { macro1, lfo1Rate, 0.3f },
                  { macro3, resonance, 0.3f },
                  { macro4, osc1Detune, 0.3f } }),
          chorus (0.35f, 0.4f, 0.5f), reverb (0.35f, 0.7f, 0.5f) }));

    // The eighth osc values climb 0, 1, 2, and Shimmer raises the level of the last and highest of
    // them. The single LFO is the second one, so the movement row and Motion both have to say
    // lfo2; changing one to lfo1 would separate the macro from the movement it controls.
    list.push_back (
        make ("Halo", "Pad", { "Glassy", "Soft", "Space", "Wide" }, { "Shimmer", "Bright", "Air", "Motion" },
              { osc (0, fmGlass, 0.2f, 0.55f, 3, 0.12f, 1.0f, 0, 0, 0),
                osc (1, basicShapes, 0.2f, 0.35f, 4, 0.15f, 1.0f, 1, 0, 0),
                osc (2, basicShapes, 0.0f, 0.2f, 1, 0.2f, 0.5f, 2, 0, 0), filter (4500, 0.1f, 0.5f, 0, 0.5f),
                amp (1200, 2500, 0.85f, 3000), env2 (1500, 2500, 0.6f, 2500), lfo (1, sineShape, 0.11f),
                mods ({ { lfo2, osc1Position, 0.2f },
                        { macro2, cutoff, 0.3f },
                        { macro1, osc3Level, 0.4f },
                        { macro3, noiseLevel, 0.2f },
                        { macro4, lfo2Rate, 0.3f } }),
                chorus (0.4f, 0.3f, 0.6f), delay (0.3f, 650, 0.5f, true), reverb (0.55f, 0.9f, 0.3f) }));

    // No LFO or second envelope is listed, so the four macros are the only sources routed. Octave
    // and Body are level controls for different layers: Octave raises the third oscillator, with
    // -1 as its eighth value, and Body the second, with 1.
    list.push_back (make ("Velvet Strings", "Strings", { "Warm", "Vintage", "Wide" },
                          { "Bright", "Detune", "Octave", "Body" },
                          { osc (0, basicShapes, 0.4f, 0.6f, 5, 0.18f, 0.9f, 0, 0, 0),
                            osc (1, basicShapes, 0.45f, 0.4f, 4, 0.15f, 0.9f, 1, 0, 0),
                            osc (2, basicShapes, 0.4f, 0.2f, 2, 0.1f, 0.8f, -1, 0, 0),
                            filter (2200, 0.1f, 0.8f, 0, 0.6f), amp (350, 1500, 0.85f, 900),
                            mods ({ { macro1, cutoff, 0.3f },
                                    { macro2, osc1Detune, 0.3f },
                                    { macro3, osc3Level, 0.3f },
                                    { macro4, osc2Level, 0.3f } }),
                            chorus (0.5f, 0.5f, 0.6f), reverb (0.35f, 0.7f, 0.5f) }));

    // Vibrato changes the rate of lfo1 and not its depth, which stays at the 0.0015 of the pitch
    // row. Pitch depths are tiny beside the others: 0.3 / 0.0015 = 200, so a macro depth copied
    // into that row would be two hundred times as deep. The mod wheel and Bright share cutoff, so
    // the wheel works from wherever Bright has been left.
    list.push_back (
        make ("Cinema Strings", "Strings", { "Cinematic", "Huge", "Wide", "Mod wheel" },
              { "Bright", "Detune", "Octave", "Vibrato" },
              { osc (0, basicShapes, 0.4f, 0.6f, 6, 0.2f, 1.0f, 0, 0, 0),
                osc (1, basicShapes, 0.4f, 0.4f, 5, 0.18f, 1.0f, -1, 0, 0),
                osc (2, pulseWidth, 0.4f, 0.25f, 3, 0.15f, 0.9f, 1, 0, 0), filter (1800, 0.1f, 1.2f, 0, 0.6f),
                amp (500, 2000, 0.85f, 1500), env2 (600, 2000, 0.5f, 1500), lfo (0, sineShape, 4.8f),
                mods ({ { modWheel, cutoff, 0.25f },
                        { lfo1, pitch, 0.0015f },
                        { macro1, cutoff, 0.3f },
                        { macro2, osc1Detune, 0.3f },
                        { macro3, osc3Level, 0.4f },
                        { macro4, lfo1Rate, 0.3f } }),
                chorus (0.4f, 0.4f, 0.5f), delay (0.15f, 500, 0.3f, true), reverb (0.45f, 0.85f, 0.4f) }));

    // The tremolo comes from lfo1 on cutoff at 0.12. No level is modulated, so the pulsing is a
    // change of tone and would vanish with that one row. Bright moves the same cutoff and so
    // shifts the point around which it pulses.
    list.push_back (
        make ("Tremolo Strings", "Strings", { "Rhythmic", "Cinematic", "Warm", "Vintage" },
              { "Tremolo", "Bright", "Detune", "" },
              { osc (0, basicShapes, 0.4f, 0.65f, 4, 0.18f, 0.9f, 0, 0, 0),
                osc (1, basicShapes, 0.45f, 0.35f, 3, 0.15f, 0.8f, -1, 0, 0), filter (2000, 0.15f, 0.6f, 0, 0.6f),
                amp (120, 1200, 0.85f, 700), lfo (0, triangleShape, 7.0f),
                mods ({ { lfo1, cutoff, 0.12f },
                        { macro1, lfo1Rate, 0.3f },
                        { macro2, cutoff, 0.3f },
                        { macro3, osc1Detune, 0.3f } }),
                chorus (0.35f, 0.5f, 0.5f), reverb (0.35f, 0.75f, 0.5f) }));

    // amp has 0.0 as its third value, where the other strings entries have 0.85; copying their amp
    // here would lose the plucked shape. Velocity goes to cutoff itself, while Bite goes to
    // envelopeAmount, so playing harder and turning Bite up change the sound by separate routes.
    // Tone is the resonance row.
    list.push_back (make ("Pizzicato", "Strings", { "Short", "Clean", "Velocity", "Warm" },
                          { "Bright", "Bite", "Body", "Tone" },
                          { osc (0, basicShapes, 0.35f, 0.9f, 2, 0.1f, 0.6f, 0, 0, 0),
                            osc (1, basicShapes, 0.2f, 0.3f, 1, 0.2f, 0.5f, 1, 0, 0),
                            filter (1600, 0.2f, 2.4f, 10, 0.7f), amp (1, 380, 0.0f, 200), env2 (1, 140, 0.0f, 120),
                            mods ({ { velocity, cutoff, 0.2f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, envelopeAmount, 0.3f },
                                    { macro3, osc2Level, 0.3f },
                                    { macro4, resonance, 0.3f } }),
                            reverb (0.3f, 0.6f, 0.5f) }));

    // The two vowels oscillators are kept apart by their third values, 0.35 and 0.55, and by 0 and
    // 5 as the ninth. lfo2 and Vowel move only the first, so the distance between the two changes
    // as they act. Vibrato alters how fast lfo1 runs, with the pitch depth fixed at 0.002.
    list.push_back (make (
        "Vox Humana", "Pad", { "Vocal", "Vintage", "Warm", "Soft" }, { "Vowel", "Bright", "Vibrato", "Detune" },
        { osc (0, vowels, 0.35f, 0.65f, 3, 0.12f, 0.8f, 0, 0, 0), osc (1, vowels, 0.55f, 0.4f, 2, 0.1f, 0.7f, 0, 5, 0),
          osc (2, basicShapes, 0.0f, 0.2f, 1, 0.2f, 0.5f, -1, 0, 0), filter (2000, 0.15f, 0.6f, 0, 0.5f),
          amp (400, 1500, 0.85f, 1200), env2 (500, 1500, 0.6f, 1200), lfo (0, sineShape, 5.2f),
          lfo (1, sineShape, 0.15f),
          mods ({ { lfo1, pitch, 0.002f },
                  { lfo2, osc1Position, 0.15f },
                  { macro1, osc1Position, 0.3f },
                  { macro2, cutoff, 0.3f },
                  { macro3, lfo1Rate, 0.3f },
                  { macro4, osc1Detune, 0.3f } }),
          chorus (0.45f, 0.5f, 0.5f), reverb (0.4f, 0.75f, 0.5f) }));

    // Three controls meet on the fmGlass oscillator: lfo2 moves its position at 0.4, Motion sets
    // the rate of that LFO, and Shimmer raises the level, which makes the movement easier to hear.
    // The metallic layer has no route, so it stays steady underneath.
    list.push_back (
        make ("Frozen Lake", "Pad", { "Glassy", "Long", "Wide", "Cinematic" }, { "Shimmer", "Bright", "Motion", "Air" },
              { osc (0, metallic, 0.2f, 0.45f, 2, 0.08f, 0.8f, 0, 0, 0),
                osc (1, fmGlass, 0.5f, 0.35f, 3, 0.1f, 1.0f, 1, 0, 0),
                osc (2, basicShapes, 0.1f, 0.3f, 2, 0.1f, 0.8f, 0, 0, 0), filter (3800, 0.2f, 0.5f, 0, 0.5f),
                amp (1500, 3000, 0.8f, 4000), env2 (2000, 3000, 0.6f, 3500), lfo (1, triangleShape, 0.05f),
                mods ({ { lfo2, osc2Position, 0.4f },
                        { macro2, cutoff, 0.3f },
                        { macro1, osc2Level, 0.3f },
                        { macro3, lfo2Rate, 0.3f },
                        { macro4, noiseLevel, 0.2f } }),
                delay (0.3f, 750, 0.55f, true), reverb (0.6f, 0.95f, 0.2f) }));

    // The fifth osc values, 7, 6 and 4, add up to 17, the largest total in the function, so a
    // change in how that value is handled will show most here. Detune acts on the first oscillator
    // only; the other two keep their own spread. Motion is heard through the lfo2 row on cutoff,
    // which is just 0.06 deep.
    list.push_back (make (
        "Saw Cathedral", "Pad", { "Huge", "Cinematic", "Wide", "Long" }, { "Detune", "Bright", "Octave", "Motion" },
        { osc (0, basicShapes, 0.4f, 0.55f, 7, 0.25f, 1.0f, 0, 0, 0),
          osc (1, basicShapes, 0.4f, 0.4f, 6, 0.22f, 1.0f, -1, 0, 0),
          osc (2, basicShapes, 0.4f, 0.25f, 4, 0.2f, 1.0f, 1, 0, 0), filter (2500, 0.1f, 0.8f, 0, 0.5f),
          amp (800, 3000, 0.85f, 3500), env2 (1200, 3000, 0.6f, 3000), lfo (1, sineShape, 0.08f),
          mods ({ { lfo2, cutoff, 0.06f },
                  { macro2, cutoff, 0.3f },
                  { macro1, osc1Detune, 0.3f },
                  { macro3, osc3Level, 0.4f },
                  { macro4, lfo2Rate, 0.3f } }),
          chorus (0.3f, 0.3f, 0.5f), delay (0.2f, 600, 0.45f, true), reverb (0.6f, 0.95f, 0.4f) }));

    // Pulse width is a row on osc1Position, the place in the pulseWidth table, and lfo1 moves the
    // same target at an equal 0.3. Speed sets the rate of that LFO. The second oscillator reads
    // the same table, but nothing is routed to its position, so it stays put as a reference for
    // the moving one.
    list.push_back (
        make ("Soft Pulse", "Pad", { "Soft", "Warm", "Vintage" }, { "Pulse width", "Bright", "Speed", "" },
              { osc (0, pulseWidth, 0.45f, 0.8f, 3, 0.12f, 0.8f, 0, 0, 0),
                osc (1, pulseWidth, 0.6f, 0.35f, 2, 0.1f, 0.7f, -1, 0, 0), filter (1800, 0.15f, 0.8f, 10, 0.5f),
                amp (300, 1500, 0.8f, 1200), env2 (400, 1500, 0.5f, 1000), lfo (0, sineShape, 0.7f),
                mods ({ { lfo1, osc1Position, 0.3f },
                        { macro1, osc1Position, 0.3f },
                        { macro2, cutoff, 0.3f },
                        { macro3, lfo1Rate, 0.3f } }),
                chorus (0.4f, 0.5f, 0.5f), delay (0.2f, 375, 0.4f, true), reverb (0.3f, 0.65f, 0.5f) }));

    // envelope2 moves osc1Position at 0.5, so the path through the resonantSweep table is driven
    // by the note and not by an LFO. env2 has 4000 as its first value, twice the 2000 of amp, and
    // altering either changes how that sweep lines up with the level. Speed belongs to lfo1 on the
    // second oscillator and leaves the sweep alone.
    list.push_back (make (
        "Sunrise", "Pad", { "Evolving", "Bright", "Wide", "Cinematic" }, { "Speed", "Bright", "Shimmer", "Detune" },
        { osc (0, resonantSweep, 0.1f, 0.6f, 4, 0.15f, 0.9f, 0, 0, 0),
          osc (1, basicShapes, 0.4f, 0.4f, 3, 0.12f, 0.9f, 1, 0, 0),
          osc (2, basicShapes, 0.2f, 0.25f, 2, 0.1f, 0.7f, 0, 0, 7), filter (900, 0.2f, 2.0f, 0, 0.5f),
          amp (2000, 3000, 0.9f, 3000), env2 (4000, 3000, 0.8f, 3000), lfo (0, sineShape, 0.1f),
          mods ({ { envelope2, osc1Position, 0.5f },
                  { lfo1, osc2Position, 0.2f },
                  { macro2, cutoff, 0.3f },
                  { macro1, lfo1Rate, 0.3f },
                  { macro3, osc3Level, 0.4f },
                  { macro4, osc1Detune, 0.3f } }),
          chorus (0.3f, 0.4f, 0.5f), delay (0.2f, 550, 0.4f, true), reverb (0.45f, 0.8f, 0.4f) }));

    // Both oscillators read vowels and share -1 as their eighth value; the 7 in the last place of
    // the second is what keeps them from doubling each other. Vowel and lfo2 move only the first,
    // and Motion sets the rate of lfo2, the one LFO listed. Sub works from the 0.3 given by the
    // sub part.
    list.push_back (make (
        "Drone Monk", "Pad", { "Dark", "Vocal", "Long", "Evolving" }, { "Vowel", "Bright", "Sub", "Motion" },
        { osc (0, vowels, 0.1f, 0.6f, 2, 0.08f, 0.6f, -1, 0, 0), osc (1, vowels, 0.3f, 0.4f, 2, 0.06f, 0.6f, -1, 0, 7),
          sub (0.3f, false), filter (800, 0.2f, 0.5f, 2, 0.3f), amp (1800, 3000, 0.9f, 3500),
          env2 (2000, 3000, 0.7f, 3000), lfo (1, sineShape, 0.04f),
          mods ({ { lfo2, osc1Position, 0.4f },
                  { macro1, osc1Position, 0.3f },
                  { macro2, cutoff, 0.3f },
                  { macro3, subLevel, 0.4f },
                  { macro4, lfo2Rate, 0.3f } }),
          delay (0.15f, 800, 0.5f, true), reverb (0.5f, 0.9f, 0.6f) }));

    // The macros are the only sources routed, with no LFO or second envelope listed. The chorus
    // values, 0.7, 0.8 and 0.8, are each the highest in the function, so the effect carries more
    // of this sound than of the others. Shimmer raises the layer whose eighth value is -1, unlike
    // Halo, where that label raises the one at 2.
    list.push_back (make ("Chorus Clouds", "Pad", { "Wide", "Soft", "Detuned", "Warm" },
                          { "Detune", "Bright", "Shimmer", "Air" },
                          { osc (0, basicShapes, 0.3f, 0.6f, 5, 0.22f, 1.0f, 0, 0, 0),
                            osc (1, basicShapes, 0.2f, 0.4f, 4, 0.18f, 1.0f, 1, 0, 0),
                            osc (2, basicShapes, 0.2f, 0.25f, 3, 0.15f, 1.0f, -1, 0, 0),
                            filter (1600, 0.1f, 0.6f, 0, 0.5f), amp (600, 2000, 0.85f, 2000),
                            mods ({ { macro2, cutoff, 0.3f },
                                    { macro1, osc1Detune, 0.3f },
                                    { macro3, osc3Level, 0.3f },
                                    { macro4, noiseLevel, 0.2f } }),
                            chorus (0.7f, 0.8f, 0.8f), reverb (0.4f, 0.75f, 0.4f) }));

    // The last two labels are empty, matching a table with no macro3 or macro4 rows. This is the
    // only entry in the function with a noise part; it starts at 0.3, and Air works on the same
    // level at a depth of 0.3. The comma after the last row is legal in a brace list and adds no
    // empty route.
    list.push_back (
        make ("Whisper Pad", "Pad", { "Soft", "Noisy", "Mod wheel", "Wide" }, { "Air", "Bright", "", "" },
              { osc (0, basicShapes, 0.2f, 0.4f, 3, 0.1f, 0.9f, 0, 0, 0),
                osc (1, vowels, 0.8f, 0.25f, 2, 0.1f, 0.8f, 1, 0, 0), noise (0.3f), filter (1400, 0.35f, 0.8f, 0, 0.6f),
                amp (1200, 2500, 0.85f, 2500), env2 (1500, 2500, 0.6f, 2000),
                mods ({
                    { macro1, noiseLevel, 0.3f },
                    { macro2, cutoff, 0.3f },
                    { modWheel, cutoff, 0.2f },
                }),
                chorus (0.3f, 0.3f, 0.5f), delay (0.25f, 700, 0.5f, true), reverb (0.55f, 0.9f, 0.3f) }));

    // Velocity and Bite both go to envelopeAmount, at 0.2 and 0.3, so they change how strongly the
    // envelope acts, while Bright moves cutoff directly. Octave raises the third oscillator, the
    // pulseWidth layer with -1 as its eighth value.
    list.push_back (make ("Brass Section", "Brass", { "Warm", "Velocity", "Huge" },
                          { "Bright", "Bite", "Detune", "Octave" },
                          { osc (0, basicShapes, 0.4f, 0.7f, 4, 0.12f, 0.8f, 0, 0, 0),
                            osc (1, basicShapes, 0.4f, 0.4f, 3, 0.1f, 0.7f, 0, 0, 0),
                            osc (2, pulseWidth, 0.4f, 0.2f, 2, 0.1f, 0.7f, -1, 0, 0), filter (900, 0.1f, 2.0f, 2, 0.6f),
                            amp (40, 800, 0.85f, 300), env2 (60, 600, 0.5f, 300),
                            mods ({ { velocity, envelopeAmount, 0.2f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, envelopeAmount, 0.3f },
                                    { macro3, osc1Detune, 0.3f },
                                    { macro4, osc3Level, 0.3f } }),
                            chorus (0.25f, 0.4f, 0.4f), reverb (0.25f, 0.6f, 0.5f) }));

    // The two oscillators match except for their fourth values, 0.7 and 0.55, and the 9 in the
    // ninth place of the second. That 9 is what separates them, so setting it to 0 would leave one
    // layer nearly doubled. Velocity is a little deeper than in Brass Section, 0.25 against 0.2.
    list.push_back (make ("Synth Brass 84", "Brass", { "Vintage", "Bright", "Detuned", "Velocity" },
                          { "Bright", "Bite", "Detune", "Resonance" },
                          { osc (0, basicShapes, 0.4f, 0.7f, 2, 0.15f, 0.8f, 0, 0, 0),
                            osc (1, basicShapes, 0.4f, 0.55f, 2, 0.15f, 0.8f, 0, 9, 0),
                            filter (700, 0.25f, 2.6f, 4, 0.5f), amp (10, 600, 0.8f, 250), env2 (30, 450, 0.35f, 250),
                            mods ({ { velocity, envelopeAmount, 0.25f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, envelopeAmount, 0.3f },
                                    { macro3, osc1Detune, 0.3f },
                                    { macro4, resonance, 0.3f } }),
                            chorus (0.35f, 0.6f, 0.5f), delay (0.15f, 375, 0.3f, true), reverb (0.2f, 0.55f, 0.5f) }));

    // The mono part backs the Mono and Glide tags, so removing it means changing the tags too. It
    // is given 70 and true, where Tuba Growl has 40 and false. Body raises the second oscillator,
    // which differs from the first in its third value and by 4 in the ninth.
    list.push_back (
        make ("French Horn", "Brass", { "Glide", "Warm", "Cinematic", "Mono" }, { "Bright", "Bite", "Body", "" },
              { osc (0, basicShapes, 0.3f, 0.75f, 1, 0.2f, 0.5f, 0, 0, 0),
                osc (1, basicShapes, 0.5f, 0.25f, 1, 0.2f, 0.5f, 0, 4, 0), filter (600, 0.05f, 1.6f, 0, 0.6f),
                amp (80, 900, 0.85f, 400), env2 (120, 800, 0.5f, 400),
                mods ({ { macro1, cutoff, 0.3f }, { macro2, envelopeAmount, 0.3f }, { macro3, osc2Level, 0.3f } }),
                mono (70, true), reverb (0.35f, 0.75f, 0.6f) }));

    // The third amp value is 0.2, where the other brass entries have 0.8 or 0.85; raising it to
    // match them would turn the stab into a held sound. Velocity goes to cutoff here and not to
    // envelopeAmount, and its 0.15 is half the depth of Bright on the same target.
    list.push_back (make ("Fanfare Stab", "Brass", { "Bright", "Velocity", "Huge", "Cinematic" },
                          { "Bright", "Bite", "Octave", "Grit" },
                          { osc (0, basicShapes, 0.45f, 0.7f, 4, 0.15f, 0.9f, 0, 0, 0),
                            osc (1, basicShapes, 0.45f, 0.45f, 3, 0.12f, 0.9f, 1, 0, 0),
                            osc (2, basicShapes, 0.6f, 0.3f, 2, 0.1f, 0.7f, -1, 0, 0),
                            filter (1200, 0.15f, 2.4f, 4, 0.5f), amp (5, 400, 0.2f, 250), env2 (10, 300, 0.1f, 200),
                            mods ({ { velocity, cutoff, 0.15f },
                                    { macro1, cutoff, 0.3f },
                                    { macro2, envelopeAmount, 0.3f },
                                    { macro3, osc3Level, 0.4f },
                                    { macro4, drive, 0.3f } }),
                            delay (0.15f, 300, 0.3f, true), reverb (0.35f, 0.7f, 0.4f) }));

    // Growl moves the position of the second oscillator, the one on the growl table, and leaves
    // the basicShapes layer untouched. Bite is macro4 here but macro2 in the other brass entries,
    // and Bright is macro2 where they have macro1, so rows pasted in from them must be renumbered
    // to fit the labels.
    list.push_back (make ("Tuba Growl", "Brass", { "Dark", "Dirty", "Mono", "Huge" },
                          { "Growl", "Bright", "Grit", "Bite" },
                          { osc (0, basicShapes, 0.4f, 0.8f, 1, 0.2f, 0.5f, -1, 0, 0),
                            osc (1, growl, 0.4f, 0.3f, 1, 0.2f, 0.5f, -1, 0, 0), filter (400, 0.15f, 1.8f, 10, 0.5f),
                            amp (50, 800, 0.85f, 300), env2 (70, 600, 0.4f, 300),
                            mods ({ { macro2, cutoff, 0.3f },
                                    { macro1, osc2Position, 0.4f },
                                    { macro3, drive, 0.3f },
                                    { macro4, envelopeAmount, 0.3f } }),
                            mono (40, false), reverb (0.2f, 0.5f, 0.6f) }));
}
} // namespace nq::wave::presets
