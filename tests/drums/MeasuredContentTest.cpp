/*
 * Builds small JSON texts of recorded drum hits and checks how parseMeasuredPiece turns them into
 * zones, hits and signals, and how MeasurementLibrary picks, reads and shares such pieces. The
 * helpers nest: signal writes one microphone's data, hit wraps it as a close signal, and pieceText
 * wraps a hit as a complete file. The texts reach the parser directly, through a zip archive, or
 * from a scratch folder that an environment variable points to. The last test damages a valid text
 * again and again and plays whatever still parses.
 */
#include "SampleFixtures.h"

#include "nq/drums/content/MeasurementLibrary.h"
#include "nq/drums/model/MeasuredInstrument.h"

#include "nq/test/Fuzz.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

namespace
{
using namespace nq::drums;
using nq::drums::test::ScopedEnvironment;

// The counts are independent so that a test can make the parts disagree: signal (1, 4, 3, 3, 3)
// has four centres but three rows, and signal (0, 4, 4, 3, 2) has rows of two values for three
// times. Mode m lies at 100 * (m + 1) Hz, so the first mode is at 100 Hz.
juce::String signal (int modes, int centres, int rows, int times, int rowLength)
{
    juce::StringArray parts;
    juce::StringArray modeList, centreList, rowList, timeList;
    for (int m = 0; m < modes; ++m)
        modeList.add ("{\"frequency\": " + juce::String (100 * (m + 1)) + ", \"t60\": 0.5, \"amplitude\": 0.25}");
    for (int c = 0; c < centres; ++c)
        centreList.add (juce::String (62.5 * (c + 1)));
    for (int t = 0; t < times; ++t)
        timeList.add (juce::String (0.05 * t));
    for (int r = 0; r < rows; ++r)
    {
        juce::StringArray row;
        for (int v = 0; v < rowLength; ++v)
            row.add ("-40");
        rowList.add ("[" + row.joinIntoString (", ") + "]");
    }
    // A count of 0 writes an empty list, not a missing field; missing fields are covered by texts
    // written out in the tests.
    return "{\"peak\": 0.5, \"sampleRate\": 48000, \"modes\": [" + modeList.joinIntoString (", ") +
           "], \"bandCentres\": [" + centreList.joinIntoString (", ") + "], \"times\": [" +
           timeList.joinIntoString (", ") + "], \"bands\": [" + rowList.joinIntoString (", ") + "]}";
}

// The close text is pasted in as it is, so it must be one complete JSON value. No second or far
// signal is written, which the parser has to read as empty.
juce::String hit (double velocity, const juce::String& close)
{
    return "{\"velocity\": " + juce::String (velocity) + ", \"close\": " + close + "}";
}

TEST (MeasuredPieceFile, ReadsZonesHitsAndSignals)
{
    // The hits of the first zone are written in the order 0.9, 0.1, 0.5, 0.7, so the indices used
    // below hold only because the parser sorts by velocity. Of the four zones the last two have no
    // hits and are dropped, which leaves two.
    const auto text = R"({"piece": "snare", "source": "Fixture studio", "tune": -3, "zones": [
        {"note": 38.7, "instrument": "x", "hits": [)" +
                      hit (0.9, signal (2, 0, 0, 0, 0)) + ", " + hit (0.1, signal (0, 4, 4, 3, 3)) + ", " +
                      hit (0.5, signal (1, 4, 3, 3, 3)) +
                      R"(, {"velocity": 0.7, "close": {"modes": [{"frequency": 200}, 5], "peak": 1e999},
                         "second": )" +
                      signal (1, 2, 2, 2, 2) + R"(, "far": [1, 2]}]},
        {"note": 38, "hits": [)" +
                      hit (1.0, signal (1, 0, 0, 0, 0)) + R"(]},
        {"note": 40, "hits": []}, {"note": 41}]})";
    const auto piece = parseMeasuredPiece (text);
    ASSERT_TRUE (piece.has_value());
    EXPECT_EQ (piece->source, "Fixture studio");
    EXPECT_FLOAT_EQ (piece->tune, -3.0f);
    ASSERT_EQ (piece->zones.size(), 2u);
    // The text says 38.7: the fraction is cut off, where rounding would give 39.
    EXPECT_EQ (piece->zones[0].note, 38);
    EXPECT_EQ (piece->zoneFor (38), &piece->zones[0]) << "the second zone of note 38 is never found";
    EXPECT_EQ (piece->zoneFor (40), nullptr);

    const auto& hits = piece->zones[0].hits;
    ASSERT_EQ (hits.size(), 4u);
    const float velocities[] { 0.1f, 0.5f, 0.7f, 0.9f };
    for (std::size_t h = 0; h < 4; ++h)
        EXPECT_FLOAT_EQ (hits[h].velocity, velocities[h]);

    // The hit at velocity 0.1 has no modes at all; four rows of three values match its four
    // centres and three times, so the rows stay.
    EXPECT_EQ (hits[0].close.bands.size(), 4u);
    EXPECT_EQ (hits[0].close.bands[3].size(), 3u);
    EXPECT_FLOAT_EQ (hits[0].close.bands[3][2], -40.0f);
    // Four centres but three rows: the rows go, the centres and times stay.
    EXPECT_TRUE (hits[1].close.bands.empty());
    EXPECT_EQ (hits[1].close.bandCentres.size(), 4u);
    EXPECT_EQ (hits[1].close.times.size(), 3u);
    ASSERT_EQ (hits[1].close.modes.size(), 1u);
    EXPECT_FLOAT_EQ (hits[1].close.modes[0].frequency, 100.0f);
    EXPECT_FLOAT_EQ (hits[1].close.modes[0].t60, 0.5f);

    // Missing mode fields and non-objects read as 0; an infinite peak as 0; a far signal that is no object as empty.
    const auto& odd = hits[2];
    // The number 5 in the mode list still takes a place as a mode of zeros, so the count equals
    // the length of the list.
    ASSERT_EQ (odd.close.modes.size(), 2u);
    EXPECT_FLOAT_EQ (odd.close.modes[0].frequency, 200.0f);
    EXPECT_FLOAT_EQ (odd.close.modes[0].amplitude, 0.0f);
    EXPECT_FLOAT_EQ (odd.close.modes[1].frequency, 0.0f);
    EXPECT_EQ (odd.close.peak, 0.0f);
    EXPECT_EQ (odd.second.bands.size(), 2u);
    EXPECT_TRUE (odd.far.modes.empty());
    EXPECT_TRUE (hits[3].second.modes.empty()) << "a missing second signal is empty";
}

