/*
 * Feeds content files with absurd numbers to the sample, body and measurement libraries and
 * expects each to be refused with a log line, while a kit built over such files still plays finite
 * sound. The table tests start from a valid fixture, change one thing, write it as JSON, read it
 * back through the library and compare the result and the log with the expected key. A plain,
 * unchanged case in each table shows that the fixture itself reads, so a refusal comes from the
 * change. The kit tests point environment variables at the scratch folder before building a
 * DrumKit and then strike it.
 */
#include "BodyFixtures.h"
#include "SampleFixtures.h"

#include "nq/drums/content/BodyLibrary.h"
#include "nq/drums/content/MeasurementLibrary.h"
#include "nq/drums/content/SampleLibrary.h"
#include "nq/drums/engine/DrumKit.h"
#include "nq/test/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace nq::drums;
using namespace nq::drums::test;

/** The member or element at a dotted path ("zones.0.hits.1.power") of a JSON value; null when absent. */
juce::var* find (juce::var& root, const juce::String& path)
{
    // The walk moves one step per token: in "zones.0.hits", "zones" is looked up as a member, "0"
    // indexes the array found there, and "hits" is a member again. The pointer leads into the
    // caller's value, so writing through it edits the document in place.
    juce::var* at = &root;
    for (const auto& step : juce::StringArray::fromTokens (path, ".", {}))
    {
        // A step into an array must be all digits and below its size; a name or an index past the
        // end ends the walk with null.
        if (auto* list = at->getArray())
            at = step.containsOnly ("0123456789") && step.getIntValue() < list->size()
                     ? &list->getReference (step.getIntValue())
                     : nullptr;
        else if (auto* object = at->getDynamicObject())
            at = object->getProperties().getVarPointer (step);
        else
            at = nullptr;
        if (at == nullptr)
            return nullptr;
    }
    return at;
}

/** A change of one fixture: a path set to a value, or any other edit. */
struct Edit
{
    const char* what;
    std::function<void (juce::var&)> apply;
    // Null means that the edited file must still be read and nothing refused.
    const char* key; ///< the member the log line must name
};

Edit setting (const char* what, const char* path, juce::var value, const char* key)
{
    // The path is copied into a juce::String and the value captured by copy, because the edit runs
    // long after this function has returned. ASSERT_NE leaves only the lambda, so a path that the
    // fixture lacks is reported as a failure and nothing is written through null.
    return { what,
             [path = juce::String (path), value] (juce::var& json)
             {
                 auto* member = find (json, path);
                 ASSERT_NE (member, nullptr) << path;
                 *member = value;
             },
             key };
}

// Non-finite samples are counted apart from the peak, so one infinity can't hide how loud the
// finite samples were.
struct Played
{
    float peak = 0.0f;
    int nonFinite = 0;
};

/** Strikes every piece of a kit built over the current content and renders it ringing. */
Played playEveryPiece (DrumKit& kit)
{
    // The kit is prepared and given its settings before the first strike; both calls come once, so
    // all strikes run on one continuous kit.
    kit.prepare (48000.0, 256);
    KitSettings settings;
    settings.references = settings.pieces;
    kit.setSettings (settings);
    std::vector<float> left (256), right (256);
    Played played;
    // Each strike is rendered for 16 blocks of 256 samples, 4096 samples or about 85 ms at 48 kHz.
    // Nothing is reset in between, so a piece still ringing adds to the next and the peak covers
    // the mix.
    for (const int note : { 36, 38, 42, 49, 51, 57, 45 })
    {
        kit.noteOn (note, 1.0f);
        for (int block = 0; block < 16; ++block)
        {
            kit.render (left.data(), right.data(), 256);
            for (const auto* side : { &left, &right })
                for (const float x : *side)
                {
                    played.nonFinite += std::isfinite (x) ? 0 : 1;
                    played.peak = std::isfinite (x) ? std::max (played.peak, std::abs (x)) : played.peak;
                }
        }
    }
    return played;
}

class HostileContent : public ::testing::Test
{
protected:
    void SetUp() override { folder = root.get(); }

    /** Reads back the refusal of a file: the log must name the file and the key. */
    void expectRefusal (const juce::String& log, const juce::String& fileName, const char* key, const char* what)
    {
        // The log text is German, so the tests look for its literal wording; "abgelehnt" means
        // refused.
        EXPECT_TRUE (log.contains ("Kettavo-Inhalt abgelehnt")) << what << ": " << log;
        EXPECT_TRUE (log.contains (fileName)) << what << ": " << log;
        // The key is searched with its quotation marks, so "note" isn't satisfied by a line that
        // names "notes".
        EXPECT_TRUE (log.contains (juce::String ("\"") + key + "\"")) << what << ": " << log;
    }

