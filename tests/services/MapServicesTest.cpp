/*
 * Checks the two services that keep expression maps and drum maps as JSON files and assign them to
 * tracks. Both list their built-in maps first and then the user's files, whose ids are "user:" and
 * the file name. The fixture gives each service its own folder; tests put files there directly or
 * import them, then check the lists, the tracks' maps, the undo steps and the error texts. Drum
 * maps can also follow from a track's instrument, so fake descriptions are put into the engine's
 * plug-in list for that. The last tests feed in ids and files that must be refused without harm to
 * other files and without blocking.
 */
#include "ServicesFixture.h"

#include "nq/engine/EngineContext.h"
#include "nq/services/midi/DrumMapService.h"
#include "nq/services/midi/ExpressionMapService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/PluginList.h"
#include "nq/te/hosting/PluginManager.h"

#include <sys/stat.h>

using nq::services::DrumMapService;
using nq::services::ExpressionMapService;

namespace
{
// The generic parameter lets one helper serve both kinds of map. The order is kept, so comparisons
// also check that built-ins come first.
juce::StringArray idsOf (const auto& maps)
{
    juce::StringArray ids;
    for (auto& m : maps)
        ids.add (m.id);
    return ids;
}

/** An instrument with this name as the engine's plug-in list would describe it; gone at the end. */
class FakeInstrument
{
public:
    // Only the description exists: the path leads to no file, so no plug-in can be loaded from it.
    // The uid comes from the name, so instances alive together need different names to stay
    // separate entries in the list.
    FakeInstrument (nq::te::Engine& e, const juce::String& name) : engine (e)
    {
        description.name = name;
        description.pluginFormatName = "VST3";
        description.fileOrIdentifier = "/nonexistent/" + name + ".vst3";
        description.uniqueId = description.deprecatedUid = name.hashCode();
        description.isInstrument = true;
        engine.getPluginManager().knownPluginList.addType (description);
    }
    // Takes the entry out of the shared list again, so the engine must still be alive here.
    ~FakeInstrument() { engine.getPluginManager().knownPluginList.removeType (description); }

    // Adds a plug-in state that refers to the description by its identifier string. The
    // description must stay in the list for as long as the track's instrument is to be recognised.
    void insertInto (nq::te::AudioTrack& track)
    {
        auto state = nq::te::PluginList::createPluginState (track.edit, "vst");
        state.setProperty ("identifier", description.createIdentifierString(), nullptr);
        track.getPluginList().insertPlugin (state, -1);
    }

private:
    nq::te::Engine& engine;
    juce::PluginDescription description;
};
} // namespace

class MapServicesTest : public nq::test::ServicesTest
{
protected:
    // Creates neither map folder: write() does that when needed, and the first test lists the
    // built-ins before any user file is written.
    void SetUp() override
    {
        ServicesTest::SetUp();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        expressionMaps = std::make_unique<ExpressionMapService> (*projectService, *tracks, folder / "ExpressionMaps");
        drumMaps = std::make_unique<DrumMapService> (*projectService, *tracks, folder / "DrumMaps");
    }
    // The map services were given the track service, so they go before it, and the project goes
    // last.
    void TearDown() override
    {
        drumMaps.reset();
        expressionMaps.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }

    // Creates the parent folders and replaces an existing file, so a loop may reuse one path for
    // several contents.
    juce::File write (const juce::String& path, const juce::String& text)
    {
        auto f = folder / path;
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text);
        return f;
    }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<ExpressionMapService> expressionMaps;
    std::unique_ptr<DrumMapService> drumMaps;
};

TEST_F (MapServicesTest, ExpressionMapsListBuiltInsThenReadableUserFiles)
{
    EXPECT_EQ (idsOf (expressionMaps->getMaps()), juce::StringArray ("corvella-strings", "keyswitch-c0"));
    const auto strings = ExpressionMapService::orchestraStrings();
    // A fatal check, because the lines below index into the list up to its last element.
    ASSERT_EQ (strings.articulations.size(), 16u);
    // The two bytes are the UTF-8 form of a middle dot; fromUTF8 is needed because a plain string
    // literal is taken as ASCII.
    EXPECT_EQ (strings.articulations[2].symbol, juce::String::fromUTF8 ("\xc2\xb7"));
    EXPECT_EQ (strings.articulations[15].output, (nq::engine::ArticulationOutput { 16, -1, -1, 0 }));
    const auto keys = ExpressionMapService::genericKeyswitches();
    ASSERT_EQ (keys.articulations.size(), 9u);
    EXPECT_EQ (keys.articulations[8].output, (nq::engine::ArticulationOutput { 0, 32, -1, 0 }));

    write ("ExpressionMaps/Brass.json", R"({"id":"foo","name":"Brass","articulations":[{"id":"a"}]})");
    write ("ExpressionMaps/broken.json", "{");
    write ("ExpressionMaps/sub/deep.json", R"({"articulations":[{"id":"a"}]})");
    write ("ExpressionMaps/notes.txt", R"({"articulations":[{"id":"a"}]})");
    ASSERT_TRUE ((folder / "ExpressionMaps/folder.json").createDirectory());
    // Only Brass.json makes it into the list, and its id comes from the file name, not from the
    // inner "foo". The broken file, the one in a subfolder, the one with another extension and the
    // folder named like a map are left out without an error.
    EXPECT_EQ (idsOf (expressionMaps->getMaps()), juce::StringArray ("corvella-strings", "keyswitch-c0", "user:Brass"));
    EXPECT_FALSE (expressionMaps->getMap ("user:gone"));
    EXPECT_EQ (nq::test::messageOf (expressionMaps->exportMap ("user:gone", folder / "out.json")),
               "Expression map not found.");
}