TEST (MeasuredPieceFile, RejectsFilesWithoutPlayableZones)
{
    // Rows of two values do not fit three times, so the bands go; with no modes either, nothing is
    // left to play and the whole zone falls away.
    const auto wrongRows = hit (0.5, signal (0, 4, 4, 3, 2));
    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
    };
    // The last case repeats the wrong rows but adds one mode and is accepted, which shows that bad
    // rows alone do not reject a file. The deeply nested case holds a playable hit, so only its
    // 3000 nested lists can be the cause of its rejection.
    const Case cases[] {
        { "not JSON", "zones: []", false },
        { "a list", "[{\"zones\": []}]", false },
        { "no zones", "{\"source\": \"x\"}", false },
        { "zones not a list", "{\"zones\": {\"note\": 38}}", false },
        { "empty zones", "{\"zones\": []}", false },
        { "zones without hits", "{\"zones\": [{\"note\": 38}, {\"note\": 40, \"hits\": 3}]}", false },
        { "a close signal with rows of the wrong length and no mode",
          "{\"zones\": [{\"note\": 38, \"hits\": [" + wrongRows + "]}]}", false },
        { "a close signal that is no object",
          "{\"zones\": [{\"note\": 38, \"hits\": [{\"velocity\": 1, \"close\": 3}]}]}", false },
        { "nested too deeply",
          "{\"zones\": [{\"hits\": [" + hit (1, signal (1, 0, 0, 0, 0)) + "]}], \"x\": " +
              juce::String::repeatedString ("[", 3000) + juce::String::repeatedString ("]", 3000) + "}",
          false },
        { "the same with one mode",
          "{\"zones\": [{\"note\": 38, \"hits\": [" + hit (0.5, signal (1, 4, 4, 3, 2)) + "]}]}", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseMeasuredPiece (c.text).has_value(), c.accepted) << c.what;

    // Tune, source and note are left out here: a file needs none of them, and they read as 0,
    // empty and 0.
    const auto plain = parseMeasuredPiece ("{\"zones\": [{\"hits\": [" + hit (0.5, signal (1, 0, 0, 0, 0)) + "]}]}");
    ASSERT_TRUE (plain.has_value());
    EXPECT_EQ (plain->tune, 0.0f);
    EXPECT_TRUE (plain->source.isEmpty());
    EXPECT_EQ (plain->zones[0].note, 0);
}

