/*
 * Pins the factory preset table from raw numbers to sound. Some tests read the table itself and
 * compare single values, counts, names and order; others send it through a WaveProcessor to check
 * parameter ranges, the registered state texts and what loading changes. The last one plays every
 * preset and judges loudness and likeness. preset(), valueOf() and sets() are the shared readers,
 * and a setting that a preset leaves out shows up as NaN. Expected counts depend on each other, so
 * changing one preset can call for edits in several tests.
 */
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/presets/FactoryPreset.h"
#include "tool/PresetPhrase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace
{
using nq::wave::WaveProcessor;
using nq::wave::presets::factoryPresets;

// Returns a reference into the list of factoryPresets(), which has to outlive the call. An unknown
// name throws, so a typing error in a test ends it with a message instead of comparing with some
// other preset.
const nq::wave::presets::FactoryPreset& preset (const std::string& name)
{
    for (const auto& p : factoryPresets())
        if (p.name == name)
            return p;
    throw std::runtime_error ("no preset " + name);
}

// A missing setting yields NaN rather than 0, as 0 is a real value for settings such as
// osc1.level. NaN equals nothing, so EXPECT_EQ on a setting the preset leaves out fails on its
// own.
float valueOf (const nq::wave::presets::FactoryPreset& p, const std::string& id)
{
    for (const auto& [key, value] : p.values)
        if (key == id)
            return value;
    return std::nanf ("");
}

TEST (FactoryPresets, GivenSoundsHoldTheirValues)
{
    struct Case
    {
        const char* preset;
        const char* id;
        float value;
    };
    const Case cases[] { { "Init Mono Lead", "osc1.table", 1 },     { "Init Mono Lead", "vcf1.cutoff", 3600 },
                         { "Init Mono Lead", "voice.mode", 2 },     { "Init Mono Lead", "mod4.amount", 0.004f },
                         { "Init Mono Lead", "lfo1.rate", 5.2f },   { "Init Mono Lead", "master.volume", -5 },
                         { "Acid Line", "osc1.octave", -1 },        { "Acid Line", "vcf1.resonance", 0.82f },
                         { "Acid Line", "mod6.target", 23 },        { "Acid Line", "delay.time", 250 },
                         { "Wide Pad", "osc3.octave", 1 },          { "Wide Pad", "lfo2.rate", 0.13f },
                         { "Wide Pad", "mod7.source", 5 },          { "Wide Pad", "reverb.size", 0.7f },
                         { "Sub Drop", "voice.pitch", -12 },        { "Sub Drop", "voice.mode", 1 },
                         { "Sub Drop", "mod1.amount", 1 },          { "Filter Sings", "osc1.level", 0 },
                         { "Filter Sings", "vcf1.cutoff", 261.6f }, { "Filter Sings", "mod6.source", 7 },
                         { "Band Scream", "vcf1.type", 3 },         { "Band Scream", "power.transistor", 2 },
                         { "Band Scream", "dizo.amount", 0.45f },   { "Band Scream", "master.volume", -21.7f } };
    for (const auto& c : cases)
        EXPECT_EQ (valueOf (preset (c.preset), c.id), c.value) << c.preset << " " << c.id;
    EXPECT_TRUE (std::isnan (valueOf (preset ("Band Scream"), "power.tube")));
    EXPECT_EQ (preset ("Init").values.size(), 1u);

    // Every group of a given preset is there, none added: the number of settings, each group counted in full.
    const std::pair<const char*, std::size_t> sizes[] { { "Init Mono Lead", 35 }, { "Acid Line", 47 },
                                                        { "Wide Pad", 74 },       { "Band Scream", 66 },
                                                        { "Sub Drop", 56 },       { "Filter Sings", 49 } };
    for (const auto& [name, size] : sizes)
        EXPECT_EQ (preset (name).values.size(), size) << name;
    // Settings keep the order in which they are listed; an insertion before one of these positions
    // shifts it.
    EXPECT_EQ (preset ("Wide Pad").values[26].first, "osc3.semi");
    EXPECT_EQ (preset ("Band Scream").values[23].first, "vcf1.type");
    EXPECT_EQ (preset ("Sub Drop").values[49].first, "voice.pitch");
}

TEST (FactoryPresets, EverySettingIsKnownInRangeAndSetOnceEndingWithTheVolume)
{
    // The processor is built for its parameters: ids and ranges come from the real parameter tree
    // and not from a copy in the test.
    WaveProcessor p;
    for (const auto& fp : factoryPresets())
    {
        std::set<std::string> seen;
        // back() on an empty vector is undefined, so this check must stop the test first.
        ASSERT_FALSE (fp.values.empty());
        EXPECT_EQ (fp.values.back().first, "master.volume") << fp.name;
        for (const auto& [id, value] : fp.values)
        {
            EXPECT_TRUE (seen.insert (id).second) << fp.name << " sets " << id << " twice";
            auto* param = p.getParameterState().getParameter (id);
            // A null parameter has no range to read, so an unknown id ends the test here.
            ASSERT_NE (param, nullptr) << fp.name << " " << id;
            const auto range = param->getNormalisableRange();
            EXPECT_GE (value, range.start) << fp.name << " " << id;
            EXPECT_LE (value, range.end) << fp.name << " " << id;
        }
        // The voice count is no part of a factory sound; a later test checks that loading a preset
        // leaves it alone.
        EXPECT_EQ (seen.count ("master.voices"), 0u);
    }
}

TEST (FactoryPresets, RegisteredStatesCarryCategoryTagsAndMacros)
{
    WaveProcessor p;
    const auto& list = p.getPresetManager().getPresets();
    // The manager lists user presets as well, so the list can be longer than the factory table.
    ASSERT_GE (list.size(), factoryPresets().size());
    // Finds a registered preset by name and parses its XML text; a missing name gives an invalid
    // tree, which isValid() reports.
    const auto xmlOf = [&list] (const juce::String& name)
    {
        for (const auto& info : list)
            if (info.name == name)
                return juce::ValueTree::fromXml (info.xml);
        return juce::ValueTree();
    };
    const auto init = xmlOf ("Init");
    ASSERT_TRUE (init.isValid());
    EXPECT_EQ (init.getProperty ("presetCategory").toString(), "Basic");
    EXPECT_EQ (init.getProperty ("presetTags").toString(), "Clean");
    // Four blank captions still take three commas, because position ties a caption to its macro.
    EXPECT_EQ (init.getProperty ("presetMacros").toString(), ",,,");
    EXPECT_EQ (static_cast<double> (init.getChildWithProperty ("id", "master.volume").getProperty ("value")), -7.5);
    // Init sets a single value, yet its state has 124 children, so a registered state holds more
    // than the settings given in the table.
    EXPECT_EQ (init.getNumChildren(), 124);
    const auto filterSings = xmlOf ("Filter Sings");
    EXPECT_EQ (filterSings.getProperty ("presetMacros").toString(), "Air,Motion,Tone,");
    EXPECT_EQ (filterSings.getProperty ("presetTags").toString(), "Clean,Soft,Evolving,Space");

    WaveProcessor second; // a second instance registers the same texts in the same order
    const auto& again = second.getPresetManager().getPresets();
    ASSERT_EQ (again.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ (again[i].xml, list[i].xml);
}

TEST (FactoryPresets, LoadingKeepsTheVoiceCountButRestoringAStateSetsIt)
{
    WaveProcessor p;
    auto* voices = p.getParameterState().getParameter ("master.voices");
    // Hosts pass values between 0 and 1, so a count has to go through convertTo0to1() first.
    voices->setValueNotifyingHost (voices->convertTo0to1 (3));
    juce::MemoryBlock saved;
    // The state is saved at 3 voices and the count then moved to 5, so the two paths can be told
    // apart: a preset load must leave 5, a restored state must bring back 3.
    p.getStateInformation (saved);
    voices->setValueNotifyingHost (voices->convertTo0to1 (5));

    const auto& list = p.getPresetManager().getPresets();
    int bandScream = -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == "Band Scream")
            bandScream = static_cast<int> (i);
    ASSERT_GE (bandScream, 0);
    ASSERT_TRUE (p.getPresetManager().load (bandScream).has_value());
    EXPECT_EQ (p.parameter ("master.voices")->load(), 5.0f);
    EXPECT_EQ (p.parameter ("vcf1.type")->load(), 3.0f);

    p.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (p.parameter ("master.voices")->load(), 3.0f);
    // The type was 0 when the state was saved and 3 after the preset, so 0 here comes from the
    // restore.
    EXPECT_EQ (p.parameter ("vcf1.type")->load(), 0.0f);
}

bool sets (const nq::wave::presets::FactoryPreset& p, const std::string& id) { return !std::isnan (valueOf (p, id)); }

// Counts slots from mod1 upwards and stops at the first gap; with mod1, mod2 and mod4 set the
// result is 2.
int routeCount (const nq::wave::presets::FactoryPreset& p)
{
    int n = 0;
    while (sets (p, "mod" + std::to_string (n + 1) + ".source"))
        ++n;
    return n;
}

TEST (FactoryPresets, TheTableKeepsItsFixedCounts)
{
    const auto& list = factoryPresets();
    ASSERT_EQ (list.size(), 143u);
    const auto count = [&list] (auto&& predicate)
    { return static_cast<int> (std::count_if (list.begin(), list.end(), predicate)); };
    const auto using_ = [&count] (const std::string& id)
    { return count ([&id] (const auto& p) { return sets (p, id); }); };

    struct Group
    {
        const char* id;
        int presets;
    };
    // One id stands for each group of settings and is counted when a preset sets it, whatever its
    // value. Of the 143 presets, 121 set osc2.table, for example.
    const Group groups[] {
        { "osc2.table", 121 },   { "reverb.mix", 108 }, { "env2.attack", 98 }, { "lfo1.shape", 76 },
        { "delay.mix", 67 },     { "chorus.mix", 58 },  { "lfo2.shape", 50 },  { "osc3.table", 45 },
        { "voice.mode", 41 },    { "noise.level", 25 }, { "sub.level", 20 },   { "dizo.amount", 11 },
        { "vcf1.character", 9 }, { "power.mode", 7 },   { "vcf1.type", 6 },    { "voice.pitch", 1 }
    };
    for (const auto& g : groups)
        EXPECT_EQ (using_ (g.id), g.presets) << g.id;
    EXPECT_EQ (count ([] (const auto& p) { return sets (p, "lfo2.shape") && !sets (p, "lfo1.shape"); }), 10);
    EXPECT_EQ (count ([] (const auto& p) { return valueOf (p, "voice.mode") == 2.0f; }), 30);
    EXPECT_EQ (count ([] (const auto& p) { return valueOf (p, "sub.shape") == 1.0f; }), 4);
    // A third oscillator comes only with a second: the 45 presets with osc3.table are among the
    // 121 with osc2.table.
    EXPECT_EQ (count ([] (const auto& p) { return sets (p, "osc3.table") && !sets (p, "osc2.table"); }), 0);
    EXPECT_EQ (valueOf (preset ("Sub Drop"), "voice.pitch"), -12.0f);

    std::map<std::string, int> namedMacros, captions;
    int brightFirst = 0;
    for (const auto& p : list)
    {
        // Exactly the routed macros are named, from Macro 1 up; no preset sets pan, macro values or slots 13 to 16.
        std::set<int> routed;
        const int routes = routeCount (p);
        for (int r = 1; r <= routes; ++r)
        {
            const float source = valueOf (p, "mod" + std::to_string (r) + ".source");
            // Sources 9 to 12 are Macro 1 to 4, so 8 is subtracted: 11 gives macro 3. The set
            // counts a macro once even if several routes use it.
            if (source >= 9.0f && source <= 12.0f)
                routed.insert (static_cast<int> (source) - 8);
        }
        for (int m = 1; m <= 4; ++m)
        {
            // Both sides are booleans, so this fails for a routed macro without a name and also
            // for a name without a route.
            EXPECT_EQ (routed.count (m) == 1, !p.macroNames[static_cast<std::size_t> (m - 1)].empty())
                << p.name << " macro " << m;
            EXPECT_FALSE (sets (p, "macro" + std::to_string (m) + ".value")) << p.name;
        }
        for (int o = 1; o <= 3; ++o)
            EXPECT_FALSE (sets (p, "osc" + std::to_string (o) + ".pan")) << p.name;
        EXPECT_FALSE (sets (p, "mod13.source")) << p.name;
        // Init sets just its volume, so the demands on routes and basic settings leave it out.
        if (p.name != "Init")
        {
            EXPECT_GE (routes, 3) << p.name;
            EXPECT_LE (routes, 12) << p.name;
            for (const char* id : { "osc1.table", "vcf1.cutoff", "env1.attack" })
                EXPECT_TRUE (sets (p, id)) << p.name << " " << id;
            // The setting has to be present with 0; a preset without it would give NaN and fail.
            EXPECT_EQ (valueOf (p, "osc1.semi"), 0.0f) << p.name;
        }
        if (sets (p, "delay.mix"))
        {
            EXPECT_EQ (valueOf (p, "delay.pingpong"), 1.0f) << p.name;
        }
        ++namedMacros[std::to_string (routed.size())];
        brightFirst += p.macroNames[0] == "Bright" ? 1 : 0;
        for (const auto& c : p.macroNames)
            if (!c.empty())
                ++captions[c];
        EXPECT_GE (p.tags.size(), 1u) << p.name;
        EXPECT_LE (p.tags.size(), 5u) << p.name;
    }
    // Keys are the number of routed macros: 1 + 3 + 33 + 106 makes 143. There is no "1", so no
    // preset routes exactly one macro.
    EXPECT_EQ (namedMacros, (std::map<std::string, int> { { "0", 1 }, { "2", 3 }, { "3", 33 }, { "4", 106 } }));
    EXPECT_EQ (brightFirst, 59);
    EXPECT_EQ (captions.size(), 34u);
    std::set<std::string> captionNames;
    for (const auto& entry : captions)
        captionNames.insert (entry.first);
    EXPECT_EQ (captionNames,
               (std::set<std::string> {
                   "Bright",      "Grit",    "Detune",   "Speed", "Bite",   "Air",      "Sub",   "Resonance", "Motion",
                   "Pulse width", "Shimmer", "Dive",     "Body",  "Octave", "Vibrato",  "Vowel", "Noise",     "Morph",
                   "Tone",        "Tremolo", "FM depth", "Fifth", "Chaos",  "Wobble",   "Pedal", "Growl",     "Sync",
                   "Reeds",       "Mixture", "Chiff",    "Bend",  "Hell",   "Drawbars", "Layer" }));
    EXPECT_EQ (routeCount (preset ("Cathedral Tutti")), 12);
    EXPECT_EQ (routeCount (preset ("Hell Organ")), 12);

    // Where the filter types, characters, output stages and the Dizo stage live.
    const std::set<std::string> characters { "Spread Poles",   "Hot Loop",           "Two Pole Pad",
                                             "Fat Caps",       "Starved Input",      "Mismatched Stages",
                                             "Germanium Acid", "Vintage Drift Lead", "Silicon Stab" };
    const std::set<std::string> stages { "Dizo Rasp",          "Tube Sub",    "Germanium Acid", "Band Scream",
                                         "Vintage Drift Lead", "Power Brass", "Silicon Stab" };
    const std::set<std::string> types { "Band Scream",     "Vintage Drift Lead", "Glass Notch",
                                        "High Pass Pluck", "Silicon Stab",       "Rising Dizo" };
    // Position matters for the Dizo stage alone: 131 to 142 are twelve presets, and without
    // Vintage Drift Lead eleven remain, the count given for dizo.amount above.
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const auto& p = list[i];
        EXPECT_EQ (sets (p, "vcf1.character"), characters.count (p.name) == 1) << p.name;
        EXPECT_EQ (sets (p, "power.mode"), stages.count (p.name) == 1) << p.name;
        EXPECT_EQ (sets (p, "vcf1.type"), types.count (p.name) == 1) << p.name;
        EXPECT_EQ (sets (p, "dizo.amount"), i >= 131 && p.name != "Vintage Drift Lead") << p.name;
    }
    const std::pair<const char*, float> characterOf[] { { "Spread Poles", 1 },  { "Hot Loop", 2 },
                                                        { "Two Pole Pad", 3 },  { "Fat Caps", 4 },
                                                        { "Starved Input", 5 }, { "Mismatched Stages", 6 } };
    for (const auto& [name, c] : characterOf)
        EXPECT_EQ (valueOf (preset (name), "vcf1.character"), c) << name;
    // Oscillator 1 is turned down to 0 in these, so noise has to be present as a source.
    for (const char* silent : { "Whistle", "Wind Tunnel", "Rain on Tin", "Clap Burst", "Filter Sings" })
    {
        EXPECT_EQ (valueOf (preset (silent), "osc1.level"), 0.0f) << silent;
        EXPECT_GT (valueOf (preset (silent), "noise.level"), 0.0f) << silent;
    }
}

