/*
 * Checks how PluginService saves, lists, loads and deletes user presets, and how it handles
 * factory programs. Each test starts with a built-in compressor and a hosted test plug-in on one
 * track, and the level parameter of the latter stands for the plug-in state that a preset has to
 * restore. Presets are real files below the engine's preferences folder, which is emptied before
 * and after each test. Some tests write files there directly to see how damaged or foreign content
 * is refused.
 */
#include "HostedTestPlugin.h"
#include "ServicesFixture.h"

#include "nq/services/plugins/PluginService.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/te/model/TrackFreeze.h"

using nq::services::PluginService;

/** A track with the built-in compressor and the hosted test plug-in, and an empty preset folder. */
class PluginPresetsTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        context->registerInternalPlugins();
        testPlugin = std::make_unique<nq::test::HostedTestPluginRegistration> (*context); // after the built-ins' hook
        // Files left by an earlier run that broke off would upset the tests that compare whole
        // lists.
        presetsRoot().deleteRecursively();
        plugins = std::make_unique<PluginService> (*context, *projectService);
        track = &addTrack ("Bus");
        compressor = *plugins->insertPlugin (*track, identifierOf ("NQ Compressor"));
        hosted = *plugins->insertPlugin (*track, testPlugin->identifier());
    }
    // The service goes before the plug-in registration it works with. The files are deleted before
    // the base fixture is torn down, because presetsRoot() asks the engine for the path.
    void TearDown() override
    {
        plugins.reset();
        testPlugin.reset();
        presetsRoot().deleteRecursively();
        ServicesTest::TearDown();
    }

    // SetUp and TearDown delete this folder with all its contents, so the engine has to run with a
    // preferences folder that belongs to the tests alone.
    static juce::File presetsRoot()
    {
        return context->getEngine().getPropertyStorage().getAppPrefsFolder().getChildFile ("Presets");
    }

    // Returns the first plug-in with this name, whatever its format, or an empty string if there
    // is none.
    juce::String identifierOf (const juce::String& name)
    {
        for (const auto& info : plugins->getAllPlugins())
            if (info.name == name)
                return info.identifier;
        return {};
    }

    // Reaches into the live processor of the hosted insert, so an assignment changes the parameter
    // without going through the service. The processor is looked up on each call, so no reference
    // has to be kept across a preset load.
    juce::AudioParameterFloat& level()
    {
        return *dynamic_cast<nq::test::HostedTestPlugin*> (plugins->findInsert (hosted)->getAudioPluginInstance())
                    ->level;
    }

    std::unique_ptr<nq::test::HostedTestPluginRegistration> testPlugin;
    std::unique_ptr<PluginService> plugins;
    nq::te::AudioTrack* track = nullptr;
    // The IDs of the two inserts on the track, not the identifiers of the plug-ins.
    juce::String compressor, hosted;
};

TEST_F (PluginPresetsTest, SaveLoadAndDeleteByTheNameAsTyped)
{
    struct Case
    {
        // The name handed to save, load and delete alike. All three have to turn it into the same
        // file name.
        const char* typed;
        // The name expected in the list. Outer spaces are cut and characters that are illegal in
        // file names are dropped, so "A/B: <mix>?" becomes "AB mix".
        const char* stored;
    };
    const Case cases[] { { "Warm", "Warm" }, { "  Padded  ", "Padded" }, { "A/B: <mix>?", "AB mix" } };
    float saved = 0.1f;
    for (const auto& c : cases)
    {
        saved += 0.1f; // each case stores another state, so each load changes the project
        level() = saved;
        ASSERT_TRUE (plugins->saveUserPreset (hosted, c.typed)) << c.typed;
        EXPECT_TRUE (plugins->getUserPresets (hosted).contains (
            juce::File::createLegalFileName (juce::String (c.stored).trim())))
            << c.typed;
        // Differs from the saved values 0.2, 0.3 and 0.4, so the level can only match again if the
        // load really restored it.
        level() = 0.75f;
        // Counted right before the load, which has to add exactly one step.
        const int steps = undoNames().size();
        auto loaded = plugins->loadUserPreset (hosted, c.typed);
        ASSERT_TRUE (loaded) << nq::test::messageOf (loaded);
        EXPECT_FLOAT_EQ (level().get(), saved) << c.typed;
        EXPECT_EQ (undoNames().size(), steps + 1);
        EXPECT_EQ (undoNames().strings.getLast(), "Load preset");
        ASSERT_TRUE (plugins->deleteUserPreset (hosted, c.typed)) << c.typed;
    }
    EXPECT_TRUE (plugins->getUserPresets (hosted).isEmpty());
    EXPECT_EQ (nq::test::messageOf (plugins->deleteUserPreset (hosted, "Warm")), "Preset not found.");
}

