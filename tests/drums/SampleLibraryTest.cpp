/*
 * Exercises the way from sample files on disk to sound in a drum kit, and the ZIP archive that
 * serves text content. Tests write real FLAC files and a JSON description into a scratch folder,
 * then either read that folder directly or point an environment variable at it and go through the
 * library's own search and sharing. Recordings hold a known formula, so decoded samples and
 * rendered output can be compared frame by frame. Bad input is expected to cost as little as
 * possible: a hit, a zone, or the whole set when nothing playable is left.
 */
#include "SampleFixtures.h"

#include "nq/drums/content/ContentArchive.h"
#include "nq/drums/content/SampleLibrary.h"
#include "nq/drums/engine/DrumKit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

namespace
{
using namespace nq::drums;
using nq::drums::test::fixtureSample;
using nq::drums::test::ScopedEnvironment;
using nq::drums::test::writeFlac;

// Gives each test its own scratch folder for sample sets. The read helper goes straight to the
// folder, past the environment search and the sharing that load does, so rewriting a set and
// reading again sees the new text at once.
class SampleFolder : public ::testing::Test
{
protected:
    // The sample folder lies one level below the scratch root, which leaves room beside it for
    // files that a set must not reach and for rival folders in the search test.
    void SetUp() override
    {
        ASSERT_TRUE (root.get().isDirectory());
        folder = root.get().getChildFile ("samples");
        ASSERT_TRUE (folder.createDirectory());
    }

    // The file name is built from the piece's id, and an existing file is replaced, so one test
    // can write many versions of a set in turn. A failed assertion here leaves just this helper;
    // the test body goes on.
    void writeSet (Piece piece, const juce::String& json) const
    {
        ASSERT_TRUE (
            folder.getChildFile (juce::String ("samples_") + pieceInfo (piece).id + ".json").replaceWithText (json));
    }

    std::shared_ptr<const SamplePiece> read (Piece piece = Piece::crash1) const
    {
        return SampleLibrary::read (folder, piece);
    }

    nq::test::ScratchFolder root;
    juce::File folder;
};

TEST_F (SampleFolder, ReadsZonesInFileOrderWithHitsSortedByPowerAndDecodedChannelMajor)
{
    ASSERT_TRUE (writeFlac (folder.getChildFile ("a.flac"), 3, 300));
    ASSERT_TRUE (writeFlac (folder.getChildFile ("sub/b.flac"), 3, 200));
    ASSERT_TRUE (writeFlac (folder.getChildFile ("c.flac"), 3, 100));
    // Note 49 stands in two zones, the third zone has no notes and the fourth no hits. The powers
    // 0.5, 0.01 and 0.2 are deliberately out of order, and the second hit names no peak.
    writeSet (Piece::crash1, R"({"source": "Fixture room", "sampleRate": 44100, "channels": [0, 0, 0], "zones": [
        {"notes": [49, 57], "hits": [{"file": "a.flac", "power": 0.5, "peak": 0.9}, {"file": "sub/b.flac", "power": 0.01},
                                     {"file": "c.flac", "power": 0.2, "peak": 0.4}]},
        {"notes": [49, 52], "hits": [{"file": "c.flac"}]},
        {"notes": [], "hits": [{"file": "c.flac"}]},
        {"notes": [55]}
    ]})");

    const auto set = read();
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->source, "Fixture room");
    EXPECT_EQ (set->sampleRate, 44100.0);
    EXPECT_TRUE (set->hasCloseChannel);
    ASSERT_EQ (set->zones.size(), 2u); // the zone without notes and the one without hits are dropped

    const auto& zone = set->zones[0];
    // Zones keep the order of the file and the first one holding a note wins, so 49 belongs to
    // zone 0 although zone 1 lists it too.
    EXPECT_EQ (set->zoneFor (49), &zone);
    EXPECT_EQ (set->zoneFor (57), &zone);
    EXPECT_EQ (set->zoneFor (52), &set->zones[1]);
    EXPECT_FALSE (set->hasZone (55));
    ASSERT_EQ (zone.hits.size(), 3u);
    // Hits are sorted from soft to loud, so their order in the file is gone: sub/b.flac comes
    // first, then c.flac, then a.flac.
    EXPECT_FLOAT_EQ (zone.hits[0].power, 0.01f);
    EXPECT_FLOAT_EQ (zone.hits[1].power, 0.2f);
    EXPECT_FLOAT_EQ (zone.hits[2].power, 0.5f);
    // A zone's level is the square root of its loudest hit's power, an amplitude: √0.5 is about
    // 0.707.
    EXPECT_FLOAT_EQ (zone.level, std::sqrt (0.5f));
    // A peak that the file leaves out reads as 0.
    EXPECT_FLOAT_EQ (zone.hits[0].peak, 0.0f);
    EXPECT_FLOAT_EQ (zone.hits[2].peak, 0.9f);

    const auto& hit = zone.hits[1]; // c.flac
    ASSERT_EQ (hit.frames, 100);
    // All frames of one channel lie together, then those of the next: 3 x 100 samples, with
    // channel 2 starting at index 200.
    ASSERT_EQ (hit.samples.size(), 300u);
    // The fixture values are multiples of 1/128, which 24 bits hold exactly, so the tolerance need
    // not cover rounding. The pattern repeats after 64 frames, hence 63 at its end and 99 in its
    // second round.
    for (int c = 0; c < 3; ++c)
        for (int i : { 0, 1, 63, 99 })
            EXPECT_NEAR (hit.channel (c)[i], fixtureSample (c, i), 1.0e-6f) << c << " " << i;

    // The level has a floor above 0: 3.1622778e-5 is the square root of 1e-9.
    EXPECT_NEAR (set->zones[1].level, 3.1622778e-5f, 1.0e-10f); // every power 0
}