    /** Without a key the file reads and nothing is refused; with one it is refused, naming the file and the key. */
    void expectReadOrRefusal (bool read, const juce::String& log, const juce::String& fileName, const char* key,
                              const char* what)
    {
        // The two outcomes exclude each other: a file that reads must leave no refusal in the log,
        // and a refused one must return nothing and say why.
        if (key == nullptr)
        {
            EXPECT_TRUE (read) << what;
            EXPECT_FALSE (log.contains ("abgelehnt")) << what << ": " << log;
            return;
        }
        EXPECT_FALSE (read) << what;
        expectRefusal (log, fileName, key, what);
    }

    ScratchFolder root;
    juce::File folder;
    nq::test::LogCapture log;
};

// A member without enclosing braces, made to be placed inside the object that sampleSet writes.
const juce::String sampleZones = R"("zones": [{"notes": [49], "hits": [{"file": "s.flac", "power": 1, "peak": 0.5}]}])";

// The rate comes as text and goes into the JSON unchanged, so a case can use a spelling such as
// 1e15.
juce::String sampleSet (const juce::String& rate, const juce::String& zones = sampleZones)
{
    return R"({"source": "Fixture", "sampleRate": )" + rate + R"(, "channels": [1, 2], )" + zones + "}";
}

// Repeats one hit and one zone as often as asked, which lets a case exceed a count while each
// entry stays valid. The notes are a comma-separated text: "49, 300" gives a zone with one usable
// note and one out of range.
juce::String zonesWith (const juce::String& notes, const juce::String& hit, int hits = 1, int zones = 1)
{
    juce::StringArray hitList, zoneList;
    for (int h = 0; h < hits; ++h)
        hitList.add (hit);
    for (int z = 0; z < zones; ++z)
        zoneList.add (R"({"notes": [)" + notes + R"(], "hits": [)" + hitList.joinIntoString (", ") + "]}");
    return R"("zones": [)" + zoneList.joinIntoString (", ") + "]";
}

TEST_F (HostileContent, SampleSetsWithANumberOutOfRangeAreRefusedWithALogLine)
{
    // The sets name s.flac, so it is written before any of them is read; its two channels match
    // the "channels" list in the JSON.
    ASSERT_TRUE (writeFlac (folder.getChildFile ("s.flac"), 2, 400));
    const juce::String hit = R"({"file": "s.flac", "power": 1, "peak": 0.5})";
    // The remainder keeps each note within 0 to 127, so only the length of the list is out of
    // bounds. With 200 entries, notes 0 to 71 appear twice.
    juce::StringArray manyNotes;
    for (int n = 0; n < 200; ++n)
        manyNotes.add (juce::String (n % 128));
    struct Case
    {
        const char* what;
        juce::String json;
        const char* key; ///< null: the set is played
    };
    // 8000 and 384000 are read, while 4000 and 1000000 are refused, which brackets the accepted
    // rates from both sides. 3e38 still fits a float, whose largest value is about 3.4e38, so a
    // test for infinity alone wouldn't catch it.
    const Case cases[] {
        { "a plain set", sampleSet ("48000"), nullptr },
        { "the lowest rate", sampleSet ("8000"), nullptr },
        { "the highest rate", sampleSet ("384000"), nullptr },
        { "a rate of 1e15", sampleSet ("1e15"), "sampleRate" },
        { "a rate of 4 kHz", sampleSet ("4000"), "sampleRate" },
        { "a rate of 1 MHz", sampleSet ("1000000"), "sampleRate" },
        { "a power of 3e38", sampleSet ("48000", zonesWith ("49", R"({"file": "s.flac", "power": 3e38})")), "power" },
        { "a power of -3e38", sampleSet ("48000", zonesWith ("49", R"({"file": "s.flac", "power": -3e38})")), "power" },
        { "a peak of 1e30", sampleSet ("48000", zonesWith ("49", R"({"file": "s.flac", "peak": 1e30})")), "peak" },
        { "a negative peak", sampleSet ("48000", zonesWith ("49", R"({"file": "s.flac", "peak": -1})")), "peak" },
        { "note 300", sampleSet ("48000", zonesWith ("49, 300", hit)), "notes" },
        { "note -5", sampleSet ("48000", zonesWith ("-5", hit)), "notes" },
        { "200 notes in a zone", sampleSet ("48000", zonesWith (manyNotes.joinIntoString (", "), hit)), "notes" },
        { "2000 hits in a zone", sampleSet ("48000", zonesWith ("49", hit, 2000)), "hits" },
        { "200 zones", sampleSet ("48000", zonesWith ("49", hit, 1, 200)), "zones" },
    };
    for (const auto& c : cases)
    {
        // Each case overwrites the same file, so the folder holds one crash set at a time.
        ASSERT_TRUE (folder.getChildFile ("samples_crash1.json").replaceWithText (c.json));
        // The result is dropped on purpose: lines logged before this read must not count for the
        // case.
        log.take();
        const auto set = SampleLibrary::read (folder, Piece::crash1);
        expectReadOrRefusal (set != nullptr, log.take(), "samples_crash1.json", c.key, c.what);
    }
}

