/*
 * Checks how drum body JSON becomes BodyData and how BodyLibrary finds and shares the parsed
 * bodies. The parsing tests build JSON from fixtures, often change one member, turn it into text
 * and inspect the result: unplayable bodies are refused, single bad values fall back or are
 * clamped, and incomplete hits or zones are dropped. Others check what is derived from a body,
 * such as the nearest hit, levels against a median and tamed cymbal modes. In the library tests
 * the order of writing, loading and releasing matters, because a body in use is shared instead of
 * read again.
 */
#include "BodyFixtures.h"
#include "SampleFixtures.h"

#include "nq/drums/content/BodyLibrary.h"

#include "nq/test/Fuzz.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace
{
using namespace nq::drums;
using namespace nq::drums::test;

// Copying a juce::var that holds an object copies only the reference, so this changes the caller's
// object too and returns it for chaining. The var must hold an object, because getDynamicObject()
// gives null for anything else.
juce::var withMember (juce::var json, const char* key, const juce::var& value)
{
    json.getDynamicObject()->setProperty (key, value);
    return json;
}

TEST (BodyFile, RejectsTextsWithoutAPlayableBody)
{
    // Each case changes a fresh body: the JSON objects are shared, not copied.
    const auto body = [] { return smallBody (4); };
    // The arguments of hitOf after the power are close, far and second, so this hit has neither a
    // close nor a far excitation. Such a hit is dropped, its zone goes with it, and no zone is
    // left to play.
    const auto onlySecond =
        bodyOf (modesOf ({ 100, 200 }), { zoneOf ({ 38 }, { hitOf (1.0, {}, {}, excitation (2, 0.1)) }) });
    const auto noMicrophones =
        bodyOf (modesOf ({ 100, 200 }), { zoneOf ({ 38 }, { jsonObject ({ { "power", 1.0 } }) }) });
    // A parser that recurses for each bracket would go 5000 levels down before it finds that the
    // closing ones are missing.
    juce::String deep;
    for (int i = 0; i < 5000; ++i)
        deep << "[";
    // An empty {} as the new value stores a void var under the key instead of removing the key.
    const std::pair<const char*, juce::String> cases[] {
        { "not JSON", "{\"modes\": [" },
        { "an array", "[1, 2, 3]" },
        { "modes missing", textOf (withMember (body(), "modes", {})) },
        { "modes empty", textOf (withMember (body(), "modes", jsonArray ({}))) },
        { "modes not an array", textOf (withMember (body(), "modes", jsonObject ({ { "frequency", 100 } }))) },
        { "zones missing", textOf (withMember (body(), "zones", {})) },
        { "zones empty", textOf (withMember (body(), "zones", jsonArray ({}))) },
        { "only second excitations", textOf (onlySecond) },
        { "hits without microphones", textOf (noMicrophones) },
        { "nested deeply", "{\"modes\": " + deep },
    };
    for (const auto& [what, text] : cases)
        EXPECT_FALSE (parseBody (text).has_value()) << what;
    // The unchanged body parses, so the refusals above come from the changes and not from the
    // fixture.
    EXPECT_TRUE (parseBody (textOf (body())).has_value());
}

TEST (BodyFile, DefaultsAndLimitsOfTheTopLevel)
{
    const auto plain = parsed (smallBody (2));
    EXPECT_EQ (plain.source, "Fixture body");
    // This is the fixture's own rate; a rate that can't be used falls back to 44100, as a case
    // below shows.
    EXPECT_EQ (plain.sampleRate, 48000.0);
    EXPECT_FLOAT_EQ (plain.beta, 0.01f);
    EXPECT_FLOAT_EQ (plain.wander, 0.004f);
    EXPECT_FLOAT_EQ (plain.gamma, 1.0f);
    EXPECT_FLOAT_EQ (plain.glideMaxHz, 1.0e9f);
    EXPECT_FLOAT_EQ (plain.onsetSeconds, 0.001f);

    struct Case
    {
        const char* key;
        juce::var value;
        std::function<float (const BodyData&)> read;
        float expected;
    };
    // The object built here replaces the whole nonlinearity member, so the body then carries just
    // the one key under test.
    const auto nonlinearity = [] (const char* key, double value) { return jsonObject ({ { key, value } }); };
    // Numbers out of range are clamped: onsetSeconds to 0 to 0.05, gamma to 0.25 to 4, and
    // glideMaxHz to at least 20. A value of the wrong type gives the default instead and is not
    // converted: the string "0.01" leaves onsetSeconds at 0.001, and a string in place of the
    // nonlinearity object leaves beta at 0.01.
    const Case cases[] {
        { "onsetSeconds", -1.0, [] (const BodyData& b) { return b.onsetSeconds; }, 0.0f },
        { "onsetSeconds", 0.2, [] (const BodyData& b) { return b.onsetSeconds; }, 0.05f },
        { "onsetSeconds", "0.01", [] (const BodyData& b) { return b.onsetSeconds; }, 0.001f },
        { "sampleRate", "96000", [] (const BodyData& b) { return static_cast<float> (b.sampleRate); }, 44100.0f },
        { "nonlinearity", nonlinearity ("gamma", 10), [] (const BodyData& b) { return b.gamma; }, 4.0f },
        { "nonlinearity", nonlinearity ("gamma", 0.1), [] (const BodyData& b) { return b.gamma; }, 0.25f },
        { "nonlinearity", nonlinearity ("glideMaxHz", 5), [] (const BodyData& b) { return b.glideMaxHz; }, 20.0f },
        { "nonlinearity", nonlinearity ("beta", 0.03), [] (const BodyData& b) { return b.beta; }, 0.03f },
        { "nonlinearity", nonlinearity ("wander", 0.002), [] (const BodyData& b) { return b.wander; }, 0.002f },
        { "nonlinearity", "beta", [] (const BodyData& b) { return b.beta; }, 0.01f },
    };
    for (const auto& c : cases)
    {
        // A bad top-level value must not cost the whole body, so parsing has to succeed before the
        // field is compared.
        const auto body = parseBody (textOf (withMember (smallBody (2), c.key, c.value)));
        ASSERT_TRUE (body.has_value()) << c.key;
        EXPECT_FLOAT_EQ (c.read (*body), c.expected) << c.key << " = " << juce::JSON::toString (c.value);
    }
}

TEST (BodyFile, NumbersBeyondFloatFallBackToTheirDefaults)
{
    // The two numbers are placeholders that are swapped in the finished text, so the parser meets
    // the extreme literals exactly as written.
    const auto text = textOf (withMember (withMember (smallBody (2), "sampleRate", 12345), "onsetSeconds", 0.0123));
    // If the writer printed either number differently, replace() would find nothing and the
    // extreme values would never reach the parser.
    ASSERT_TRUE (text.contains ("12345") && text.contains ("0.0123"));
    // 1e999 is too large even for a double, while -1e60 fits a double but not a float.
    const auto body = parseBody (text.replace ("12345", "1e999").replace ("0.0123", "-1e60"));
    ASSERT_TRUE (body.has_value());
    EXPECT_EQ (body->sampleRate, 44100.0);
    // The result is the default and not 0: -1.0 is clamped to the lower limit, but a number that
    // no float can hold counts as unusable.
    EXPECT_FLOAT_EQ (body->onsetSeconds, 0.001f);
}

TEST (BodyFile, ZonesHitsAndExcitations)
{
    const std::size_t n = 3;
    auto noRise = excitation (n, 0.1);
    // An excitation without its rise is dropped by itself; the hit survives because it still has a
    // far one.
    noRise.getDynamicObject()->removeProperty ("rise");
    auto closeWithResidual = excitation (n, 0.2, 0.7);
    // Two rows for the two centres, each with one value for each of the three times, in tenths of
    // a decibel.
    std::vector<juce::var> rows;
    for (int r = 0; r < 2; ++r)
        rows.push_back (numbers ({ -100.0, -205.0, -2000.0 }));
    closeWithResidual.getDynamicObject()->setProperty ("residual",
                                                       jsonObject ({ { "centres", numbers ({ 100, 200 }) },
                                                                     { "times", numbers ({ 0, 0.002, 0.004 }) },
                                                                     { "bandsDeciDb", jsonArray (rows) } }));
    // Two centres but a single row of bands: the shapes disagree, so only the residual is thrown
    // away and the excitation stays.
    auto badResidual = excitation (n, 0.3);
    badResidual.getDynamicObject()->setProperty ("residual",
                                                 jsonObject ({ { "centres", numbers ({ 100, 200 }) },
                                                               { "times", numbers ({ 0 }) },
                                                               { "bandsDeciDb", jsonArray ({ numbers ({ -10 }) }) } }));

    // Covers several rules at once: note 38.9 is cut to 38, the hits come in the order of power 3,
    // 1, 2 to show the sorting, and the capital in "Cymbal" keeps the zone from counting as one.
    auto firstZone =
        zoneOf ({ 38.9, 40 },
                { hitOf (3.0, closeWithResidual, excitation (n, 0.1)), hitOf (1.0, noRise, excitation (n, 0.1)),
                  hitOf (2.0, badResidual, {}, excitation (n, 0.2)) },
                "Cymbal");
    firstZone.getDynamicObject()->setProperty ("decayPerSecond", numbers ({ 1, 2 }));
    auto secondZone = zoneOf ({ 40, 41 }, { hitOf (1.0, excitation (n, 0.1)) }, "cymbal", "Ride edge");
    secondZone.getDynamicObject()->setProperty ("decayPerSecond", numbers ({ 1, 2, 3 }));
    // The third zone has only a second excitation in its only hit, so it loses the hit and then
    // disappears itself.
    const auto body =
        parsed (bodyOf (modesOf ({ 100, 200, 300 }),
                        { firstZone, secondZone, zoneOf ({ 42 }, { hitOf (1.0, {}, {}, excitation (n, 0.1)) }) }));

    ASSERT_EQ (body.zones.size(), 2u) << "a zone whose hits were all dropped goes";
    const auto& zone = body.zones[0];
    // Note 40 stays in this zone although the second zone lists it as well.
    EXPECT_EQ (zone.notes, (std::vector<std::int32_t> { 38, 40 }));
    EXPECT_FALSE (zone.cymbal) << "kind is matched exactly";
    EXPECT_TRUE (body.zones[1].cymbal);
    EXPECT_TRUE (zone.decayPerSecond.empty()) << "two decays for three modes";
    EXPECT_EQ (body.zones[1].decayPerSecond.size(), 3u);

    ASSERT_EQ (zone.hits.size(), 3u);
    // Hits are sorted by rising power, so from here on index 0 is the hit without rise, 1 the one
    // with the bad residual and 2 the one with the good residual.
    EXPECT_FLOAT_EQ (zone.hits[0].power, 1.0f);
    EXPECT_FLOAT_EQ (zone.hits[1].power, 2.0f);
    EXPECT_FLOAT_EQ (zone.hits[2].power, 3.0f);

    EXPECT_FALSE (zone.hits[0].close.has_value()) << "a close microphone without rise";
    EXPECT_TRUE (zone.hits[0].far.has_value());
    EXPECT_TRUE (zone.hits[1].second.has_value());
    EXPECT_FALSE (zone.hits[1].far.has_value());

    const auto& residual = zone.hits[2].close->residual;
    EXPECT_FLOAT_EQ (residual.peak, 0.7f);
    ASSERT_EQ (residual.bands.size(), 2u);
    // -205 tenths of a decibel become -20.5 dB; the first index is the centre and the second the
    // time.
    EXPECT_FLOAT_EQ (residual.bands[1][1], -20.5f);
    EXPECT_FLOAT_EQ (residual.bands[1][2], -200.0f);
    // The residualHit repeats the hit's power as its velocity and carries the bands of its
    // microphones; this hit has no second excitation, so those bands are empty.
    EXPECT_FLOAT_EQ (zone.hits[2].residualHit.velocity, 3.0f);
    EXPECT_EQ (zone.hits[2].residualHit.close.bands.size(), 2u);
    EXPECT_TRUE (zone.hits[2].residualHit.second.bands.empty());

    ASSERT_TRUE (zone.hits[1].close.has_value()) << "a mismatched residual keeps its excitation";
    EXPECT_TRUE (zone.hits[1].close->residual.bands.empty());
    EXPECT_TRUE (zone.hits[1].close->residual.bandCentres.empty());
}

TEST (BodyFile, QueriesFindZonesAndHits)
{
    const std::size_t n = 2;
    std::vector<juce::var> hits;
    // The powers are out of order on purpose for hitFor: their amplitudes are the square roots 2,
    // 0.5 and 1.
    for (double power : { 4.0, 0.25, 1.0 })
        hits.push_back (hitOf (power, excitation (n, 0.1)));
    const auto body =
        parsed (bodyOf (modesOf ({ 100, 200 }),
                        { zoneOf ({ 38 }, hits), zoneOf ({ 40, 38, 37 }, { hitOf (0.0, excitation (n, 0.1)) }) }));
    const auto& zone = body.zones[0];

    // Normalised amplitudes 0.25, 0.5 and 1: 0.375 ties between the first two and the quieter wins.
    struct Case
    {
        float target, loudest, expectedPower;
    };
    // With the loudest at 2, target 0.4 is nearest to 0.5, which is power 1, and 5.0 lies beyond
    // them all and gets the strongest hit. With the loudest at 1 the amplitudes stay 0.5, 1 and 2,
    // so target 0.5 now finds power 0.25.
    for (const auto& c : { Case { 0.375f, 2.0f, 0.25f }, Case { 0.4f, 2.0f, 1.0f }, Case { 5.0f, 2.0f, 4.0f },
                           Case { 0.0f, 2.0f, 0.25f }, Case { 0.5f, 1.0f, 0.25f } })
    {
        const auto* hit = zone.hitFor (c.target, c.loudest);
        ASSERT_NE (hit, nullptr);
        EXPECT_FLOAT_EQ (hit->power, c.expectedPower) << c.target << " of " << c.loudest;
    }
    // The search takes only a hit closer than 1e9, so a target this far off finds none, and
    // callers have to expect null.
    EXPECT_EQ (zone.hitFor (2.0e9f, 1.0f), nullptr) << "no distance below 1e9";

    // Both zones list note 38, and the first in file order wins.
    EXPECT_EQ (body.zoneFor (38), &body.zones[0]);
    EXPECT_EQ (body.zoneFor (37), &body.zones[1]);
    EXPECT_EQ (body.zoneFor (36), nullptr);
    // Where zoneFor gives null for an unmapped note, zoneOrMain falls back to the first zone.
    EXPECT_EQ (&body.zoneOrMain (36), &body.zones[0]);
    EXPECT_FLOAT_EQ (body.loudestAmplitude(), 2.0f);

    // Neither power is above zero, so the loudest amplitude reads 1 instead of 0 and can still
    // serve as the divisor that normalises amplitudes.
    const auto silent =
        parsed (bodyOf (modesOf ({ 100 }),
                        { zoneOf ({ 38 }, { hitOf (0.0, excitation (1, 0.1)), hitOf (-1.0, excitation (1, 0.1)) }) }));
    EXPECT_FLOAT_EQ (silent.loudestAmplitude(), 1.0f);
}

TEST (BodyFile, RelativeLevelsAgainstTheZonesMedian)
{
    // One mode in phase at the first sample: the early peak is the amplitude itself.
    const auto body =
        parsed (bodyOf (modesOf ({ 1000 }, 1.0),
                        { zoneOf ({ 38 }, { hitOf (1.0, excitation (1, 0.2)), hitOf (2.0, excitation (1, 0.4)) }),
                          zoneOf ({ 40 }, { hitOf (1.0, excitation (1, 0.1)), hitOf (2.0, {}, excitation (1, 0.4)),
                                            hitOf (3.0, excitation (1, 0.3)) }),
                          zoneOf ({ 41 }, { hitOf (1.0, excitation (1, 0.0)) }) }));
    // With an even number of hits the upper of the two middle levels is the median: for 0.2 and
    // 0.4 it is 0.4, which gives 0.5 and 1.
    EXPECT_FLOAT_EQ (body.zones[0].hits[0].relativeLevel, 0.5f);
    EXPECT_FLOAT_EQ (body.zones[0].hits[1].relativeLevel, 1.0f);
    // Raw levels 0.1, 0 and 0.3: the median is 0.1, a hit without close reads 1.
    EXPECT_NEAR (body.zones[1].hits[0].relativeLevel, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ (body.zones[1].hits[1].relativeLevel, 1.0f);
    // The hit without a close microphone takes part in the median as 0. Without it the levels
    // would be 0.1 and 0.3, the median 0.3, and this hit would read 1 instead of 3.
    EXPECT_NEAR (body.zones[1].hits[2].relativeLevel, 3.0f, 1e-4f);
    // A median of 0 can't be divided by, so the level is set to 1.
    EXPECT_FLOAT_EQ (body.zones[2].hits[0].relativeLevel, 1.0f) << "median 0";

    // Modes above 6 kHz and the phase count as the synthesis says: a quarter-turn phase starts at 0.
    const auto shifted = parsed (
        bodyOf (modesOf ({ 1000, 7000 }, 1.0),
                { zoneOf ({ 38 }, { hitOf (1.0, excitationOf ({ 0.2, 5 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 })),
                                    hitOf (2.0, excitationOf ({ 0.2, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 },
                                                              { juce::MathConstants<double>::halfPi, 0 })) }) }));
    // 1 kHz at 16 kHz with a quarter-turn phase peaks at sample 4 (sin 2 pi n / 16), almost undamped.
    EXPECT_NEAR (shifted.zones[0].hits[1].relativeLevel, 0.2 * std::exp (-4.0 / 16000.0) / 0.2, 1e-5);
}

TEST (BodyFile, CymbalZonesTameIsolatedModes)
{
    // Ten modes inside half an octave of each other; mode 4 is ten times louder than the rest.
    std::vector<double> frequencies, amplitudes;
    // The frequencies run from 1000 to 1180 Hz, a ratio of 1.18, well inside the 1.41 of half an
    // octave, so each mode has the other nine as neighbours.
    for (int m = 0; m < 10; ++m)
    {
        frequencies.push_back (1000.0 + 20.0 * m);
        amplitudes.push_back (m == 4 ? 1.0 : 0.1);
    }
    const std::vector<double> zeros (10, 0.0);
    const auto close = excitationOf (amplitudes, zeros, zeros, zeros, zeros);
    // Close and far get the same excitation, so one expected value serves for both microphones.
    const auto hits = std::vector<juce::var> { hitOf (1.0, close, close) };
    const auto body = parsed (bodyOf (modesOf (frequencies, 2.0),
                                      { zoneOf ({ 49 }, hits, "cymbal", "crash edge"),
                                        zoneOf ({ 51 }, hits, "cymbal", "Ride BELL"), zoneOf ({ 38 }, hits, "drum") }));

    // Energies a^2 / 4: the others sum to 9 * 0.0025, the threshold is that over 19.
    const double others = 9 * 0.01 / 4.0, threshold = others * 0.052631578947368425;
    // The others sum to 0.0225, a nineteenth of that is about 0.00118, and mode 4 has energy 0.25,
    // so its amplitude becomes sqrt (0.00118 / 0.25), about 0.069. It ends up below its
    // neighbours' 0.1, holding a twentieth of the energy of all ten.
    const auto tamed = static_cast<float> (std::sqrt (threshold / (1.0 / 4.0)));
    EXPECT_FLOAT_EQ (body.zones[0].hits[0].close->amplitude[4], tamed);
    EXPECT_FLOAT_EQ (body.zones[0].hits[0].far->amplitude[4], tamed);
    // For mode 3 the others include the loud mode at its full energy: 8 * 0.0025 + 0.25 = 0.27,
    // and a nineteenth is 0.0142, well above its own 0.0025. Measured against the tamed mode 4,
    // the limit would be about 0.0011 and mode 3 would be cut as well.
    EXPECT_FLOAT_EQ (body.zones[0].hits[0].close->amplitude[3], 0.1f) << "modes at the level of their neighbours stay";
    // The name "Ride BELL" shows that bells are recognised by the zone's name whatever its case,
    // unlike the kind, which must match exactly.
    EXPECT_FLOAT_EQ (body.zones[1].hits[0].close->amplitude[4], 1.0f) << "bells are left alone";
    EXPECT_FLOAT_EQ (body.zones[2].hits[0].close->amplitude[4], 1.0f) << "drums are left alone";

    // Seven neighbours are too few to judge by.
    std::vector<double> few (frequencies.begin(), frequencies.begin() + 7),
        fewAmplitudes (amplitudes.begin(), amplitudes.begin() + 7), fewZeros (7, 0.0);
    const auto sparse = parsed (
        bodyOf (modesOf (few, 2.0),
                { zoneOf ({ 49 }, { hitOf (1.0, excitationOf (fewAmplitudes, fewZeros, fewZeros, fewZeros, fewZeros)) },
                          "cymbal") }));
    // Mode 4 is still among these and still ten times louder than the rest, yet it keeps its full
    // amplitude.
    EXPECT_FLOAT_EQ (sparse.zones[0].hits[0].close->amplitude[4], 1.0f);
}

TEST (BodyFile, DamagedFilesAreRejectedOrConsistent)
{
    const auto valid = textOf (smallBody (4)).toStdString();
    nq::test::TextDamage damage (42);
    int accepted = 0;
    for (int round = 0; round < 300; ++round)
    {
        const auto text = damage.damage (valid);
        const auto body = parseBody (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
        // Refusing a damaged text is a correct outcome; the checks below hold for the bodies that
        // are accepted.
        if (!body)
            continue;
        ++accepted;
        ASSERT_FALSE (body->modes.empty());
        ASSERT_FALSE (body->zones.empty());
        for (const auto& zone : body->zones)
        {
            ASSERT_FALSE (zone.hits.empty());
            // Zone decays are either absent or one for each mode, so code that walks the modes may
            // index them together once it has checked for empty.
            ASSERT_TRUE (zone.decayPerSecond.empty() || zone.decayPerSecond.size() == body->modes.size());
            for (const auto& hit : zone.hits)
            {
                // A second excitation alone does not keep a hit, the same rule that refuses a body
                // with only second ones.
                ASSERT_TRUE (hit.close || hit.far);
                ASSERT_TRUE (std::isfinite (hit.relativeLevel));
                // Pointers to the optionals let one loop visit all three without copying them.
                for (const auto* excitation : { &hit.close, &hit.second, &hit.far })
                {
                    if (excitation->has_value())
                    {
                        ASSERT_EQ ((*excitation)->phase.size(), body->modes.size());
                    }
                }
            }
        }
    }
    // If every round were refused, the checks in the loop would never have run and the test would
    // pass without proving anything.
    EXPECT_GT (accepted, 0);
}

TEST (BodyLibrary, TakesTheFolderFirstAndTheArchiveForWhatItLacks)
{
    // Entries lie under bodies/ in the archive, while read() is asked for the bare file name.
    const auto zip =
        zipOf ({ { "bodies/body_kick.json",
                   textOf (bodyOf (modesOf ({ 60 }), { zoneOf ({ 36 }, { hitOf (1.0, excitation (1, 0.1)) }) },
                                   "archive kick")) },
                 { "bodies/body_snare.json",
                   textOf (bodyOf (modesOf ({ 200 }), { zoneOf ({ 38 }, { hitOf (1.0, excitation (1, 0.1)) }) },
                                   "archive snare")) } });
    const ContentArchive archive (zip.getData(), zip.getSize());
    ScratchFolder root;
    const auto folder = root.get();
    // Turns a missing body into the text "null", so each expectation is one string comparison that
    // also names the body found.
    const auto sourceOf = [&archive] (const juce::File& where, const char* name)
    {
        const auto data = BodyLibrary::read (where, name, archive);
        return data == nullptr ? std::string ("null") : data->source.toStdString();
    };
    // An empty File stands for having no folder, which leaves only the archive.
    EXPECT_EQ (sourceOf ({}, "body_snare.json"), "archive snare");
    EXPECT_EQ (sourceOf ({}, "body_perc.json"), "null");

    ASSERT_TRUE (folder.getChildFile ("body_snare.json")
                     .replaceWithText (textOf (bodyOf (
                         modesOf ({ 200 }), { zoneOf ({ 38 }, { hitOf (1.0, excitation (1, 0.1)) }) }, "disk snare"))));
    // The choice is made file by file: the snare now comes from disk, while the kick, which the
    // folder lacks, still comes from the archive.
    EXPECT_EQ (sourceOf (folder, "body_snare.json"), "disk snare");
    EXPECT_EQ (sourceOf (folder, "body_kick.json"), "archive kick");

    // A file on disk hides the archive's even when it is empty, unreadable or hostile.
    const auto kick = folder.getChildFile ("body_kick.json");
    // Each entry makes the file and tells whether that worked. Opening a pipe that has no writer
    // can block, and /dev/zero never ends, so a plain read of either would hang the caller.
    const std::pair<const char*, std::function<bool()>> hostile[] {
        { "empty", [&] { return kick.replaceWithText (""); } },
        { "truncated", [&] { return kick.replaceWithText (textOf (smallBody (2)).dropLastCharacters (40)); } },
        { "a pipe", [&] { return ::mkfifo (kick.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "a link to /dev/zero", [&] { return juce::File ("/dev/zero").createSymbolicLink (kick, true); } },
        { "huge",
          [&]
          {
              std::error_code error;
              // resize_file needs an existing file, so one character is written first; the file
              // then grows to one byte over the limit.
              kick.replaceWithText ("{");
              std::filesystem::resize_file (kick.getFullPathName().toStdString(), BodyLibrary::maxFileBytes + 1, error);
              return !error;
          } },
    };
    for (const auto& [what, make] : hostile)
    {
        // The previous case has to go first, since mkfifo fails when the path already exists.
        kick.deleteFile();
        ASSERT_TRUE (make()) << what;
        // The archive does hold a kick, so "null" shows that a bad file on disk is not quietly
        // replaced by it.
        EXPECT_EQ (sourceOf (folder, "body_kick.json"), "null") << what;
    }
}

TEST (BodyLibrary, FindsItsFolderSharesLiveBodiesAndReadsVariants)
{
    ScratchFolder root;
    const auto content = root.get();
    const auto bodies = content.getChildFile ("bodies");
    ASSERT_TRUE (bodies.getChildFile ("body_tom1.json").createDirectory());
    {
        // The variable is set for this block only, while the content folder holds nothing but the
        // misleading directory.
        ScopedEnvironment variable ("KETTAVO_CONTENT", content.getFullPathName().toStdString());
        EXPECT_EQ (BodyLibrary::folder(), juce::File()) << "a folder named like a body file does not count";
        EXPECT_EQ (BodyLibrary::load (Piece::snare), nullptr) << "the shipped archive is empty";
    }

    const auto bodyText = [] (const char* source)
    { return textOf (bodyOf (modesOf ({ 200 }), { zoneOf ({ 38 }, { hitOf (1.0, excitation (1, 0.1)) }) }, source)); };
    ASSERT_TRUE (bodies.getChildFile ("body_snare.json").replaceWithText (bodyText ("first")));
    // A variant's name follows the piece in the file name, so this one is loaded as kick with
    // "mirvale".
    ASSERT_TRUE (bodies.getChildFile ("body_kick_mirvale.json").replaceWithText (bodyText ("variant")));
    ScopedEnvironment variable ("KETTAVO_CONTENT", content.getFullPathName().toStdString());
    EXPECT_EQ (BodyLibrary::folder(), bodies);

    auto snare = BodyLibrary::load (Piece::snare);
    ASSERT_NE (snare, nullptr);
    ASSERT_TRUE (bodies.getChildFile ("body_snare.json").replaceWithText (bodyText ("second")));
    // The file already says "second", but the same pointer comes back because snare still holds
    // the first body.
    EXPECT_EQ (BodyLibrary::load (Piece::snare), snare) << "shared while held";
    // This drops the last owner in the test. The library must not keep the body alive by itself,
    // or the next load would still return "first".
    snare.reset();
    const auto again = BodyLibrary::load (Piece::snare);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->source, "second") << "read anew once let go";

    const auto variant = BodyLibrary::load (Piece::kick, "mirvale");
    ASSERT_NE (variant, nullptr);
    EXPECT_EQ (variant->source, "variant");
    // Variants are shared while held in the same way as plain bodies.
    EXPECT_EQ (BodyLibrary::load (Piece::kick, "mirvale"), variant);
    // The variant on disk does not stand in for the plain kick, which has no file here.
    EXPECT_EQ (BodyLibrary::load (Piece::kick), nullptr);
    EXPECT_EQ (BodyLibrary::load (Piece::kick, "other"), nullptr);
    // Asking again checks that a failed load leaves nothing behind that would change the answer.
    EXPECT_EQ (BodyLibrary::load (Piece::kick, "other"), nullptr);
}
} // namespace
