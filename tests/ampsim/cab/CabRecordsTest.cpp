/*
 * Checks how cabinet, speaker and microphone records are read from JSON, and what the built-in
 * sets contain. The first two tests feed small texts to fromJson: a wrong field falls back to its
 * default, while a missing id or name rejects the whole record. The others load the bundled
 * records and compare them with tables row by row, so the order of the records is checked along
 * with their values. That order matters because parameters select cabinets and speakers by index.
 */
#include "nq/ampsim/BundledContent.h"
#include "nq/ampsim/cab/CabRecords.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::ampsim;

TEST (CabRecords, ReaderKeepsDefaultsForWrongTypesAndSkipsMalformedEntries)
{
    // The numeric id is taken as the text "7". A width given as text and an openBack given as a
    // number have the wrong type, so 0.6 and false remain. Neither speaker entry is a pair, which
    // leaves the default single speaker at the centre, and the unknown "extra" is ignored.
    const auto cab = CabModel::fromJson (R"({"id": 7, "name": "Box", "width": "0.5", "openBack": 1,
                                             "speakers": [[0.1], [0.2, 0.3, 0.4]], "extra": true})");
    ASSERT_TRUE (cab.has_value());
    EXPECT_EQ (cab->id, "7");
    EXPECT_EQ (cab->width, 0.6);
    EXPECT_FALSE (cab->openBack);
    ASSERT_EQ (cab->speakers.size(), 1u);
    EXPECT_EQ (cab->speakers[0], std::make_pair (0.0, 0.0));
    EXPECT_EQ (cab->depth, 0.28);

    // The whole number 3 is accepted for a fractional field. The one-element entry [100] is
    // dropped and the remaining points are sorted by frequency: 50, 100, 2000.
    const auto speaker = SpeakerModel::fromJson (R"({"id": "s", "name": "S", "reOhms": 3,
                                                     "response": [[2000, 90], [100, 80], [100], [50, 70]]})");
    ASSERT_TRUE (speaker.has_value());
    EXPECT_EQ (speaker->reOhms, 3.0);
    ASSERT_EQ (speaker->response.size(), 3u);
    EXPECT_EQ (speaker->response[0].frequency, 50.0);
    EXPECT_EQ (speaker->response[2].frequency, 2000.0);

    // A pattern given as text is not a list of points, so the default of one point remains.
    const auto mic = MicModel::fromJson (R"({"id": "m", "name": "M", "pattern": "cardioid"})");
    ASSERT_TRUE (mic.has_value());
    ASSERT_EQ (mic->pattern.size(), 1u);
    EXPECT_EQ (mic->pattern[0], (ResponsePoint { 1000.0, 0.5 }));
    EXPECT_TRUE (mic->response.empty());
}

TEST (CabRecords, RecordsWithoutIdOrNameAreRejected)
{
    // Covers a missing id, an empty id, a missing name, an array at the top level, text that does
    // not parse, and an id that is an object. They share one error, so a caller cannot tell them
    // apart by code or message.
    for (const char* text : { R"({"name": "x"})", R"({"id": "", "name": "x"})", R"({"id": "a"})", "[1, 2]", "not json",
                              R"({"id": {"a": 1}, "name": "x"})" })
    {
        SCOPED_TRACE (text);
        const auto cab = CabModel::fromJson (text);
        ASSERT_FALSE (cab.has_value());
        EXPECT_EQ (cab.error().code, nq::core::ErrorCode::invalidRequest);
        EXPECT_EQ (cab.error().message, "Record needs an id and a name");
        EXPECT_FALSE (MicModel::fromJson (text).has_value());
    }
    // Deep nesting never reaches the parser.
    EXPECT_FALSE (
        SpeakerModel::fromJson (R"({"id": "a", "name": "b", "x": )" + juce::String::repeatedString ("[", 5000))
            .has_value());
    // Nor does a whole number past 64 bits, which the parser would wrap (2^64 + 3 into 3 ohms).
    EXPECT_TRUE (SpeakerModel::fromJson (R"({"id": "a", "name": "b", "reOhms": 3})").has_value());
    // 2^64 is 18446744073709551616, so this number is 2^64 + 3. The same record with a plain 3 is
    // accepted just before, which shows that the size of the number causes the rejection.
    EXPECT_FALSE (SpeakerModel::fromJson (R"({"id": "a", "name": "b", "reOhms": 18446744073709551619})").has_value());
}