// The source acts as a label that tells which copy of a piece was read. It goes into the JSON
// unescaped, so it must not contain quotes or backslashes.
juce::String pieceText (const juce::String& source)
{
    return "{\"source\": \"" + source + "\", \"zones\": [{\"note\": 38, \"hits\": [" +
           hit (0.5, signal (1, 0, 0, 0, 0)) + "]}]}";
}

TEST (MeasurementLibrary, TakesTheFolderFirstAndTheArchiveForWhatItLacks)
{
    // Archive entries sit under measured/, while on disk the files lie directly in the folder
    // handed to read.
    const auto zip = nq::drums::test::zipOf ({ { "measured/measured_kick.json", pieceText ("archive kick") },
                                               { "measured/measured_snare.json", pieceText ("archive snare") } });
    const ContentArchive archive (zip.getData(), zip.getSize());
    nq::test::ScratchFolder root;
    const auto folder = root.get();

    // Turns a null result into the text "null", so one string comparison tells apart the disk
    // copy, the archive copy and no piece.
    const auto sourceOf = [&archive] (const juce::File& where, Piece piece)
    {
        const auto data = MeasurementLibrary::read (where, piece, archive);
        return data == nullptr ? std::string ("null") : data->source.toStdString();
    };
    // A default File stands for having no folder, which leaves only the archive.
    EXPECT_EQ (sourceOf ({}, Piece::snare), "archive snare");
    EXPECT_EQ (sourceOf ({}, Piece::perc), "null");

    ASSERT_TRUE (folder.getChildFile ("measured_snare.json").replaceWithText (pieceText ("disk snare")));
    EXPECT_EQ (sourceOf (folder, Piece::snare), "disk snare");
    EXPECT_EQ (sourceOf (folder, Piece::kick), "archive kick");

    // A file on disk hides the archive's even when it cannot be played or read.
    ASSERT_TRUE (folder.getChildFile ("measured_kick.json").replaceWithText (""));
    EXPECT_EQ (sourceOf (folder, Piece::kick), "null");
    ASSERT_TRUE (folder.getChildFile ("measured_kick.json").deleteFile());
    // The path must be free before mkfifo, hence the deletion above. Opening a named pipe that
    // nobody writes to blocks in the ordinary mode, so a reader that simply opened whatever has
    // the right name would hang here.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("measured_kick.json").getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (sourceOf (folder, Piece::kick), "null");
}