TEST (FactoryPresets, CategoriesAndTagsKeepTheirOrderAndCounts)
{
    const auto& categories = nq::wave::presets::factoryCategories();
    const auto& tags = nq::wave::presets::factoryTags();
    const juce::StringArray expectedCategories { "Basic",    "Bass",  "Lead",       "Pad",         "Strings",
                                                 "Brass",    "Pluck", "Keys",       "Organ",       "Bell",
                                                 "Ambience", "FX",    "Percussion", "Experimental" };
    // The counts add up to 143, so each preset falls in one of the fourteen categories, and a move
    // between two changes both numbers.
    const int perCategory[] { 3, 21, 19, 16, 4, 6, 11, 9, 10, 7, 12, 11, 6, 8 };
    EXPECT_EQ (categories, expectedCategories);
    // A preset carries one to five tags, so these counts add up to 537 and not to 143.
    const std::pair<const char*, int> perTag[] {
        { "Aggressive", 18 }, { "Bright", 35 },  { "Cinematic", 23 }, { "Clean", 25 },    { "Dark", 18 },
        { "Detuned", 11 },    { "Digital", 16 }, { "Dirty", 18 },     { "Evolving", 20 }, { "FM", 6 },
        { "Glassy", 13 },     { "Glide", 11 },   { "Huge", 26 },      { "Long", 16 },     { "Metallic", 9 },
        { "Mod wheel", 11 },  { "Mono", 36 },    { "Noisy", 14 },     { "Rhythmic", 16 }, { "Short", 27 },
        { "Soft", 25 },       { "Space", 17 },   { "Sub", 11 },       { "Velocity", 24 }, { "Vintage", 30 },
        { "Vocal", 10 },      { "Warm", 30 },    { "Wide", 21 }
    };
    ASSERT_EQ (tags.size(), static_cast<int> (std::size (perTag)));
    for (int i = 0; i < tags.size(); ++i)
    {
        EXPECT_EQ (tags[i], perTag[i].first);
        const int carrying = static_cast<int> (std::count_if (
            factoryPresets().begin(), factoryPresets().end(),
            [&] (const auto& p) { return std::find (p.tags.begin(), p.tags.end(), perTag[i].first) != p.tags.end(); }));
        EXPECT_EQ (carrying, perTag[i].second) << perTag[i].first;
    }
    for (int c = 0; c < categories.size(); ++c)
    {
        const auto inCategory =
            std::count_if (factoryPresets().begin(), factoryPresets().end(),
                           [&] (const auto& p) { return juce::String (p.category) == categories[c]; });
        EXPECT_EQ (inCategory, perCategory[c]) << categories[c];
    }
    // Positions fixed by the table: the runs of categories as they come.
    EXPECT_EQ (factoryPresets()[43].name, "Velvet Strings");
    EXPECT_EQ (factoryPresets()[47].category, "Pad");
    // Position 131 is where the presets tied to the Dizo stage begin; the check by position in
    // TheTableKeepsItsFixedCounts relies on it.
    EXPECT_EQ (factoryPresets()[131].name, "Dizo Rasp");
    EXPECT_EQ (factoryPresets()[142].name, "Rising Dizo");
    EXPECT_EQ (preset ("Cathedral Tutti").tags,
               (std::vector<std::string> { "Huge", "Cinematic", "Wide", "Space", "Mod wheel" }));
    EXPECT_EQ (preset ("Deep Sub").macroNames, (std::array<std::string, 4> { "Bright", "Body", "Grit", "" }));
}