TEST_F (SampleFolder, RejectsWholeSetsThatCannotBePlayed)
{
    ASSERT_TRUE (writeFlac (folder.getChildFile ("s.flac"), 2, 100));
    // Valid for a two-channel set, so each case that uses it fails for its own fault and not for
    // its zones.
    const juce::String zones = R"("zones": [{"notes": [49], "hits": [{"file": "s.flac"}]}])";
    struct Case
    {
        const char* what;
        juce::String json;
    };
    // Every row must lose the whole set. The number 1e999 is too large for a double, and a rate
    // given as text is not converted. The 5000 nested brackets are well-formed and sit in a field
    // of no use to the set, so that row fails by depth alone.
    const Case cases[] {
        { "rate 0", R"({"sampleRate": 0, "channels": [1, 2], )" + zones + "}" },
        { "rate missing", R"({"channels": [1, 2], )" + zones + "}" },
        { "rate negative", R"({"sampleRate": -48000, "channels": [1, 2], )" + zones + "}" },
        { "rate as text", R"({"sampleRate": "48000", "channels": [1, 2], )" + zones + "}" },
        { "rate overflowing", R"({"sampleRate": 1e999, "channels": [1, 2], )" + zones + "}" },
        { "one channel", R"({"sampleRate": 48000, "channels": [1], )" + zones + "}" },
        { "four channels", R"({"sampleRate": 48000, "channels": [1, 2, 3, 4], )" + zones + "}" },
        { "channels not a list", R"({"sampleRate": 48000, "channels": 2, )" + zones + "}" },
        { "zones missing", R"({"sampleRate": 48000, "channels": [1, 2]})" },
        { "no zone kept",
          R"({"sampleRate": 48000, "channels": [1, 2], "zones": [{"notes": [49], "hits": [{"file": "none.flac"}]}]})" },
        { "stereo files in a three-channel set", R"({"sampleRate": 48000, "channels": [1, 2, 3], )" + zones + "}" },
        { "not JSON", "sampleRate = 48000" },
        { "top level a list", "[1, 2]" },
        { "nested too deeply", R"({"sampleRate": 48000, "channels": [1, 2], )" + zones + R"(, "x": )" +
                                   juce::String::repeatedString ("[", 5000) + juce::String::repeatedString ("]", 5000) +
                                   "}" },
    };
    for (const auto& c : cases)
    {
        writeSet (Piece::crash1, c.json);
        EXPECT_EQ (read(), nullptr) << c.what;
    }

    // The control: the same zones with a proper rate and channel list do load, so the null results
    // above come from the changed fields.
    writeSet (Piece::crash1, R"({"sampleRate": 48000, "channels": [1, 2], )" + zones + "}");
    EXPECT_NE (read(), nullptr) << "the fixture itself is valid";
    EXPECT_EQ (read (Piece::ride), nullptr) << "no file for the ride";
}