TEST_F (MapServicesTest, ExpressionMapImportExportAndAssignment)
{
    // The slash in the name can't be part of a file name, so the import has to change it.
    const auto source = write (
        "in/a.json", R"({"id":"inner","name":"Brass/Horns","articulations":[{"id":"stacc","output":{"channel":2}}]})");
    auto first = expressionMaps->importMap (source);
    ASSERT_TRUE (first) << nq::test::messageOf (first);
    auto second = expressionMaps->importMap (source);
    ASSERT_TRUE (second);
    // Computed with the library's own function, so the test doesn't depend on how the slash is
    // replaced.
    const auto legal = juce::File::createLegalFileName ("Brass/Horns");
    EXPECT_EQ (first->id, "user:" + legal);
    // A second import of the same file doesn't overwrite the first: it gets a "2" after the name.
    EXPECT_EQ (second->id, "user:" + legal + "2");
    const auto stored = (folder / "ExpressionMaps").getChildFile (legal + ".json");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (stored.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // With each CRLF pair taken out, a line feed that is left over must have stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CRLF";
    EXPECT_TRUE (text.contains ("\"inner\"")) << "the inner id is kept in the file";

    // The first text is sound JSON but its articulation has no id; the second is no JSON at all.
    // Both give the same message.
    for (auto* bad : { "{\"articulations\":[{\"name\":\"x\"}]}", "nonsense" })
        EXPECT_EQ (nq::test::messageOf (expressionMaps->importMap (write ("in/bad.json", bad))),
                   "Not a valid articulation list (articulations with id, name and output expected).");
    EXPECT_FALSE (expressionMaps->importMap (folder / "in/missing.json"));

    auto& track = addTrack ("Strings");
    EXPECT_FALSE (expressionMaps->getMapForTrack (track));
    ASSERT_TRUE (expressionMaps->setMapForTrack (track, first->id));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Assign expression map");
    // Deletes the file behind the assigned map, to show that the track holds a copy and not just a
    // reference.
    ASSERT_TRUE (stored.deleteFile());
    // Looks the track up by its id as text, the other way to call what was called with the track
    // itself above.
    auto kept = expressionMaps->getMapForTrack (track.itemID.toString());
    ASSERT_TRUE (kept) << "the track keeps its copy";
    EXPECT_EQ (kept->id, first->id) << "the id the map had when assigned";
    EXPECT_EQ (kept->articulations[0].output.channel, 2);

    // Counts the undo steps so that the refused calls can be shown to add none, and the removal
    // after them exactly one.
    const auto steps = undoNames().size();
    EXPECT_EQ (nq::test::messageOf (expressionMaps->setMapForTrack (track, "user:nothing")),
               "Expression map not found.");
    EXPECT_EQ (nq::test::messageOf (expressionMaps->setMapForTrack ("424242", "")), "Track not found.");
    EXPECT_EQ (undoNames().size(), steps);
    ASSERT_TRUE (expressionMaps->setMapForTrack (track, ""));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Remove expression map");
    EXPECT_EQ (undoNames().size(), steps + 1);
    ASSERT_TRUE (expressionMaps->setMapForTrack (track, "")) << "removing no map still succeeds";
    EXPECT_FALSE (expressionMaps->getMapForTrack (track));

    ASSERT_TRUE (expressionMaps->exportMap ("keyswitch-c0", folder / "out.json"));
    // Reads the exported file back through the parser; nine articulations match the built-in map
    // checked in the first test.
    auto exported = nq::engine::ExpressionMap::fromJson ((folder / "out.json").loadFileAsString());
    ASSERT_TRUE (exported);
    EXPECT_EQ (exported->articulations.size(), 9u);
    ASSERT_TRUE ((folder / "dir.json/inside").create()); // a folder, not empty, where the file must go
    EXPECT_EQ (nq::test::messageOf (expressionMaps->exportMap ("keyswitch-c0", folder / "dir.json")),
               "File is not writable: " + (folder / "dir.json").getFullPathName() +
                   " (a folder of that name is in the way)");
}

TEST_F (MapServicesTest, DrumMapReadingRefusesWhatIsNoMap)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // An empty list of entries counts as no list. One bad entry refuses the whole map, even after
    // a good one: 128 is just past the MIDI range of 0 to 127. An entry without a note is read as
    // -1 and refused for that.
    const Case cases[] {
        { R"({"name":"x","entries":[]})", "Not a valid drum map (name and entries expected)." },
        { R"({"name":"x"})", "Not a valid drum map (name and entries expected)." },
        { R"([1])", "Not a valid drum map (name and entries expected)." },
        { R"({"entries":[{"note":36},{"note":128}]})", "Drum map: invalid note 128" },
        { R"({"entries":[{"name":"kick"}]})", "Drum map: invalid note -1" },
    };
    for (auto& c : cases)
        EXPECT_EQ (nq::test::messageOf (DrumMapService::fromJson (c.text)), c.error) << c.text;

    auto ok = DrumMapService::fromJson (R"({"entries":[{"note":36},{"note":36,"name":"k","group":"Kick"}]})");
    ASSERT_TRUE (ok);
    // A missing name is filled in, whereas missing entries are an error.
    EXPECT_EQ (ok->name, "Drum-Map");
    EXPECT_EQ (ok->entries.size(), 2u) << "duplicate notes stay";
    EXPECT_FALSE (ok->builtIn);

    auto gm = DrumMapService::gmMap();
    EXPECT_EQ (gm.entries.size(), 41u);
    EXPECT_EQ (DrumMapService::kettavoMap().entries.size(), 48u);
    EXPECT_EQ (gm.nameFor (38), "Snare");
    // A note the map doesn't hold gives an empty name, not an error.
    EXPECT_EQ (gm.nameFor (99), "");
    // Writes the map out and reads it back; index 40 is the last of the 41 entries, so a lost or
    // moved entry would show.
    auto back = DrumMapService::fromJson (DrumMapService::toJson (gm));
    ASSERT_TRUE (back);
    EXPECT_EQ (back->entries.size(), 41u);
    EXPECT_EQ (back->entries[40].name, "Open triangle");
}