TEST (CabRecords, BuiltInCabinetsInIndexOrder)
{
    EXPECT_TRUE (bundledText ("cabs_1x12_open_json").has_value());
    struct Row
    {
        const char* id;
        const char* name;
        bool openBack;
        double width, height, depth, openFraction, damping;
        size_t speakers;
        const char* defaultSpeaker;
    };
    // The row position is the index that the model parameter selects, so inserting a cabinet in
    // the middle would change what a stored index means. Closed boxes have an openFraction of 1.0
    // here.
    const Row rows[] {
        { "1x12-open", "1×12 Open", true, 0.5, 0.45, 0.24, 0.6, 0.1, 1, "brit-vardo-50" },
        { "2x12-closed", "2×12 Closed", false, 0.72, 0.5, 0.28, 1.0, 0.3, 2, "brit-lead-60" },
        { "4x12-stack", "4×12 Stack", false, 0.76, 0.76, 0.36, 1.0, 0.2, 4, "brit-rock-75" },
        { "4x10-tweed", "4×10 Tweed", true, 0.61, 0.58, 0.27, 0.5, 0.1, 4, "ten-green-30" },
        { "2x12-vintage", "2×12 Vintage", true, 0.7, 0.55, 0.26, 0.5, 0.1, 2, "brit-brevin-15" },
        { "1x15-bass", "1×15 Bass", false, 0.6, 0.65, 0.45, 1.0, 0.6, 1, "bass-15-300" },
        { "1x8-open", "1×8 Open", true, 0.38, 0.35, 0.2, 0.7, 0.05, 1, "junior-8-20" },
        { "1x10-open", "1×10 Open", true, 0.45, 0.4, 0.22, 0.6, 0.1, 1, "ten-30" },
        { "1x12-closed", "1×12 Closed", false, 0.52, 0.47, 0.3, 1.0, 0.4, 1, "brit-lead-60" },
        { "2x10-open", "2×10 Open", true, 0.6, 0.45, 0.24, 0.6, 0.1, 2, "ten-vintage-60" },
        { "2x12-open", "2×12 Open", true, 0.7, 0.5, 0.26, 0.5, 0.1, 2, "brit-green-25" },
        { "4x12-straight", "4×12 Straight", false, 0.76, 0.76, 0.36, 1.0, 0.3, 4, "brit-lead-60" },
    };
    const auto cabs = CabModel::loadBundled();
    // Must stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ (cabs.size(), std::size (rows));
    for (size_t i = 0; i < cabs.size(); ++i)
    {
        const auto& c = cabs[i];
        const auto& r = rows[i];
        SCOPED_TRACE (r.id);
        EXPECT_EQ (c.id, r.id);
        // The names contain a multiplication sign outside ASCII, so the bytes have to be decoded
        // as UTF-8.
        EXPECT_EQ (c.name, juce::String::fromUTF8 (r.name));
        EXPECT_EQ (c.openBack, r.openBack);
        EXPECT_EQ (c.width, r.width);
        EXPECT_EQ (c.height, r.height);
        EXPECT_EQ (c.depth, r.depth);
        EXPECT_EQ (c.openFraction, r.openFraction);
        EXPECT_EQ (c.damping, r.damping);
        EXPECT_EQ (c.speakers.size(), r.speakers);
        EXPECT_EQ (c.defaultSpeaker, r.defaultSpeaker);
        EXPECT_FALSE (c.description.isEmpty());
    }
    // Four-speaker boxes list top left, top right, bottom left, bottom right.
    const std::vector<std::pair<double, double>> four {
        { -0.17, 0.17 }, { 0.17, 0.17 }, { -0.17, -0.17 }, { 0.17, -0.17 }
    };
    EXPECT_EQ (cabs[2].speakers, four);
}

TEST (CabRecords, BuiltInSpeakersHaveTheirCurvesOnTheTwelfthOctaveGrid)
{
    struct Row
    {
        const char* id;
        double resonance, cone, reOhms, mechanicalQ;
    };
    // Row n is choice n + 1 of the speaker parameter, because "As built" takes the first choice.
    const Row rows[] { { "brit-lead-60", 75, 0.125, 7.3, 5 },      { "brit-vardo-50", 75, 0.125, 6.4, 5 },
                       { "junior-8-20", 120, 0.084, 6.55, 5 },     { "brit-brevin-15", 75, 0.125, 6.4, 5 },
                       { "brit-rock-75", 85, 0.125, 6.77, 5 },     { "brit-green-25", 75, 0.125, 6.7, 5 },
                       { "brit-heavy-30", 85, 0.125, 6.7, 5 },     { "brit-classic-80", 85, 0.125, 6.9, 5 },
                       { "brit-power-100", 75, 0.125, 6.7, 5 },    { "brit-modern-80", 85, 0.125, 6.1, 5 },
                       { "brit-65", 85, 0.125, 6.9, 5 },           { "ten-vintage-60", 115, 0.106, 7.47, 5 },
                       { "ten-green-30", 98, 0.106, 6.4, 5 },      { "ten-30", 93.9, 0.106, 6.0, 5 },
                       { "bass-15-300", 48.1, 0.165, 3.15, 2.989 } };
    const auto speakers = SpeakerModel::loadBundled();
    ASSERT_EQ (speakers.size(), std::size (rows));
    for (size_t i = 0; i < speakers.size(); ++i)
    {
        const auto& s = speakers[i];
        SCOPED_TRACE (rows[i].id);
        EXPECT_EQ (s.id, rows[i].id);
        EXPECT_EQ (s.resonanceHz, rows[i].resonance);
        EXPECT_EQ (s.coneRadius, rows[i].cone);
        EXPECT_EQ (s.reOhms, rows[i].reOhms);
        EXPECT_EQ (s.mechanicalQ, rows[i].mechanicalQ);
        EXPECT_TRUE (s.name.contains (juce::String::fromUTF8 ("″")));
        // Ten octaves of twelve steps give 120 points, and the loop below indexes exactly that
        // many.
        ASSERT_EQ (s.response.size(), 120u);
        for (size_t k = 0; k < 120; ++k)
        {
            // The grid is 20 Hz times 2^(k / 12), rounded to a tenth of a hertz by scaling to 200
            // and dividing by 10 afterwards. k = 0 gives 20, k = 1 gives 21.2, k = 12 gives 40 and
            // k = 119 gives 19330.5. The 12.0 keeps the division fractional; a whole-number
            // division would repeat each octave's first value twelve times.
            EXPECT_NEAR (s.response[k].frequency, std::round (200.0 * std::pow (2.0, k / 12.0)) / 10.0, 1e-9) << k;
            EXPECT_GE (s.response[k].value, 60.0);
            EXPECT_LE (s.response[k].value, 108.0);
        }
    }
    EXPECT_EQ (speakers[0].name, juce::String::fromUTF8 ("12″ Brit Lead 60"));
    // Index 14 is the bass speaker, the last row of the table.
    EXPECT_EQ (speakers[14].totalQ, 0.751);
    EXPECT_EQ (speakers[14].vasLitres, 137.69);
}