TEST_F (SampleFolder, SkipsHitsThatNameFilesOutsideTheFolderOrNoRegularFile)
{
    ASSERT_TRUE (writeFlac (folder.getChildFile ("good.flac"), 2, 100));
    // A good recording in the right format, so the path is the sole ground for leaving it out. The
    // absolute path, the one with a single step up and the one through sub all lead here.
    const auto outside = root.get().getChildFile ("outside.flac");
    ASSERT_TRUE (writeFlac (outside, 2, 100));
    // A directory can carry the name of a recording; existing is not enough, it must be a regular
    // file.
    ASSERT_TRUE (folder.getChildFile ("folder.flac").createDirectory());
    const auto pipe = folder.getChildFile ("pipe.flac");
    // Opening a named pipe for reading waits until something opens it for writing, so the kind of
    // file has to be checked before it is opened, or the read would hang.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // This one is a regular file inside the folder and fails later, when no decoder accepts it.
    ASSERT_TRUE (folder.getChildFile ("text.flac").replaceWithText ("not audio"));

    // Every bad hit comes before the good one, so a hang or a wrong keep shows.
    writeSet (Piece::crash1, R"({"sampleRate": 48000, "channels": [1, 2], "zones": [{"notes": [49], "hits": [
        {"file": ")" + outside.getFullPathName() +
                                 R"(", "power": 1},
        {"file": "../outside.flac", "power": 1},
        {"file": "sub/../../outside.flac", "power": 1},
        {"file": "~/outside.flac", "power": 1},
        {"file": "folder.flac", "power": 1},
        {"file": "pipe.flac", "power": 1},
        {"file": "text.flac", "power": 1},
        {"file": 7, "power": 1},
        {"file": "good.flac", "power": 1e999},
        {"file": "good.flac", "power": 0.25}]}]})");
    const auto set = read();
    ASSERT_NE (set, nullptr);
    // The first entry for good.flac falls out as well, since its power overflows, although its
    // file is fine. One bad number costs that hit and not the set.
    ASSERT_EQ (set->zones[0].hits.size(), 1u);
    EXPECT_FLOAT_EQ (set->zones[0].hits[0].power, 0.25f);
}