TEST_F (MapServicesTest, DrumMapOfATrackIsChosenStoredOrAutomatic)
{
    auto& engine = context->getEngine();
    // These live until the end of the test body, so the descriptions stay known during all checks
    // and are gone before TearDown.
    FakeInstrument kettavo (engine, "Kettavo");
    FakeInstrument kit (engine, "Big KIT Deluxe");
    FakeInstrument piano (engine, "Grand Piano");
    auto& kettavoTrack = addTrack ("K");
    kettavo.insertInto (kettavoTrack);
    auto& kitTrack = addTrack ("D");
    kit.insertInto (kitTrack);
    auto& pianoTrack = addTrack ("P");
    piano.insertInto (pianoTrack);
    auto& audioTrack = addTrack ("A");

    // Turns "no map" into the text "none", so each case can be compared as one string.
    auto idFor = [&] (nq::te::AudioTrack& t)
    {
        auto map = drumMaps->getMapForTrack (t);
        return map ? map->id : juce::String ("none");
    };
    EXPECT_EQ (idFor (kettavoTrack), "kettavo");
    // The name only has to contain "kit" in some case: "Big KIT Deluxe" gets the general map,
    // "Grand Piano" gets none, and neither does a track without an instrument.
    EXPECT_EQ (idFor (kitTrack), "gm");
    EXPECT_EQ (idFor (pianoTrack), "none");
    EXPECT_EQ (idFor (audioTrack), "none");

    // "-" is a stored choice of no map and overrides the instrument; the empty id below drops the
    // choice and returns to the automatic one. getAssignedMapId gives the stored choice,
    // getMapForTrack what follows from it.
    ASSERT_TRUE (drumMaps->setMapForTrack (kettavoTrack, "-"));
    EXPECT_EQ (idFor (kettavoTrack), "none");
    EXPECT_EQ (drumMaps->getAssignedMapId (kettavoTrack.itemID.toString()), "-");
    ASSERT_TRUE (drumMaps->setMapForTrack (kettavoTrack, ""));
    EXPECT_EQ (idFor (kettavoTrack), "kettavo");
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Assign drum map");

    auto imported = drumMaps->importMap (
        write ("in/rock.json", R"({"name":"Rock","entries":[{"note":36,"name":"Kick","group":"Kick"}]})"));
    ASSERT_TRUE (imported) << nq::test::messageOf (imported);
    EXPECT_EQ (imported->id, "user:Rock");
    EXPECT_EQ (idsOf (drumMaps->getMaps()), juce::StringArray ("gm", "kettavo", "user:Rock"));
    ASSERT_TRUE (drumMaps->setMapForTrack (pianoTrack, "user:Rock"));
    EXPECT_EQ (idFor (pianoTrack), "user:Rock");
    // Unlike an expression map, a drum map is not copied to the track. Once its file is gone the
    // stored id leads nowhere, and the piano has no automatic map to fall back on.
    ASSERT_TRUE (drumMaps->deleteMap ("user:Rock"));
    EXPECT_EQ (idFor (pianoTrack), "none") << "a deleted map falls back to the automatic choice";
    ASSERT_TRUE (drumMaps->deleteMap ("user:Rock")) << "a missing file counts as deleted";

    const auto steps = undoNames().size();
    EXPECT_EQ (nq::test::messageOf (drumMaps->setMapForTrack (pianoTrack, "user:Rock")), "Drum map not found.");
    EXPECT_EQ (undoNames().size(), steps);
    EXPECT_EQ (nq::test::messageOf (drumMaps->deleteMap ("gm")), "Built-in drum maps cannot be deleted.");
}