TEST_F (HostileContent, AKitOverASampleSetWithAnAbsurdRatePlaysItsModelCymbal)
{
    ASSERT_TRUE (writeFlac (folder.getChildFile ("s.flac"), 2, 48000));
    ASSERT_TRUE (folder.getChildFile ("samples_crash1.json").replaceWithText (sampleSet ("1e15")));
    // The variable is set before the kit is built, since the kit is asked about its samples right
    // after construction. Being declared first, it also outlives the kit.
    ScopedEnvironment samples ("KETTAVO_SAMPLES", folder.getFullPathName().toStdString());
    DrumKit kit;
    EXPECT_FALSE (kit.hasSamplesFor (Piece::crash1));
    const auto played = playEveryPiece (kit);
    // A refused set must neither break the output nor silence the kit, so both finiteness and a
    // minimum level are checked.
    EXPECT_EQ (played.nonFinite, 0);
    EXPECT_GT (played.peak, 1.0e-4f);
}

// Each entry changes a valid body in one respect. Single values that the fixture already has go
// through setting(); the lambdas replace a whole list or add a member, which a path lookup can't
// do for a member that is absent.
std::vector<Edit> bodyEdits()
{
    return {
        { "a plain body", [] (juce::var&) {}, nullptr },
        { "10000 modes",
          [] (juce::var& body)
          {
              // Each frequency is an ordinary 500 Hz, so the number of modes is the only thing to
              // refuse.
              std::vector<double> frequencies (10000, 500.0);
              *find (body, "modes") = modesOf (frequencies);
          },
          "modes" },
        setting ("an amplitude of 3e38", "zones.0.hits.1.mics.close.amplitude.0", 3.0e38, "amplitude"),
        setting ("an amplitude of -3e38", "zones.0.hits.2.mics.far.amplitude.3", -3.0e38, "amplitude"),
        setting ("an early amplitude of 1e20", "zones.0.hits.0.mics.close.earlyAmplitude.1", 1.0e20, "earlyAmplitude"),
        setting ("a bloom of 3e38", "zones.0.hits.0.mics.close.bloom.2", 3.0e38, "bloom"),
        setting ("a rise of -1e30", "zones.0.hits.0.mics.close.rise.2", -1.0e30, "rise"),
        setting ("a phase of 1e30", "zones.0.hits.0.mics.close.phase.0", 1.0e30, "phase"),
        setting ("a microphone peak of 1e30", "zones.0.hits.0.mics.close.peak", 1.0e30, "peak"),
        setting ("a negative hit peak", "zones.0.hits.0.peak", -2.0, "peak"),
        setting ("a power of 3e38", "zones.0.hits.0.power", 3.0e38, "power"),
        setting ("a negative decay", "modes.3.decayPerSecond", -5.0, "decayPerSecond"),
        setting ("a negative early decay", "modes.0.earlyDecay", -40.0, "earlyDecay"),
        setting ("a negative frequency", "modes.1.frequency", -100.0, "frequency"),
        setting ("a frequency of 1e9", "modes.1.frequency", 1.0e9, "frequency"),
        setting ("a negative rate", "sampleRate", -48000.0, "sampleRate"),
        setting ("a rate of 1e15", "sampleRate", 1.0e15, "sampleRate"),
        setting ("note 1000", "zones.0.notes.0", 1000, "notes"),
        { "a zone decay list with a negative decay",
          [] (juce::var& body) {
              // The bad value stands fourth among valid ones, so looking at the first entry alone
              // wouldn't find it.
              body["zones"][0].getDynamicObject()->setProperty ("decayPerSecond",
                                                                numbers ({ 5, 5, 5, -5, 5, 5, 5, 5 }));
          },
          "decayPerSecond" },
        { "a glide depth of 3e38",
          [] (juce::var& body) {
              body.getDynamicObject()->setProperty ("nonlinearity", jsonObject ({ { "beta", 3.0e38 } }));
          },
          "beta" },
        { "a residual level of 3e38 tenths of a dB",
          [] (juce::var& body)
          {
              // Two centres, two times and two rows of two levels fit together, so the level of
              // 3e38 is the only reason to refuse the block. The object is held by reference, so
              // setProperty changes the body itself.
              find (body, "zones.0.hits.0.mics.close")
                  ->getDynamicObject()
                  ->setProperty ("residual",
                                 jsonObject ({ { "centres", numbers ({ 100, 1000 }) },
                                               { "times", numbers ({ 0, 0.1 }) },
                                               { "bandsDeciDb", jsonArray ({ numbers ({ -400, 3.0e38 }),
                                                                             numbers ({ -400, -500 }) }) } }));
          },
          "bandsDeciDb" },
        { "a residual time of 1e9 s",
          [] (juce::var& body)
          {
              // One centre and one row of two levels match the two times, which leaves the time of
              // 1e9 as the odd value.
              find (body, "zones.0.hits.0.mics.close")
                  ->getDynamicObject()
                  ->setProperty ("residual",
                                 jsonObject ({ { "centres", numbers ({ 100 }) },
                                               { "times", numbers ({ 0, 1.0e9 }) },
                                               { "bandsDeciDb", jsonArray ({ numbers ({ -400, -500 }) }) } }));
          },
          "times" },
    };
}