/** Rewrites the frame count a FLAC file's header claims (36 bits of its stream information). */
void claimFrames (const juce::File& file, std::uint64_t frames)
{
    // Just the claim changes; the encoded audio stays as it is, so header and content disagree
    // afterwards.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* b = static_cast<std::uint8_t*> (bytes.getData());
    ASSERT_EQ (std::memcmp (b, "fLaC", 4), 0);
    // Stream information starts at byte 8; its frame count fills the low 4 bits of byte 21 and bytes 22 to 25.
    b[21] = static_cast<std::uint8_t> ((b[21] & 0xF0) | ((frames >> 32) & 0x0F));
    // The high byte goes first. For 2^35 frames the low half of byte 21 becomes 8 and these four
    // bytes become 0. The upper half of byte 21 belongs to another field and is kept above.
    for (int k = 0; k < 4; ++k)
        b[22 + k] = static_cast<std::uint8_t> (frames >> (8 * (3 - k)));
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

TEST_F (SampleFolder, BoundsWhatRecordingsMayCost)
{
    ASSERT_TRUE (writeFlac (folder.getChildFile ("short.flac"), 2, 5000));
    // One frame more than the minute allowed at 8 kHz, so this tests the limit exactly.
    ASSERT_TRUE (writeFlac (folder.getChildFile ("long.flac"), 2, 480001));
    ASSERT_TRUE (writeFlac (folder.getChildFile ("huge.flac"), 2, 4096));
    // At 2 channels of 4-byte samples, 2^35 frames would take 256 GiB. A reader that sized its
    // buffer by the header would ask for that much before decoding anything.
    claimFrames (folder.getChildFile ("huge.flac"), std::uint64_t { 1 } << 35);
    ASSERT_TRUE (writeFlac (folder.getChildFile ("cut.flac"), 2, 4096 * 4));
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (folder.getChildFile ("cut.flac").loadFileAsData (bytes));
        // The front half stays, header included, so the file opens normally and then runs out of
        // audio.
        ASSERT_TRUE (folder.getChildFile ("cut.flac").replaceWithData (bytes.getData(), bytes.getSize() / 2));
    }

    // At 8 kHz, the lowest rate a set may have, a minute is 480000 frames.
    writeSet (Piece::crash1, R"({"sampleRate": 8000, "channels": [1, 2], "zones": [{"notes": [49], "hits": [
        {"file": "long.flac", "power": 0.9}, {"file": "huge.flac", "power": 0.8}, {"file": "cut.flac", "power": 0.7},
        {"file": "short.flac", "power": 0.1}]}]})");
    const auto set = read();
    ASSERT_NE (set, nullptr);
    // The three costly or broken recordings are dropped one by one, and the short one listed after
    // them is still read.
    ASSERT_EQ (set->zones[0].hits.size(), 1u);
    EXPECT_EQ (set->zones[0].hits[0].frames, 5000);

    // Once the set's memory bound is reached, no further recording is kept, in this zone or later ones.
    writeSet (Piece::crash1, R"({"sampleRate": 48000, "channels": [1, 2], "zones": [
        {"notes": [49], "hits": [{"file": "short.flac", "power": 0.1}, {"file": "short.flac", "power": 0.2}, {"file": "short.flac", "power": 0.3}]},
        {"notes": [52], "hits": [{"file": "short.flac", "power": 0.1}]}]})");
    // Memory is counted as decoded floats: 5000 frames x 2 channels x 4 bytes = 40000 bytes. The
    // bound below is 100000, so two hits fit with 80000 and a third would need 120000.
    const std::int64_t oneHit = 5000 * 2 * 4;
    const auto bounded = SampleLibrary::read (folder, Piece::crash1, 2 * oneHit + oneHit / 2);
    ASSERT_NE (bounded, nullptr);
    // The second zone gets no hit within the bound and is dropped like any zone without hits.
    ASSERT_EQ (bounded->zones.size(), 1u);
    EXPECT_EQ (bounded->zones[0].hits.size(), 2u);
    // With the default bound the same file keeps both zones, so it was the bound that removed one.
    EXPECT_EQ (SampleLibrary::read (folder, Piece::crash1)->zones.size(), 2u);
}

TEST_F (SampleFolder, FolderSearchFollowsTheEnvironmentAndTheUserFolder)
{
    const auto user = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Tolvane/Content/Kettavo/samples");
    ASSERT_TRUE (user.createDirectory());
    ASSERT_TRUE (user.getChildFile ("samples_ride.json").replaceWithText ("{}"));
    const auto content = root.get().getChildFile ("content");
    ASSERT_TRUE (content.getChildFile ("samples").createDirectory());
    ASSERT_TRUE (content.getChildFile ("samples/samples_hihat.json").replaceWithText ("{}"));
    const auto empty = root.get().getChildFile ("empty");
    ASSERT_TRUE (empty.createDirectory());
    // A JSON file whose name does not start with samples_ does not make a folder count as holding
    // sets. The files that do count hold just an empty object, so the search goes by name and not
    // by content.
    ASSERT_TRUE (empty.getChildFile ("readme.json").replaceWithText ("{}"));
    writeSet (Piece::ride, "{}");

    struct Case
    {
        // An empty optional leaves the variable unset, which differs from a variable set to an
        // empty text; the last case covers the latter.
        std::optional<std::string> samples, content;
        juce::File expected;
    };
    const auto path = [] (const juce::File& f) { return f.getFullPathName().toStdString(); };
    // The order is the samples variable, then the samples folder under the content variable, then
    // the user's folder. A folder without sets is passed over: with the empty folder and content
    // both given, content's samples wins. The word off ends the search at once, even though
    // content has sets.
    const Case cases[] {
        { std::nullopt, std::nullopt, user },    { path (folder), path (content), folder },
        { "off", path (content), juce::File() }, { path (empty), path (content), content.getChildFile ("samples") },
        { path (empty), std::nullopt, user },    { std::string(), std::string(), user },
    };
    for (const auto& c : cases)
    {
        ScopedEnvironment samples ("KETTAVO_SAMPLES", c.samples);
        ScopedEnvironment contentVariable ("KETTAVO_CONTENT", c.content);
        EXPECT_EQ (SampleLibrary::folder().getFullPathName().toStdString(), c.expected.getFullPathName().toStdString())
            << c.samples.value_or ("(unset)") << " / " << c.content.value_or ("(unset)");
    }

    // "Off" is a folder name like any other, relative to the working directory.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (root.get().getChildFile ("Off").createDirectory());
    ASSERT_TRUE (root.get().getChildFile ("Off/samples_hihat.json").replaceWithText ("{}"));
    // The relative name can be found only from the scratch root, so the working directory has to
    // change for this part.
    ASSERT_TRUE (root.get().setAsCurrentWorkingDirectory());
    {
        ScopedEnvironment samples ("KETTAVO_SAMPLES", "Off");
        EXPECT_EQ (SampleLibrary::folder().getFullPathName().toStdString(),
                   root.get().getChildFile ("Off").getFullPathName().toStdString());
    }
    // The working directory belongs to the whole process and must be put back before the scratch
    // folder goes. The check above is an EXPECT, so a mismatch there still reaches this line.
    previous.setAsCurrentWorkingDirectory();
    user.getParentDirectory().getParentDirectory().getParentDirectory().deleteRecursively();
}