TEST (FactoryPresets, FixedMasterVolumesStandAsGivenAndAllLieInTheirRange)
{
    // Hell Organ at -38.2 and FM Slap at -4.3 are the extremes, and they are the bounds of the
    // range check below.
    const std::pair<const char*, float> given[] { { "Init", -7.5f },           { "Init Saw Poly", -8.3f },
                                                  { "Init Mono Lead", -5.0f }, { "Cathedral Tutti", -27.9f },
                                                  { "Wide Pad", -11.9f },      { "Rising Dizo", -19.4f },
                                                  { "Hell Organ", -38.2f },    { "FM Slap", -4.3f } };
    for (const auto& [name, volume] : given)
        EXPECT_EQ (valueOf (preset (name), "master.volume"), volume) << name;
    // A preset without a volume would give NaN, which fails both comparisons.
    for (const auto& p : factoryPresets())
    {
        EXPECT_GE (valueOf (p, "master.volume"), -38.2f) << p.name;
        EXPECT_LE (valueOf (p, "master.volume"), -4.3f) << p.name;
    }
}

// Every preset plays the phrase: finite, below the clip, as loud as the seven given presets (4 dB either
// way) and unlike every other preset.
TEST (FactoryPresets, EveryPresetPlaysAtTheLevelOfTheGivenOnesAndSoundsLikeItself)
{
    // Each preset is played once and the result kept by name, since the loudness check and the
    // comparison of pairs both need it. Names must be unique for this.
    std::map<std::string, nq::test::wave::PhraseResult> results;
    for (const auto& p : factoryPresets())
        results[p.name] = nq::test::wave::playPhrase (p.name);

    // The starting values are meant to be replaced by the first reading, which works for loudness
    // between -100 and 0 LUFS.
    float quietest = 0.0f, loudest = -100.0f;
    for (const char* name :
         { "Init", "Init Mono Lead", "Acid Line", "Wide Pad", "Band Scream", "Sub Drop", "Filter Sings" })
    {
        quietest = std::min (quietest, results[name].loudestLufs);
        loudest = std::max (loudest, results[name].loudestLufs);
    }
    // If the seven ranged from -20 to -16 LUFS, every preset would have to lie between -24 and
    // -12.
    const float low = quietest - 4.0f, high = loudest + 4.0f;
    std::printf ("loudness window %.1f .. %.1f LUFS\n", static_cast<double> (low), static_cast<double> (high));

    for (const auto& p : factoryPresets())
    {
        const auto& r = results[p.name];
        // A preset that failed to load says nothing about its sound, so the test stops before the
        // other readings.
        ASSERT_TRUE (r.loaded) << p.name;
        EXPECT_TRUE (r.finite) << p.name;
        EXPECT_LT (r.peak, 2.0f) << p.name;
        EXPECT_GE (r.loudestLufs, low) << p.name;
        EXPECT_LE (r.loudestLufs, high) << p.name;
    }

    // Band levels over time; below this distance (dB, root mean square) two presets would sound alike.
    constexpr float nearlyIdentical = 2.0f;
    std::vector<std::tuple<float, std::string, std::string>> pairs;
    const auto& list = factoryPresets();
    // Starting j at i + 1 compares each pair once and no preset with itself: 143 * 142 / 2 is
    // 10153 pairs.
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            pairs.emplace_back (nq::test::wave::fingerprintDistance (results[list[i].name].fingerprint,
                                                                     results[list[j].name].fingerprint),
                                list[i].name, list[j].name);
    // Tuples sort by their first field, the distance, so the five closest pairs stand in front for
    // the printout.
    std::sort (pairs.begin(), pairs.end());
    std::printf ("threshold %.1f dB; closest pairs:\n", static_cast<double> (nearlyIdentical));
    for (std::size_t k = 0; k < 5; ++k)
        std::printf ("  %.2f dB  %s / %s\n", static_cast<double> (std::get<0> (pairs[k])),
                     std::get<1> (pairs[k]).c_str(), std::get<2> (pairs[k]).c_str());
    for (const auto& [distance, a, b] : pairs)
        EXPECT_GT (distance, nearlyIdentical) << a << " / " << b;
}
} // namespace