TEST_F (HostileContent, BodyFilesWithANumberOutOfRangeAreRefusedWithALogLine)
{
    const auto& none = EmbeddedContent::archive();
    for (const auto& edit : bodyEdits())
    {
        // A fresh body is built for each edit. Copies of a juce::var share the objects inside, so
        // editing a copy of one common body would carry changes into the later cases.
        auto body = smallBody();
        edit.apply (body);
        ASSERT_TRUE (folder.getChildFile ("body_snare.json").replaceWithText (textOf (body)));
        log.take();
        // The file is read from the folder that is passed in, without going through
        // KETTAVO_CONTENT.
        const auto read = BodyLibrary::read (folder, "body_snare.json", none);
        expectReadOrRefusal (read != nullptr, log.take(), "body_snare.json", edit.key, edit.what);
    }
}

/** A measured piece of one zone and one hit whose close signal has a mode and two bands. */
juce::var measuredPiece()
{
    // The band table has one row per centre and one column per time, here two rows of three
    // levels. The edit path "bands.1.2" therefore reaches the last level, -55.
    const auto signal = jsonObject (
        { { "peak", 0.5 },
          { "modes", jsonArray ({ jsonObject ({ { "frequency", 200.0 }, { "t60", 0.5 }, { "amplitude", 0.25 } }) }) },
          { "bandCentres", numbers ({ 100, 1000 }) },
          { "times", numbers ({ 0, 0.1, 0.2 }) },
          { "bands", jsonArray ({ numbers ({ -30, -40, -50 }), numbers ({ -35, -45, -55 }) }) } });
    return jsonObject (
        { { "source", "Fixture" },
          { "tune", 0.0 },
          { "zones",
            jsonArray ({ jsonObject (
                { { "note", 38 },
                  { "hits", jsonArray ({ jsonObject ({ { "velocity", 0.5 }, { "close", signal } }) }) } }) }) } });
}