TEST_F (SampleFolder, LoadSharesALiveSetAndLooksAgainForMissingOnes)
{
    // Load takes no folder, so the variable has to lead it to this one.
    ScopedEnvironment samples ("KETTAVO_SAMPLES", folder.getFullPathName().toStdString());
    ASSERT_TRUE (writeFlac (folder.getChildFile ("r.flac"), 2, 100));
    writeSet (
        Piece::ride,
        R"({"source": "first", "sampleRate": 48000, "channels": [1, 2], "zones": [{"notes": [51], "hits": [{"file": "r.flac"}]}]})");

    auto ride = SampleLibrary::load (Piece::ride);
    ASSERT_NE (ride, nullptr);
    // This first miss matters for the end of the test, where the same piece must load once its
    // file exists.
    EXPECT_EQ (SampleLibrary::load (Piece::crash1), nullptr);

    // The two versions differ in their source text, which tells whether a later load gave the held
    // set or read the file again.
    writeSet (
        Piece::ride,
        R"({"source": "second", "sampleRate": 48000, "channels": [1, 2], "zones": [{"notes": [51], "hits": [{"file": "r.flac"}]}]})");
    EXPECT_EQ (SampleLibrary::load (Piece::ride), ride) << "a set still held is shared, not read again";
    // Drops the last holder. The library does not keep the set alive itself, so the next load has
    // to read the file.
    ride.reset();
    const auto reloaded = SampleLibrary::load (Piece::ride);
    ASSERT_NE (reloaded, nullptr);
    EXPECT_EQ (reloaded->source, "second");

    writeSet (Piece::crash1,
              R"({"sampleRate": 48000, "channels": [1, 2], "zones": [{"notes": [49], "hits": [{"file": "r.flac"}]}]})");
    EXPECT_NE (SampleLibrary::load (Piece::crash1), nullptr) << "a missing set is not remembered as missing";

    ScopedEnvironment off ("KETTAVO_SAMPLES", "off");
    EXPECT_EQ (SampleLibrary::load (Piece::hihat), nullptr);
}