TEST (CabRecords, BuiltInMicrophonesAndRooms)
{
    struct Row
    {
        const char* id;
        size_t patternPoints;
        double proximity, radius;
        size_t points;
        double first, last;
    };
    // The last microphone has no response curve, so its zeros for points, first and last mean that
    // there is nothing to compare.
    const Row rows[] { { "dynamic", 5, 1.0, 0.009, 105, 40, 16255 },
                       { "condenser", 4, 1.0, 0.0135, 120, 20, 19330.5 },
                       { "ribbon", 2, 1.0, 0.004, 118, 21.2, 18245.6 },
                       { "dynamic-large", 4, 1.0, 0.014, 108, 40, 19330.5 },
                       { "dynamic-supercardioid", 3, 1.0, 0.01, 105, 40, 19330.5 },
                       { "broadcast", 2, 0.25, 0.018, 9, 20, 20000 },
                       { "measurement", 2, 0.0, 0.003, 0, 0, 0 } };
    const auto mics = MicModel::loadBundled();
    ASSERT_EQ (mics.size(), std::size (rows));
    for (size_t i = 0; i < mics.size(); ++i)
    {
        const auto& m = mics[i];
        SCOPED_TRACE (rows[i].id);
        EXPECT_EQ (m.id, rows[i].id);
        EXPECT_EQ (m.pattern.size(), rows[i].patternPoints);
        EXPECT_EQ (m.proximity, rows[i].proximity);
        EXPECT_EQ (m.diaphragmRadius, rows[i].radius);
        ASSERT_EQ (m.response.size(), rows[i].points);
        // front and back must not be called on an empty vector, which the last microphone has.
        if (!m.response.empty())
        {
            EXPECT_EQ (m.response.front().frequency, rows[i].first);
            EXPECT_EQ (m.response.back().frequency, rows[i].last);
        }
        // The limit of 20 points leaves out the broadcast microphone with its 9 and the
        // measurement microphone with none.
        if (m.response.size() > 20) // the long curves sit near 0 dB around 1 kHz
        {
            for (const auto& p : m.response)
            {
                if (p.frequency > 800 && p.frequency < 1250)
                {
                    EXPECT_NEAR (p.value, 0.0, 1.5) << p.frequency;
                }
            }
        }
    }
    // The points are sampled by fixed index; the sizes asserted in the loop, 5 pattern points and
    // 9 response points, cover them.
    EXPECT_EQ (mics[0].pattern[3], (ResponsePoint { 4000.0, 0.37 }));
    EXPECT_EQ (mics[5].response[4], (ResponsePoint { 9000.0, 2.5 }));

    const auto& rooms = RoomModel::all();
    ASSERT_EQ (rooms.size(), 5u);
    const char* names[] { "No room", "Vocal booth", "Studio, dry", "Live room", "Hall" };
    for (size_t i = 0; i < rooms.size(); ++i)
    {
        EXPECT_EQ (rooms[i].name, names[i]);
        // Entry 0 is the one without a room, so choosing index 0 switches the room off.
        EXPECT_EQ (rooms[i].room.present, i > 0);
    }
    const auto& booth = rooms[1].room;
    // Collecting the fields into a vector compares eleven values at once. The two lists have to
    // keep the same order, because a failure shows positions and not field names.
    EXPECT_EQ (std::vector<double> ({ booth.width, booth.height, booth.length, booth.wallLow, booth.wallMid,
                                      booth.wallHigh, booth.floorLow, booth.floorMid, booth.floorHigh, booth.cabinetX,
                                      booth.rearWallToFront }),
               std::vector<double> ({ 2, 2.4, 1.8, 0.4, 0.7, 0.8, 0.05, 0.25, 0.5, 1.0, 0.5 }));
    EXPECT_EQ (rooms[4].room.length, 30.0);
    EXPECT_EQ (rooms[4].room.rearWallToFront, 3.0);
}
