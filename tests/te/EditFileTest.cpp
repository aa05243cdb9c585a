/*
 * Saves edits to disk and reads them back to pin down what a file must keep, when a save or a load
 * has to fail, and when an edit counts as changed. Data goes from the edit's state tree through
 * EditFileOperations into a file, and readEditFile builds a second edit from it on the same
 * engine. The round-trip test checks values that the filling helper sets, so the two have to be
 * altered together. The changed state is measured against the last save, which is why a test may
 * save first to get a baseline.
 */
#include "ModelTestSupport.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/model/FolderTrack.h"
#include "nq/te/model/MarkerClip.h"
#include "nq/te/model/MarkerManager.h"
#include "nq/te/model/MasterTrack.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/devices/ParameterControlMappings.h"
#include "nq/te/model/PitchSequence.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/model/WaveAudioClip.h"

namespace nq::te
{
namespace
{
using EditFileTest = test::ModelTest;

juce::String fileText (const juce::File& f) { return f.loadFileAsString(); }

/** Puts every kind of node the application reads or writes into the edit,
    including nodes and properties this layer does not know. */
void fillWithEveryNodeType (Edit& edit)
{
    auto& um = edit.getUndoManager();
    edit.state.setProperty ("nqUnknownRootProperty", "kept", &um);
    juce::ValueTree settings ("NQPROJECTSETTINGS");
    settings.setProperty ("sampleRate", 48000, nullptr);
    settings.appendChild (juce::ValueTree ("nqInner").setProperty ("x", "y", nullptr), nullptr);
    edit.state.appendChild (settings, &um);
    juce::ValueTree roll ("NQTRANSPORT");
    roll.setProperty ("preRoll", 1.5, nullptr);
    edit.state.appendChild (roll, &um);

    edit.setClickTrackEnabled (true);
    edit.setPunchInOutEnabled (true);
    edit.setCountInMode (Edit::CountIn::twoBar);
    edit.playInStopEnabled = true;
    edit.setProjectItemRef ({ 12, 34 });
    edit.getTransport().setLoopRange ({ 2.0, 6.0 });
    edit.getTransport().setLooping (true);

    auto& tempo = edit.getTempoSequence();
    // Changes the tempo that a new edit already has. The insert below adds the second, hence the
    // two tempos expected after loading; the time signature and the pitch work the same way, so
    // the inserted ones sit at index 1.
    tempo.getTempo (0)->setBpm (100.0);
    tempo.insertTempo (8.0, 140.0, 0.0f);
    tempo.insertTimeSig (16.0)->setNumerator (6);
    edit.getPitchSequence().insertPitch (4.0, 62)->setScaleID (Scale::ScaleType::dorian);

    auto* audio = getAudioTracks (edit).getFirst();
    audio->setName ("Guitar");
    audio->setColour (juce::Colour (0xff4f8cff));
    audio->state.setProperty ("nqChannels", 1, &um);
    audio->getOutput().setOutputByName ("Out 3+4");

    // Only the state tree of a plugin, with its saved data and one automation curve as children.
    // It goes in at index 0, and the three entries expected after loading are this one and the two
    // that the track had already.
    juce::ValueTree plugin = PluginList::createPluginState (edit, "vst");
    juce::ValueTree instance ("PLUGININSTANCE");
    instance.setProperty ("state", "base64:AAAA", nullptr);
    plugin.appendChild (instance, nullptr);
    juce::ValueTree curve ("AUTOMATIONCURVE");
    curve.setProperty ("paramID", "gain", nullptr);
    curve.appendChild (juce::ValueTree ("POINT").setProperty ("t", 1.0, nullptr).setProperty ("v", 0.5, nullptr),
                       nullptr);
    plugin.appendChild (curve, nullptr);
    audio->getPluginList().insertPlugin (plugin, 0);

    juce::ValueTree inputs = edit.state.getOrCreateChildWithName ("INPUTDEVICES", &um);
    juce::ValueTree input ("INPUTDEVICE");
    input.setProperty ("name", "all_midi_in", nullptr);
    input.appendChild (
        juce::ValueTree ("INPUTDEVICEDESTINATION").setProperty ("targetID", audio->itemID.toString(), nullptr),
        nullptr);
    inputs.appendChild (input, &um);

    // The audio file is not created here. The round trip concerns the reference, which is given as
    // an absolute path and is expected in the state as one relative to the edit file.
    auto* wave = audio->insertWaveClip ("Take", edit.getProjectFolder().getChildFile ("Audio/take.wav"),
                                        { { 1.0, 5.0 }, 0.5 }, false);
    wave->setFadeIn (0.25);
    wave->setFadeOut (0.5);
    wave->setGainDB (-3.0f);
    wave->setSpeedRatio (1.5);
    wave->setPitchChange (2.0f);
    wave->setIsReversed (true);
    wave->setTimeStretchMode (TimeStretcher::signalsmithDefault);
    wave->setWarpTime (true);
    wave->getWarpTimeManager().insertMarker ({ 0.5, 0.6 });
    LoopInfo loop;
    loop.setNumBeats (8.0);
    wave->setLoopInfo (loop);
    wave->addTake (edit.getProjectFolder().getChildFile ("Audio/take.wav"));
    wave->addTake (edit.getProjectFolder().getChildFile ("Audio/take2.wav"));
    wave->state.setProperty ("nqPitchEdits", "0.0000 1.5000", &um);

    auto* folderTrack = edit.insertNewFolderTrack (TrackInsertPoint::getEndOfTracks (edit), nullptr, false);
    folderTrack->state.setProperty ("nqCollapsed", true, nullptr);
    // Passing the folder to the insert point puts the new track inside it, so the loaded copy can
    // prove that parents are restored.
    auto* inner = edit.insertNewAudioTrack (TrackInsertPoint (folderTrack, nullptr), nullptr);
    auto* midi = inner->insertMIDIClip ("Keys", { 2.0, 4.0 }, nullptr);
    auto& list = midi->getSequence();
    list.setMidiChannel (3, &um);
    list.addNote (60, 0.0, 1.0, 100, 0, &um)->state.setProperty ("nqArticulation", "staccato", &um);
    list.addNote (64, 1.0, 0.5, 90, 2, &um);
    list.addControllerEvent (0.5, 1, 64, &um);
    // A pitch wheel value has 14 bits, so 12000 lies well above the 127 of an ordinary controller
    // and would be lost if values were cut to 7 bits.
    list.addControllerEvent (0.75, MidiControllerEvent::pitchWheelType, 12000, &um);
    list.addControllerEvent (1.0, MidiControllerEvent::channelPressureType, 30, &um);
    // Aftertouch for a single key needs the key as well as the pressure: 40 is the value and 60
    // the note, read back as metadata. The four events are added in order of time, so this one is
    // found at index 3.
    list.addControllerEvent (1.25, MidiControllerEvent::polyAftertouchType, 40, 60, &um);
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    list.addSysExEvent (juce::MidiMessage (sysex, (int)sizeof (sysex)), 1.5, &um);

    edit.getMarkerManager().createMarker (1, 3.0, 0.0, nullptr);
}
} // namespace

TEST_F (EditFileTest, LoadSaveLoadKeepsEveryNodeAndProperty)
{
    fillWithEveryNodeType (*edit);
    auto first = folder.getChildFile ("first.tracktionedit");
    auto second = folder.getChildFile ("second.tracktionedit");
    ASSERT_TRUE (EditFileOperations (*edit).saveAs (first));

    auto loaded = readEditFile (*engine, first);
    ASSERT_TRUE (loaded.has_value()) << loaded.error().message;
    auto& copy = **loaded;
    // An edit that has just been opened must not ask to be saved, whatever its objects did while
    // they were built.
    EXPECT_FALSE (copy.hasChangedSinceSaved());
    // Saved beside the first file, so that paths relative to the edit file stay the same and the
    // two texts can be compared whole.
    ASSERT_TRUE (EditFileOperations (copy).saveAs (second));

    // the same bytes, apart from nothing: every node and property came back
    EXPECT_EQ (fileText (first), fileText (second));
    // Equal texts alone would not reveal a tree that differs in memory, so it is also compared
    // with an independent parse of the first file.
    EXPECT_TRUE (copy.state.isEquivalentTo (juce::ValueTree::fromXml (*juce::parseXML (first))));

    // and the objects are built from them
    auto tracks = getAudioTracks (copy);
    ASSERT_EQ (tracks.size(), 2);
    EXPECT_EQ (tracks[0]->getName(), "Guitar");
    EXPECT_EQ (tracks[0]->getOutput().getOutputName(), "Out 3+4");
    EXPECT_EQ (tracks[0]->getPluginList().size(), 3);
    ASSERT_NE (tracks[1]->getParentFolderTrack(), nullptr);

    auto* wave = dynamic_cast<WaveAudioClip*> (tracks[0]->getClips().getFirst());
    ASSERT_NE (wave, nullptr);
    EXPECT_DOUBLE_EQ (wave->getPosition().getOffset(), 0.5);
    EXPECT_DOUBLE_EQ (wave->getSpeedRatio(), 1.5);
    EXPECT_FLOAT_EQ (wave->getGainDB(), -3.0f);
    EXPECT_TRUE (wave->getIsReversed());
    EXPECT_EQ (wave->getTimeStretchMode(), TimeStretcher::signalsmithDefault);
    EXPECT_EQ (wave->getNumTakes (true), 2);
    EXPECT_EQ (wave->getWarpTimeManager().getNumMarkers(), 3);
    // The file is resolved against the folder of the edit just loaded, while the property checked
    // next still holds the relative text.
    EXPECT_EQ (wave->getOriginalFile(), first.getSiblingFile ("Audio/take.wav"));
    EXPECT_EQ (wave->state["source"].toString(), "Audio/take.wav");

    auto* midi = dynamic_cast<MidiClip*> (tracks[1]->getClips().getFirst());
    ASSERT_NE (midi, nullptr);
    auto& list = midi->getSequence();
    EXPECT_EQ (list.getMidiChannel(), 3);
    EXPECT_EQ (list.getNotes().size(), 2);
    ASSERT_EQ (list.getControllerEvents().size(), 4);
    EXPECT_EQ (list.getControllerEvents()[1]->getControllerValue(), 12000);
    EXPECT_EQ (list.getControllerEvents()[3]->getMetadata(), 60);
    ASSERT_EQ (list.getSysexEvents().size(), 1);
    EXPECT_TRUE (list.getSysexEvents()[0]->getMessage().isSysEx());

    EXPECT_EQ (copy.getTempoSequence().getNumTempos(), 2);
    EXPECT_EQ (copy.getTempoSequence().getTimeSig (1)->getNumerator(), 6);
    EXPECT_EQ (copy.getPitchSequence().getPitch (1)->getScaleID(), Scale::ScaleType::dorian);
    EXPECT_EQ (copy.getMarkerManager().getMarkers().size(), 1);
    EXPECT_TRUE (copy.isClickTrackEnabled());
    EXPECT_TRUE (copy.isPunchInOutEnabled());
    EXPECT_EQ (copy.getCountInMode(), Edit::CountIn::twoBar);
    EXPECT_TRUE (copy.playInStopEnabled.get());
    EXPECT_EQ (copy.getProjectItemID(), (ProjectItemID { 12, 34 }));
    EXPECT_TRUE (copy.getTransport().isLooping());
    EXPECT_EQ (copy.state.getChildWithName ("NQPROJECTSETTINGS").getChildWithName ("nqInner")["x"].toString(), "y");
}

TEST_F (EditFileTest, DamagedForeignOrMissingFilesAreRefusedAndChangeNothing)
{
    fillWithEveryNodeType (*edit);
    auto good = folder.getChildFile ("good.tracktionedit");
    ASSERT_TRUE (EditFileOperations (*edit).saveAs (good));
    auto goodText = fileText (good);
    // Snapshots of the saved file and of the open edit, compared again at the end: a refused file
    // must leave no trace in either.
    auto openStateBefore = edit->state.createXml()->toString();

    // The content also decides whether the file is written. That is why the case called empty
    // holds one space: with no text at all it would become a second missing file.
    struct Case
    {
        const char* name;
        juce::String content; // empty: no file at all
        core::ErrorCode expected;
    };
    // Truncation leaves half of a real edit, and foreign is well-formed XML with another root
    // element, so being parseable is not enough. The last case opens 100000 levels and closes
    // none.
    const Case cases[] = {
        { "truncated", goodText.substring (0, goodText.length() / 2), core::ErrorCode::unsupportedContent },
        { "garbage", "\x01\x02 this is not xml <<<", core::ErrorCode::unsupportedContent },
        { "empty", " ", core::ErrorCode::unsupportedContent },
        { "foreign", "<?xml version=\"1.0\"?><PRESET name=\"x\"/>", core::ErrorCode::unsupportedContent },
        { "missing", {}, core::ErrorCode::notFound },
        { "nested too deeply", "<EDIT>" + juce::String::repeatedString ("<a>", 100000),
          core::ErrorCode::unsupportedContent },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = folder.getChildFile (juce::String (c.name) + ".tracktionedit");
        if (c.content.isNotEmpty())
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }

        auto result = readEditFile (*engine, file);
        ASSERT_FALSE (result.has_value());
        EXPECT_EQ (result.error().code, c.expected);
        EXPECT_NE (result.error().message.find (file.getFullPathName().toStdString()), std::string::npos);
        EXPECT_EQ (loadEditFromFile (*engine, file), nullptr);

        // A failed read must neither rewrite a bad file nor create the missing one.
        if (c.content.isNotEmpty())
            EXPECT_EQ (fileText (file), c.content);
        else
            EXPECT_FALSE (file.exists());
    }