TEST_F (SampleFolder, AKitPlaysInstalledCymbalSamplesAndModelsForTheRest)
{
    ScopedEnvironment samples ("KETTAVO_SAMPLES", folder.getFullPathName().toStdString());
    ASSERT_TRUE (writeFlac (folder.getChildFile ("crash.flac"), 3, 4000));
    writeSet (Piece::crash1, R"({"source": "Fixture crash", "sampleRate": 48000, "channels": [0, 0, 0],
                                 "zones": [{"notes": [49, 55], "hits": [{"file": "crash.flac", "power": 1, "peak": 0.25}]}]})");

    // The kit knows its samples as soon as it is built, before prepare, so the variable and the
    // files must be in place by now.
    DrumKit kit;
    EXPECT_TRUE (kit.hasSamplesFor (Piece::crash1));
    EXPECT_EQ (kit.samplesSource (Piece::crash1), "Fixture crash");
    for (const Piece piece : { Piece::kick, Piece::hihat, Piece::crash2, Piece::ride, Piece::fx })
        EXPECT_FALSE (kit.hasSamplesFor (piece)) << pieceInfo (piece).id;

    kit.prepare (48000.0, 256);
    KitSettings settings;
    // Without variation, and with settings equal to their references, the sampler has nothing to
    // retune or damp, so the recording comes out unchanged and can be compared with the fixture
    // formula.
    for (auto& piece : settings.pieces)
        piece.variation = 0.0f;
    settings.references = settings.pieces;
    kit.setSettings (settings);
    kit.noteOn (49, 1.0f);
    std::vector<float> left (256), right (256);
    kit.render (left.data(), right.data(), 256);

    // The crash's close signal is the recording's close channel; its model stays silent.
    const float* close = kit.pieceBuffer (Piece::crash1, 0);
    for (int k : { 3, 40, 100, 255 })
        EXPECT_NEAR (close[k], fixtureSample (0, k), 1.0e-6f) << k;
    EXPECT_FALSE (kit.getInstrument (Piece::crash1).isActive());

    // A piece without samples still plays its model.
    kit.noteOn (57, 1.0f);
    kit.render (left.data(), right.data(), 256);
    EXPECT_TRUE (kit.getInstrument (Piece::crash2).isActive());
    float peak = 0.0f;
    for (float x : left)
    {
        ASSERT_TRUE (std::isfinite (x));
        peak = std::max (peak, std::abs (x));
    }
    EXPECT_GT (peak, 1.0e-4f);
}

TEST (ContentArchive, FindsEntriesByExactPathAndServesThreadsAtOnce)
{
    const auto big = juce::String::repeatedString ("{\"mode\": 123.5}, ", 40000);
    // The first entry is a bare folder. It does not show up among the paths, and loading it gives
    // an empty string.
    const auto zip = nq::drums::test::zipOf (
        { { "bodies/", {} }, { "bodies/body_kick.json", big }, { "measured/measured_kick.json", "{\"a\": 1}" } });
    const ContentArchive archive (zip.getData(), zip.getSize());

    EXPECT_EQ (archive.paths(), juce::StringArray ({ "bodies/body_kick.json", "measured/measured_kick.json" }));
    EXPECT_TRUE (archive.contains ("bodies/body_kick.json"));
    EXPECT_FALSE (archive.contains ("Bodies/body_kick.json"));
    EXPECT_FALSE (archive.contains ("measured/measured_fx.json"));
    EXPECT_EQ (archive.loadText ("measured/measured_kick.json"), "{\"a\": 1}");
    // Case counts in a path, and an unknown path gives an empty string instead of an error;
    // contains is the call that tells an absent entry from an empty one.
    EXPECT_EQ (archive.loadText ("Bodies/body_kick.json"), juce::String());
    EXPECT_EQ (archive.loadText ("bodies/"), juce::String());

    // Each thread writes its own string in an array of fixed size, so the threads share nothing
    // but the archive. The entry is about 680000 characters long, which gives the reads time to
    // overlap.
    std::array<juce::String, 4> texts;
    std::vector<std::thread> threads;
    for (auto& text : texts)
        threads.emplace_back ([&archive, &text] { text = archive.loadText ("bodies/body_kick.json"); });
    // The strings may be read only after every thread has been joined.
    for (auto& thread : threads)
        thread.join();
    for (const auto& text : texts)
        EXPECT_EQ (text, big);

    // This build ships no measured content: the compiled-in archive is a valid, empty one.
    EXPECT_TRUE (EmbeddedContent::paths().isEmpty());
    EXPECT_FALSE (EmbeddedContent::contains ("measured/measured_kick.json"));
    EXPECT_EQ (EmbeddedContent::loadText ("bodies/body_kick.json"), juce::String());
}
} // namespace