TEST_F (MapServicesTest, DeletingADrumMapStaysInsideItsFolder)
{
    // One file lies just above the drum map folder and one in a folder beside it, where the ids
    // with ".." would lead once ".json" is added.
    auto outside = write ("x.json", "{}");
    auto sibling = write ("Other/y.json", "{}");
    write ("DrumMaps/keep.json", "{}");
    // Ids that climb out of the folder, name an absolute path, hold a separator or have no real
    // name get the same answer as an unknown map.
    for (auto* id : { "user:../x", "user:", "user:.", "user:..", "user:../Other/y", "user:/etc/passwd", "user:a\\b" })
        EXPECT_EQ (nq::test::messageOf (drumMaps->deleteMap (id)), "Drum map not found.") << id;
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (sibling.existsAsFile());
    EXPECT_TRUE ((folder / "DrumMaps/keep.json").existsAsFile());

    // An empty folder is something a plain delete could remove, so it must be told apart from a
    // map file first.
    ASSERT_TRUE ((folder / "DrumMaps/dir.json").createDirectory());
    EXPECT_EQ (nq::test::messageOf (drumMaps->deleteMap ("user:dir")), "Drum map not found.");
    EXPECT_TRUE ((folder / "DrumMaps/dir.json").isDirectory());
}

TEST_F (MapServicesTest, HostileUserMapFilesAreSkippedAndImportsRefusedWithoutHanging)
{
    const juce::String valid = R"({"name":"Rock","entries":[{"note":36,"name":"Kick","group":"Kick"}]})";
    for (const auto* kind : { "ExpressionMaps", "DrumMaps" })
    {
        const juce::String dir (kind);
        // Nesting this deep can exhaust the stack of a parser that calls itself for each bracket.
        write (dir + "/deep.json",
               juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000));
        // Half of a valid map, as a write that was broken off would leave it.
        write (dir + "/cut.json", valid.substring (0, valid.length() / 2));
        // Well-formed JSON of more than 5 MiB, so its size is the only thing unusual about its
        // syntax.
        write (dir + "/huge.json", "{\"name\":\"" + juce::String::repeatedString ("x", 5 * 1024 * 1024) + "\"}");
        // Opening a pipe for reading normally waits for a writer, and none ever comes here: a
        // reader that doesn't check the file type first would hang.
        ASSERT_EQ (::mkfifo ((folder / (dir + "/pipe.json")).getFullPathName().toRawUTF8(), 0600), 0);
        // The link leads to a device that yields bytes without end, so reading to the end of the
        // file would never finish.
        ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder / (dir + "/zero.json"), true));
    }

    // Listing has to pass over all five files and still return the built-ins; a hang would show as
    // a test that doesn't end.
    EXPECT_EQ (idsOf (expressionMaps->getMaps()), juce::StringArray ("corvella-strings", "keyswitch-c0"));
    EXPECT_EQ (idsOf (drumMaps->getMaps()), juce::StringArray ("gm", "kettavo"));
    // The same files are now named directly, where skipping isn't enough and the import must
    // return an error.
    for (const auto* name : { "deep.json", "cut.json", "huge.json", "pipe.json", "zero.json" })
    {
        EXPECT_FALSE (drumMaps->importMap (folder / ("DrumMaps/" + juce::String (name)))) << name;
        EXPECT_FALSE (expressionMaps->importMap (folder / ("ExpressionMaps/" + juce::String (name)))) << name;
    }
}