TEST_F (PluginPresetsTest, SavingTwiceKeepsOneFileWithTheSecondState)
{
    level() = 0.1f;
    ASSERT_TRUE (plugins->saveUserPreset (hosted, "Same"));
    level() = 0.9f;
    ASSERT_TRUE (plugins->saveUserPreset (hosted, "Same"));
    EXPECT_EQ (plugins->getUserPresets (hosted), juce::StringArray ({ "Same" }));
    // Neither of the two saved values, so 0.9 afterwards must come from the second save.
    level() = 0.5f;
    ASSERT_TRUE (plugins->loadUserPreset (hosted, "Same"));
    EXPECT_FLOAT_EQ (level().get(), 0.9f);

    // Reads the file without the service to pin down the format on disk: the folder is named after
    // maker and plug-in, and the root element holds the plug-in's identifier and the preset's
    // name.
    const auto file = plugins->presetFolderFor (*plugins->findInsert (hosted)).getChildFile ("Same.nqpreset");
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("NQPRESET"));
    EXPECT_EQ (xml->getStringAttribute ("plugin"), testPlugin->identifier());
    EXPECT_EQ (xml->getStringAttribute ("name"), "Same");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Test Maker - Test Plugin");
}

TEST_F (PluginPresetsTest, RefusalsLeaveThePluginUntouched)
{
    EXPECT_EQ (nq::test::messageOf (plugins->saveUserPreset (hosted, "   ")), "The preset needs a name.");
    EXPECT_EQ (nq::test::messageOf (plugins->saveUserPreset ("4711", "X")), "Insert not found.");

    // A preset of the compressor copied into the test plug-in's folder is listed there but refused.
    ASSERT_TRUE (plugins->saveUserPreset (compressor, "Foreign"));
    // Nothing has been saved for the test plug-in yet, so its folder is created here before files
    // are put into it.
    const auto hostedFolder = plugins->presetFolderFor (*plugins->findInsert (hosted));
    hostedFolder.createDirectory();
    ASSERT_TRUE (plugins->presetFolderFor (*plugins->findInsert (compressor))
                     .getChildFile ("Foreign.nqpreset")
                     .copyFileTo (hostedFolder.getChildFile ("Foreign.nqpreset")));
    // The list goes by the files in the folder. Which plug-in a preset belongs to is only checked
    // on loading.
    EXPECT_TRUE (plugins->getUserPresets (hosted).contains ("Foreign"));

    const auto write = [&] (const juce::String& name, const juce::String& text)
    { hostedFolder.getChildFile (name + ".nqpreset").replaceWithText (text); };
    // Gives the body a valid root with the right identifier, so that the load gets past the
    // ownership check and fails on the body itself.
    const auto wrapped = [&] (const juce::String& body)
    { return "<NQPRESET plugin=\"" + testPlugin->identifier() + "\" name=\"x\">" + body + "</NQPRESET>"; };
    write ("Empty", wrapped (""));
    write ("NotEncoded", wrapped ("not-a-memory-block"));
    write ("Garbage", "this is no xml");
    write ("WrongRoot", "<PRESET/>");
    // 5000 nested elements that are never closed. The load has to report them as unreadable and
    // must not run out of stack.
    juce::String deep;
    for (int i = 0; i < 5000; ++i)
        deep << "<a>";
    write ("Deep", "<NQPRESET>" + deep);
    // Reading /dev/zero never reaches an end, so the load has to refuse the link without trying to
    // read it all.
    hostedFolder.getChildFile ("Link.nqpreset").createSymbolicLink (juce::File ("/dev/zero"), true);

    const auto pathOf = [&] (const juce::String& name)
    { return hostedFolder.getChildFile (name + ".nqpreset").getFullPathName(); };
    struct Case
    {
        const char* name;
        juce::String message;
    };
    // A file that is a preset but has the wrong content gets a fixed message. One that cannot be
    // read as a preset at all, or does not exist, is reported with its full path.
    const Case cases[] {
        { "Foreign", "The preset belongs to a different plugin." },
        { "Empty", "The preset is damaged." },
        { "NotEncoded", "The preset is damaged." },
        { "Garbage", "Could not read the preset: " + pathOf ("Garbage") },
        { "WrongRoot", "Could not read the preset: " + pathOf ("WrongRoot") },
        { "Deep", "Could not read the preset: " + pathOf ("Deep") },
        { "Link", "Could not read the preset: " + pathOf ("Link") },
        { "Missing", "Could not read the preset: " + pathOf ("Missing") },
    };
    // Level and step count are taken once before all cases, so a change made by any one of them is
    // noticed at the end.
    level() = 0.3f;
    const int steps = undoNames().size();
    for (const auto& c : cases)
        EXPECT_EQ (nq::test::messageOf (plugins->loadUserPreset (hosted, c.name)), c.message) << c.name;
    EXPECT_FLOAT_EQ (level().get(), 0.3f);
    EXPECT_EQ (undoNames().size(), steps);
}