    EXPECT_EQ (fileText (good), goodText);
    EXPECT_EQ (edit->state.createXml()->toString(), openStateBefore);
}

TEST_F (EditFileTest, SaveReportsHonestlyAndReplacesThroughATemporaryFile)
{
    auto file = edit->getEditFile();
    ASSERT_TRUE (file.replaceWithText ("old content"));
    getAudioTracks (*edit).getFirst()->setName ("Changed");
    ASSERT_TRUE (edit->hasChangedSinceSaved());

    EXPECT_TRUE (EditFileOperations (*edit).save (false, true, false));
    EXPECT_FALSE (edit->hasChangedSinceSaved());
    EXPECT_TRUE (fileText (file).contains ("Changed"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1); // no temporary file left behind

    // a target whose folder cannot exist (it lies under a plain file)
    auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // The save above cleared the changed state, so another edit is needed to see that a failed
    // save leaves it set.
    getAudioTracks (*edit).getFirst()->setName ("Changed again");
    edit->setEditFile (blocker.getChildFile ("Song.tracktionedit"));
    EXPECT_FALSE (EditFileOperations (*edit).save (false, true, false));
    EXPECT_TRUE (edit->hasChangedSinceSaved());
    EXPECT_FALSE (EditFileOperations (*edit).saveAs (blocker.getChildFile ("Other.tracktionedit")));
    EXPECT_EQ (fileText (blocker), "x");
    // The closing quote matters: a file holding the second name, Changed again, would contain
    // Changed but not Changed directly followed by a quote. So this shows that the result of the
    // earlier save is intact.
    EXPECT_TRUE (fileText (file).contains ("\"Changed\""));
}

TEST_F (EditFileTest, ChangeCountFollowsWritesNotThePlayCursor)
{
    EXPECT_FALSE (edit->hasChangedSinceSaved());
    // Moving the cursor and setting the project reference are not counted, although both are
    // stored with the edit; a new loop range is.
    edit->getTransport().setPosition (12.0);
    edit->setProjectItemRef ({ 5, 6 });
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    edit->getTransport().setLoopRange ({ 1.0, 2.0 });
    EXPECT_TRUE (edit->hasChangedSinceSaved());
    ASSERT_TRUE (EditFileOperations (*edit).save (false, false, false));
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    // a missing file is written again even when nothing changed
    ASSERT_TRUE (edit->getEditFile().deleteFile());
    EXPECT_TRUE (EditFileOperations (*edit).save (false, false, false));
    EXPECT_TRUE (edit->getEditFile().existsAsFile());
}

TEST_F (EditFileTest, WritesThatLeaveTheTreeAsItWasAreNoChange)
{
    // Gives the comparison its baseline; from here on a change means a difference from this saved
    // tree.
    ASSERT_TRUE (EditFileOperations (*edit).save (false, false, false));
    auto track = edit->state.getChildWithName (IDs::TRACK);
    ASSERT_TRUE (track.isValid());
    const auto name = track.getProperty (IDs::name);

    // a view storing what it read, in another type; a value set and set back; a child added and taken away
    track.setProperty (IDs::name, juce::var (name.toString() + " "), nullptr);
    // Puts back the var that was read, so the type matches as well as the text. The trailing space
    // in between is a real write, so counting writes would report a change here.
    track.setProperty (IDs::name, name, nullptr);
    edit->state.setProperty ("nqViewZoom", 2.5, nullptr);
    edit->state.removeProperty ("nqViewZoom", nullptr);
    track.appendChild (juce::ValueTree ("NQVIEWSTATE"), nullptr);
    track.removeChild (track.getChildWithName ("NQVIEWSTATE"), nullptr);
    edit->getTransport().setPosition (7.0);
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    track.setProperty (IDs::name, "Renamed", &edit->getUndoManager());
    EXPECT_TRUE (edit->hasChangedSinceSaved());
    edit->getUndoManager().undo();
    EXPECT_FALSE (edit->hasChangedSinceSaved()) << "undone back to the saved state";
    track.setProperty (IDs::name, "Renamed", nullptr);
    EXPECT_TRUE (edit->hasChangedSinceSaved());
}

TEST_F (EditFileTest, FlushedStateAndMidiMappingsReachTheFile)
{
    auto& mappings = edit->getParameterControlMappings();
    mappings.saveToEdit(); // no rows, no node: saving must not count as a change
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    mappings.addMapping ({ 7, 2, "1005", "gain" });
    mappings.addMapping ({ 74, 1, "1006", "cutoff" });
    mappings.removeMapping (5); // out of range: nothing happens
    mappings.saveToEdit();
    // Flushers run as part of saving: the property is not in the tree yet, and only the save
    // between adding and removing this one can put it there. It captures this, so it is removed
    // again once the save is done.
    auto handle = edit->addStateFlusher ([this] { edit->state.setProperty ("nqFlushed", true, nullptr); });
    ASSERT_TRUE (EditFileOperations (*edit).save (false, true, false));
    edit->removeStateFlusher (handle);

    auto loaded = readEditFile (*engine, edit->getEditFile());
    ASSERT_TRUE (loaded.has_value());
    EXPECT_TRUE ((bool)(*loaded)->state["nqFlushed"]);
    auto& reloaded = (*loaded)->getParameterControlMappings();
    ASSERT_EQ (reloaded.getNumMappings(), 2);
    EXPECT_EQ (reloaded.getMappingForRow (1).controllerID, 74);
    EXPECT_EQ (reloaded.getMappingForRow (0).parameterID, "gain");
    // Row 2 is one past the end and yields an empty mapping with controller 0.
    EXPECT_EQ (reloaded.getMappingForRow (2).controllerID, 0);
    reloaded.removeMapping (0);
    reloaded.saveToEdit();
    // Saving the mappings again replaces the rows in the node. Appending would give three children
    // here, two from the file and the one left.
    EXPECT_EQ ((*loaded)->state.getChildWithName ("CONTROLLERMAPPINGS").getNumChildren(), 1);

    auto temp = folder.getChildFile ("Audio/Cache");
    edit->setTempDirectory (temp);
    EXPECT_EQ (edit->getTempDirectory (false), temp);
    // Asking with false only names the folder; asking with true creates it.
    EXPECT_FALSE (temp.exists());
    EXPECT_TRUE (edit->getTempDirectory (true).isDirectory());
}

TEST_F (EditFileTest, NewEditHasDefaultTracksAndSequences)
{
    EXPECT_EQ (getAudioTracks (*edit).size(), Edit::defaultNumberOfAudioTracks);
    EXPECT_NE (edit->getMasterTrack(), nullptr);
    EXPECT_EQ (edit->getMasterTrack()->getPluginList().size(), 2);
    EXPECT_EQ (getAudioTracks (*edit).getFirst()->getVolumePluginState()["type"].toString(), "volume");
    EXPECT_EQ (edit->getTempoSequence().getNumTempos(), 1);
    EXPECT_DOUBLE_EQ (edit->getTempoSequence().getTempo (0)->getBpm(), 120.0);
    EXPECT_EQ (edit->getTempoSequence().getNumTimeSigs(), 1);
    EXPECT_EQ (edit->getPitchSequence().getNumPitches(), 1);
    // Building the default tracks and sequences must not be something a user can undo, nor count
    // as a change to be saved.
    EXPECT_FALSE (edit->getUndoManager().canUndo());
    EXPECT_FALSE (edit->hasChangedSinceSaved());
    EXPECT_TRUE (edit->state.getChildWithName ("TRANSPORT").isValid());
    EXPECT_TRUE (edit->state.getChildWithName ("SCENES").isValid());
}
} // namespace nq::te