TEST_F (HostileContent, MeasuredPiecesWithANumberOutOfRangeAreRefusedWithALogLine)
{
    const std::vector<Edit> edits {
        { "a plain piece", [] (juce::var&) {}, nullptr },
        setting ("an amplitude of 3e38", "zones.0.hits.0.close.modes.0.amplitude", 3.0e38, "amplitude"),
        setting ("an amplitude of -3e38", "zones.0.hits.0.close.modes.0.amplitude", -3.0e38, "amplitude"),
        setting ("a negative T60", "zones.0.hits.0.close.modes.0.t60", -1.0, "t60"),
        setting ("a negative frequency", "zones.0.hits.0.close.modes.0.frequency", -5.0, "frequency"),
        setting ("a band level of 3e38 dB", "zones.0.hits.0.close.bands.1.2", 3.0e38, "bands"),
        setting ("a negative band centre", "zones.0.hits.0.close.bandCentres.0", -100.0, "bandCentres"),
        setting ("a negative time", "zones.0.hits.0.close.times.1", -0.1, "times"),
        setting ("a peak of 1e30", "zones.0.hits.0.close.peak", 1.0e30, "peak"),
        setting ("a velocity of 3", "zones.0.hits.0.velocity", 3.0, "velocity"),
        setting ("a tune of a million semitones", "tune", 1.0e6, "tune"),
        setting ("note 500", "zones.0.note", 500, "note"),
        { "5000 modes",
          [] (juce::var& piece)
          {
              // All 5000 entries share one object, which does no harm because the piece is only
              // turned into text; the text holds 5000 separate modes.
              std::vector<juce::var> modes (
                  5000, jsonObject ({ { "frequency", 200.0 }, { "t60", 0.5 }, { "amplitude", 0.001 } }));
              *find (piece, "zones.0.hits.0.close.modes") = jsonArray (modes);
          },
          "modes" },
    };
    const auto& none = EmbeddedContent::archive();
    for (const auto& edit : edits)
    {
        // Built anew for each edit, for the same reason as the bodies: an earlier edit must not
        // remain in the next case.
        auto piece = measuredPiece();
        edit.apply (piece);
        ASSERT_TRUE (folder.getChildFile ("measured_snare.json").replaceWithText (textOf (piece)));
        log.take();
        const auto read = MeasurementLibrary::read (folder, Piece::snare, none);
        expectReadOrRefusal (read != nullptr, log.take(), "measured_snare.json", edit.key, edit.what);
    }
}

TEST_F (HostileContent, AKitOverExtremeBodiesAndMeasurementsPlaysFinitelyAndBelowClipping)
{
    // The loudest and the broken: each file alone made every sample NaN or peaked far above full scale.
    const auto bodies = folder.getChildFile ("bodies");
    // Under the content folder the bodies lie in a subfolder "bodies", while the measured piece
    // below goes into the folder itself.
    ASSERT_TRUE (bodies.createDirectory());
    auto loud = smallBody();
    *find (loud, "zones.0.hits.2.mics.close.amplitude.0") = 3.0e38;
    ASSERT_TRUE (bodies.getChildFile ("body_snare.json").replaceWithText (textOf (loud)));
    auto decaying = smallBody();
    // The broken decay goes into modes 0 to 7, unlike the table case, which changes a single mode.
    for (int m = 0; m < 8; ++m)
        *find (decaying, "modes." + juce::String (m) + ".decayPerSecond") = -50.0;
    ASSERT_TRUE (bodies.getChildFile ("body_kick.json").replaceWithText (textOf (decaying)));
    // The fixture's zone has note 38; it is moved to 45 for the tom1 file, and 45 is among the
    // notes that playEveryPiece strikes.
    auto measured = measuredPiece();
    *find (measured, "zones.0.hits.0.close.modes.0.t60") = -0.5;
    *find (measured, "zones.0.note") = 45;
    ASSERT_TRUE (folder.getChildFile ("measured_tom1.json").replaceWithText (textOf (measured)));

    // Both variables must be in place before the kit is built, as it is asked about its content
    // with no loading call in between.
    ScopedEnvironment content ("KETTAVO_CONTENT", folder.getFullPathName().toStdString());
    ScopedEnvironment samples ("KETTAVO_SAMPLES", "off");
    DrumKit kit;
    EXPECT_FALSE (kit.hasBodyFor (Piece::snare));
    EXPECT_FALSE (kit.hasBodyFor (Piece::kick));
    EXPECT_FALSE (kit.hasMeasurement (Piece::tom1));
    const auto played = playEveryPiece (kit);
    EXPECT_EQ (played.nonFinite, 0);
    EXPECT_GT (played.peak, 1.0e-4f);
    // 8.0 is about 18 dB above full scale, so this bound catches levels that run away and not
    // moderate peaks over 1.0.
    EXPECT_LT (played.peak, 8.0f);
    // The log is first taken here, so it covers the building of the kit as well as the playing.
    const auto logged = log.take();
    for (const char* file : { "body_snare.json", "body_kick.json", "measured_tom1.json" })
        EXPECT_TRUE (logged.contains (file)) << logged;
}
} // namespace