TEST_F (PluginPresetsTest, ListsAreNaturallySortedAndTheWholeListKeepsHiddenPlugins)
{
    for (auto name : { "Mix 10", "mix 2", "Mix 1" })
        ASSERT_TRUE (plugins->saveUserPreset (hosted, name));
    // Numbers are compared by value and case is ignored. A plain text sort would put "Mix 10"
    // before "mix 2".
    EXPECT_EQ (plugins->getUserPresets (hosted), juce::StringArray ({ "Mix 1", "mix 2", "Mix 10" }));
    ASSERT_TRUE (plugins->saveUserPreset (compressor, "Glue"));
    ASSERT_TRUE (plugins->setHidden (identifierOf ("NQ Compressor"), true));

    int compressorEntries = 0, testEntries = 0;
    // With false the hidden compressor's preset is still in the list. Each comparison yields 0 or
    // 1, so the sums count the matching entries.
    for (const auto& entry : plugins->getAllUserPresets (false))
    {
        compressorEntries += entry.pluginName == "NQ Compressor" && entry.presetName == "Glue";
        testEntries += entry.pluginIdentifier == testPlugin->identifier();
    }
    EXPECT_EQ (compressorEntries, 1);
    EXPECT_EQ (testEntries, 3);
    // With true the list is empty: the compressor is hidden, and the three presets of the test
    // plug-in are left out as well.
    EXPECT_TRUE (plugins->getAllUserPresets (true).isEmpty());
    // Switched back by hand, because this fixture's TearDown removes the preset files but does not
    // reset the hidden flag.
    ASSERT_TRUE (plugins->setHidden (identifierOf ("NQ Compressor"), false));

    // Without a manufacturer the folder has just the plug-in's name, with no "maker - " in front.
    juce::PluginDescription anonymous;
    anonymous.name = "Lonely";
    EXPECT_EQ (plugins->presetFolderFor (anonymous).getFileName(), "Lonely");
}

TEST_F (PluginPresetsTest, FactoryPrograms)
{
    auto* processor = plugins->findInsert (compressor)->getAudioPluginInstance();
    const auto programs = plugins->getFactoryPrograms (compressor);
    ASSERT_EQ (programs.size(), processor->getNumPrograms());
    // The test reads and loads program 1, so there must be at least two.
    ASSERT_GT (programs.size(), 1);
    EXPECT_EQ (programs[1], processor->getProgramName (1));

    ASSERT_TRUE (plugins->loadFactoryProgram (compressor, 1));
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_EQ (undoNames().strings.getLast(), "Load program");

    const int steps = undoNames().size();
    // The nearest invalid indices on both sides: one below the first program and one past the
    // last.
    for (int index : { -1, programs.size() })
        EXPECT_EQ (nq::test::messageOf (plugins->loadFactoryProgram (compressor, index)), "Program does not exist.")
            << index;
    EXPECT_EQ (undoNames().size(), steps);

    EXPECT_TRUE (plugins->getFactoryPrograms (hosted).isEmpty()); // one program without a name
    EXPECT_TRUE (plugins->getFactoryPrograms ("31337").isEmpty());

    // Marks the compressor as frozen directly in its state. Loading program 0 is then refused, and
    // program 1 from above stays current.
    plugins->findInsert (compressor)->state.setProperty ("frozen", true, nullptr);
    EXPECT_FALSE (plugins->loadFactoryProgram (compressor, 0));
    EXPECT_EQ (processor->getCurrentProgram(), 1);
}