TEST (MeasurementLibrary, FindsItsFolderAndSharesLivePieces)
{
    nq::test::ScratchFolder root;
    const auto content = root.get();
    ASSERT_TRUE (content.getChildFile ("measured_tom1.json").createDirectory());
    {
        // The inner scope ends this setting before the next one is made, so the two never overlap.
        ScopedEnvironment variable ("KETTAVO_CONTENT", content.getFullPathName().toStdString());
        EXPECT_EQ (MeasurementLibrary::folder(), juce::File()) << "a folder named like a measured file does not count";
    }

    ASSERT_TRUE (content.getChildFile ("measured_snare.json").replaceWithText (pieceText ("first")));
    ScopedEnvironment variable ("KETTAVO_CONTENT", content.getFullPathName().toStdString());
    EXPECT_EQ (MeasurementLibrary::folder(), content);

    auto snare = MeasurementLibrary::load (Piece::snare);
    ASSERT_NE (snare, nullptr);
    ASSERT_TRUE (content.getChildFile ("measured_snare.json").replaceWithText (pieceText ("second")));
    // While snare holds the piece, load hands back the same object and the changed file goes
    // unnoticed.
    EXPECT_EQ (MeasurementLibrary::load (Piece::snare), snare);
    // This was the last owner. The next load reads "second" from disk, so the library itself does
    // not keep a piece alive.
    snare.reset();
    const auto again = MeasurementLibrary::load (Piece::snare);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->source, "second");
    EXPECT_EQ (MeasurementLibrary::load (Piece::kick), nullptr) << "the shipped archive is empty";
}
TEST (MeasuredPieceFile, DamagedFilesAreRejectedOrPlayFinitely)
{
    // Holds modes, bands and two zones, so that damage can strike each kind of data.
    const auto valid = ("{\"source\": \"Fixture\", \"tune\": -1, \"zones\": [{\"note\": 38, \"hits\": [" +
                        hit (0.2, signal (3, 4, 4, 5, 5)) + ", " + hit (0.9, signal (2, 4, 4, 5, 5)) +
                        "]}, {\"note\": 40, \"hits\": [" + hit (0.5, signal (4, 0, 0, 0, 0)) + "]}]}")
                           .toStdString();
    ASSERT_TRUE (parseMeasuredPiece (valid).has_value());
    nq::test::TextDamage damage (24);
    int accepted = 0;
    for (int round = 0; round < 300; ++round)
    {
        // Each round starts from the valid text, so damage does not pile up over the rounds.
        const auto text = damage.damage (valid);
        const auto piece = parseMeasuredPiece (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
        if (!piece)
            continue;
        ++accepted;
        ASSERT_FALSE (piece->zones.empty());
        for (const auto& zone : piece->zones)
        {
            ASSERT_FALSE (zone.hits.empty());
            for (const auto& h : zone.hits)
            {
                // An accepted piece promises that every hit has something to play, and that the
                // rows match the centres in number and the times in length.
                ASSERT_TRUE (!h.close.modes.empty() || !h.close.bands.empty());
                ASSERT_TRUE (h.close.bands.empty() || h.close.bands.size() == h.close.bandCentres.size());
                for (const auto& row : h.close.bands)
                    ASSERT_EQ (row.size(), h.close.times.size());
            }
        }
        MeasuredInstrument instrument (Piece::snare, *piece);
        instrument.prepare (48000.0);
        instrument.configure ({});
        std::vector<float> close (2048), far (2048);
        // Strikes each zone by its own note, so a note number changed by the damage is played too,
        // and all the strokes sound within one render.
        for (const auto& zone : piece->zones)
        {
            Strike s;
            s.note = zone.note;
            s.level = 0.8f;
            instrument.strike (s);
        }
        instrument.render ({ close.data(), nullptr, far.data(), nullptr, nullptr, nullptr }, 2048);
        for (float x : close)
            ASSERT_TRUE (std::isfinite (x)) << text;
    }
    // Without this count the test would also pass if the parser rejected all 300 texts.
    EXPECT_GT (accepted, 0) << "some damage leaves a playable file";
}
} // namespace
