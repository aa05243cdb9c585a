/*
 * These tests drive a preset manager through a small product that is built anew for each test on a
 * folder inside a scratch directory. Preset text comes from a second product, is written as a file
 * or added as a factory preset, and is then listed, loaded, saved or deleted through the manager.
 * Results are checked in the list, the files on disk, the product's parameters and the current
 * name. That name is part of the product's parameter state and the current index is found from it,
 * so several tests expect a name together with index -1.
 */
#include "LanguageFixture.h"
#include "TestProduct.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

namespace
{
using nq::core::ErrorCode;
using nq::plugins::presets::PresetManager;

class PresetManagerTest : public nq::test::LanguageFixture
{
protected:
    // The product is built after the base fixture is set up and destroyed before the base is torn
    // down, so it lives wholly within the language set-up of the fixture.
    void SetUp() override
    {
        LanguageFixture::SetUp();
        product = std::make_unique<nq::test::TestProduct> (folder);
    }

    void TearDown() override
    {
        product.reset();
        LanguageFixture::TearDown();
    }

    PresetManager& presets() { return product->presets; }

    /** Preset text as this product would save it with the given gain and drive. */
    juce::String presetText (float gain, float drive)
    {
        nq::test::TestProduct other;
        other.set ("gain", gain);
        other.set ("drive", drive);
        return other.presets.captureState();
    }

    // May be called repeatedly, since creating a folder that exists succeeds. A failed ASSERT here
    // ends only this helper: the test is marked as failed but goes on.
    void writeUserFile (const juce::String& name, const juce::String& text)
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile (name + PresetManager::fileExtension).replaceWithText (text));
    }

    juce::StringArray names()
    {
        juce::StringArray result;
        for (const auto& preset : presets().getPresets())
            result.add (preset.name);
        return result;
    }

    // Counts calls so that a test can tell one notification from several. It lives on the test's
    // stack while the product lives until TearDown, so tests remove it before they end.
    struct CountingListener : PresetManager::Listener
    {
        void presetChanged() override { ++calls; }
        int calls = 0;
    };

    // The order of these members matters: folder is initialised from scratch, so scratch must be
    // declared first. The "presets" subfolder is only named here, not created.
    nq::test::ScratchFolder scratch { "nq-presets" };
    juce::File folder = scratch / "presets";
    std::unique_ptr<nq::test::TestProduct> product;
};

TEST_F (PresetManagerTest, ListsFactoryPresetsInOrderThenUserFilesByNameIgnoringCase)
{
    writeUserFile ("b", presetText (0.1f, 1.0f));
    writeUserFile ("A", presetText (0.2f, 1.0f));
    writeUserFile ("c", presetText (0.3f, 1.0f));
    // The folder already exists through the calls above. This file must stay out of the list
    // because of its extension.
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a preset"));

    presets().addFactoryPreset ("Zeta", "Clean", presetText (0.9f, 1.0f));
    presets().addFactoryPreset ("Alpha", "Crunch", presetText (0.8f, 1.0f));

    // Factory presets keep the order they were added in, so Zeta stays before Alpha, and user
    // files follow sorted. The files were written after the manager was built and no rescan is
    // asked for here, yet they must be listed.
    EXPECT_EQ (names(), juce::StringArray ({ "Zeta", "Alpha", "A", "b", "c" }));
    // Two factory presets take positions 0 and 1, so position 2 is the first user file, "A".
    const auto& user = presets().getPresets()[2];
    EXPECT_FALSE (user.factory);
    EXPECT_EQ (user.category, "User");
    EXPECT_EQ (user.file, folder.getChildFile ("A.nqpreset"));
    // A user entry points to its file and carries no preset text.
    EXPECT_TRUE (user.xml.isEmpty());
    EXPECT_TRUE (presets().getPresets()[0].factory);
    EXPECT_EQ (presets().getPresets()[0].category, "Clean");
}

TEST_F (PresetManagerTest, ConstructionAndScanningDoNotCreateTheFolder)
{
    presets().rescanUserPresets();
    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (presets().getPresets().empty());
    EXPECT_EQ (presets().getCurrentIndex(), -1);
}

TEST_F (PresetManagerTest, SaveWritesTheStateWithoutItsNameAndMakesItCurrent)
{
    CountingListener listener;
    // The same listener is added twice on purpose: the single call expected below shows that a
    // duplicate is not told twice, and that one save sends one notification.
    presets().addListener (&listener);
    presets().addListener (&listener);
    product->set ("gain", 0.25f);

    // The spaces around the name are trimmed, so both the file and the current name become "Lead".
    ASSERT_TRUE (presets().saveUserPreset ("  Lead  ").has_value());

    const auto file = folder.getChildFile ("Lead.nqpreset");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_FALSE (text.contains ("presetName"));
    // With each CR LF pair taken out, a line feed that is left would be a bare one, so this checks
    // that every line ends in CR LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_EQ (presets().getCurrentName(), "Lead");
    EXPECT_EQ (presets().getCurrentIndex(), 0);
    EXPECT_EQ (listener.calls, 1);
    presets().removeListener (&listener);

    // Moves the gain away from the saved 0.25, so that the check below passes only if loading
    // really brings the value back.
    product->set ("gain", 0.9f);
    ASSERT_TRUE (presets().load (0).has_value());
    EXPECT_NEAR (product->get ("gain"), 0.25f, 1.0e-6f);
}

TEST_F (PresetManagerTest, SaveRefusesEmptyNamesAndReportsAFolderItCannotCreate)
{
    // Only spaces: trimming leaves nothing, so this counts as an empty name.
    auto empty = presets().saveUserPreset ("   ");
    ASSERT_FALSE (empty.has_value());
    EXPECT_EQ (empty.error().code, ErrorCode::invalidRequest);
    EXPECT_EQ (empty.error().message, "The preset needs a name");

    // The parent must exist before a plain file can be put at the folder's own path. That file
    // then makes creating the folder fail.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder should be"));
    auto blocked = presets().saveUserPreset ("Lead");
    ASSERT_FALSE (blocked.has_value());
    EXPECT_EQ (blocked.error().code, ErrorCode::fileAccess);
    EXPECT_EQ (blocked.error().message, "Cannot create preset folder: " + folder.getFullPathName().toStdString() +
                                            " (a file of that name is in the way)");
    EXPECT_TRUE (presets().getCurrentName().isEmpty());
}

TEST_F (PresetManagerTest, ANameThatLosesCharactersDoesNotReplaceAnotherPresetsFile)
{
    product->set ("gain", 0.1f);
    ASSERT_TRUE (presets().saveUserPreset ("AB").has_value());
    const auto original = folder.getChildFile ("AB.nqpreset").loadFileAsString();

    product->set ("gain", 0.7f);
    // The slash cannot be part of a file name, so "A/B" becomes "AB.nqpreset", which belongs to
    // the preset "AB". The save must be refused before anything is written, and the current name
    // stays "AB".
    auto clash = presets().saveUserPreset ("A/B");
    ASSERT_FALSE (clash.has_value());
    EXPECT_EQ (clash.error().code, ErrorCode::invalidRequest);
    EXPECT_EQ (clash.error().message, "A preset with this file name already exists: " +
                                          folder.getChildFile ("AB.nqpreset").getFullPathName().toStdString());
    EXPECT_EQ (folder.getChildFile ("AB.nqpreset").loadFileAsString(), original);
    EXPECT_EQ (presets().getCurrentName(), "AB");

    // A legal name still replaces its own file.
    ASSERT_TRUE (presets().saveUserPreset ("AB").has_value());
    // The gain is 0.7 by now and was 0.1 at the first save, so the replaced file must differ.
    EXPECT_NE (folder.getChildFile ("AB.nqpreset").loadFileAsString(), original);
}

TEST_F (PresetManagerTest, ANameWithSlashesIsSavedUnderItsLegalFileNameWhenThatIsFree)
{
    ASSERT_TRUE (presets().saveUserPreset ("Rock: Live/2").has_value());

    // The colon and the slash are dropped and the space stays: "Rock: Live/2" gives "Rock Live2".
    EXPECT_TRUE (folder.getChildFile ("Rock Live2.nqpreset").existsAsFile());
    EXPECT_EQ (presets().getCurrentName(), "Rock: Live/2");
    // The list names a user preset after its file, here "Rock Live2", while the current name stays
    // as typed. The two do not match, so no position is found.
    EXPECT_EQ (presets().getCurrentIndex(), -1);
}

TEST_F (PresetManagerTest, LoadingKeepsInstanceParametersAndNamesTheCurrentPreset)
{
    // Instance parameters belong to this product rather than to the preset: loading must leave
    // them alone even when the preset has a value for them. An id the product does not have must
    // do no harm.
    presets().setInstanceParameters ({ "voices", "no-such-parameter" });
    nq::test::TestProduct source;
    source.set ("gain", 0.3f);
    source.set ("voices", 2.0f);
    presets().addFactoryPreset ("Soft", "Clean", source.presets.captureState());

    product->set ("voices", 16.0f);
    CountingListener listener;
    presets().addListener (&listener);
    ASSERT_TRUE (presets().load (0).has_value());

    EXPECT_NEAR (product->get ("gain"), 0.3f, 1.0e-6f);
    // The preset holds 2 voices and the product was set to 16, so 16 shows that the value was
    // skipped while the gain was taken over.
    EXPECT_EQ (product->get ("voices"), 16.0f);
    EXPECT_EQ (presets().getCurrentName(), "Soft");
    EXPECT_EQ (listener.calls, 1);
    presets().removeListener (&listener);
}

TEST_F (PresetManagerTest, RefusesTextThatIsNotThisProductsPresetAndChangesNothing)
{
    // Four kinds of bad text follow: well-formed XML with another product's parameter id, XML with
    // a different root, XML that breaks off, and an empty file.
    const juce::String otherProduct = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PARAMETERS>\r\n"
                                      "  <PARAM id=\"amp.gain\" value=\"3\"/>\r\n</PARAMETERS>\r\n";
    const juce::String hostedPluginPreset = "<PRESET plugin=\"x\" name=\"y\">AAAA</PRESET>";
    writeUserFile ("Other product", otherProduct);
    writeUserFile ("Hosted plugin", hostedPluginPreset);
    writeUserFile ("Broken", "<PARAMETERS><PARAM id=");
    writeUserFile ("Empty", "");
    // Gives the manager a current name, and the next line a gain that differs from the saved one,
    // so a refused load that changed either would show.
    ASSERT_TRUE (presets().saveUserPreset ("Mine").has_value());
    product->set ("gain", 0.8f);

    for (int i = 0; i < static_cast<int> (presets().getPresets().size()); ++i)
    {
        const auto name = presets().getPresets()[static_cast<size_t> (i)].name;
        // This one is valid: loading it would succeed and put the gain back to its saved value.
        if (name == "Mine")
            continue;

        SCOPED_TRACE (name);
        auto result = presets().load (i);
        ASSERT_FALSE (result.has_value());
        EXPECT_EQ (result.error().code, ErrorCode::fileAccess);
        EXPECT_EQ (result.error().message, "Cannot read preset: " + name.toStdString());
        EXPECT_EQ (presets().getCurrentName(), "Mine");
        EXPECT_NEAR (product->get ("gain"), 0.8f, 1.0e-6f);
    }
}

TEST_F (PresetManagerTest, AFileDeletedBehindTheListFailsToLoad)
{
    writeUserFile ("Gone", presetText (0.1f, 1.0f));
    // The rescan puts the file in the list before it is deleted, so the entry at position 0 is
    // stale and the failure has to come from reading the file at load time.
    presets().rescanUserPresets();
    ASSERT_TRUE (folder.getChildFile ("Gone.nqpreset").deleteFile());

    auto result = presets().load (0);
    ASSERT_FALSE (result.has_value());
    EXPECT_EQ (result.error().message, "Cannot read preset: Gone");
}

TEST_F (PresetManagerTest, NextAndPreviousWrapAround)
{
    for (const char* name : { "One", "Two", "Three" })
        presets().addFactoryPreset (name, "Clean", presetText (0.5f, 1.0f));

    struct Step
    {
        int from; // -1: no current preset
        bool next;
        int expected;
    };
    // With three presets, next from 2 wraps to 0 and previous from 0 wraps to 2. With no current
    // preset, next starts at the first and previous at the last. The last case needs care: plain
    // wrapping arithmetic on -1 would give (-1 - 1 + 3) % 3 = 1, not the expected 2.
    const Step steps[] = { { -1, true, 0 }, { 0, true, 1 },   { 2, true, 0 },
                           { 0, false, 2 }, { -1, false, 2 }, { 2, false, 1 } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << step.from << (step.next ? " next" : " previous"));
        // The current name is a property of the parameter state, so removing it there leaves no
        // current preset, even after an earlier step has loaded one.
        if (step.from < 0)
            product->getParameterState().state.removeProperty ("presetName", nullptr);
        else
            ASSERT_TRUE (presets().load (step.from).has_value());

        ASSERT_TRUE ((step.next ? presets().loadNext() : presets().loadPrevious()).has_value());
        EXPECT_EQ (presets().getCurrentIndex(), step.expected);
    }
}

TEST_F (PresetManagerTest, ReportsBadPositionsAnEmptyListAndFactoryDeletion)
{
    for (auto result : { presets().loadNext(), presets().loadPrevious() })
    {
        ASSERT_FALSE (result.has_value());
        EXPECT_EQ (result.error().code, ErrorCode::notFound);
        EXPECT_EQ (result.error().message, "No presets");
    }

    presets().addFactoryPreset ("Factory", "Clean", presetText (0.5f, 1.0f));
    // With one preset only position 0 exists, so these are the positions just before and just
    // after the list.
    for (int index : { -1, 1 })
    {
        for (auto result : { presets().load (index), presets().deleteUserPreset (index) })
        {
            ASSERT_FALSE (result.has_value());
            EXPECT_EQ (result.error().code, ErrorCode::invalidRequest);
            EXPECT_EQ (result.error().message, "No preset at this position");
        }
    }

    // Position 0 is valid, so the refusal now depends on the kind of preset and has its own error
    // code.
    auto factory = presets().deleteUserPreset (0);
    ASSERT_FALSE (factory.has_value());
    EXPECT_EQ (factory.error().code, ErrorCode::unsupportedContent);
    EXPECT_EQ (factory.error().message, "Factory presets cannot be deleted");
}

TEST_F (PresetManagerTest, DeleteRemovesTheFileAndKeepsTheCurrentName)
{
    ASSERT_TRUE (presets().saveUserPreset ("Keep").has_value());
    ASSERT_TRUE (presets().saveUserPreset ("Drop").has_value());
    // The list is sorted by name, not by time of saving, so "Drop" is at 0. It was saved last and
    // is therefore also the current preset.
    ASSERT_EQ (names(), juce::StringArray ({ "Drop", "Keep" }));

    ASSERT_TRUE (presets().deleteUserPreset (0).has_value());

    EXPECT_FALSE (folder.getChildFile ("Drop.nqpreset").exists());
    EXPECT_EQ (names(), juce::StringArray ({ "Keep" }));
    // Deleting leaves the product's state alone, so the name stays, but no entry matches it any
    // more and the index becomes -1.
    EXPECT_EQ (presets().getCurrentName(), "Drop");
    EXPECT_EQ (presets().getCurrentIndex(), -1);
}

TEST_F (PresetManagerTest, AUserPresetNamedLikeAFactoryPresetFindsTheFactoryOne)
{
    presets().addFactoryPreset ("Lead", "Clean", presetText (0.5f, 1.0f));
    ASSERT_TRUE (presets().saveUserPreset ("Lead").has_value());

    ASSERT_EQ (presets().getPresets().size(), 2u);
    // The lookup goes by name alone and takes the first match. Factory presets come first, so the
    // index is 0 although the user file at 1 was the one just saved.
    EXPECT_EQ (presets().getCurrentIndex(), 0);
}

TEST_F (PresetManagerTest, AListenerMayRemoveItselfWhileBeingTold)
{
    // Changes the manager's listener list from inside the callback, while the manager is still
    // going through its notification.
    struct OneShot : PresetManager::Listener
    {
        explicit OneShot (PresetManager& m) : manager (m) {}
        void presetChanged() override
        {
            ++calls;
            manager.removeListener (this);
        }
        PresetManager& manager;
        int calls = 0;
    };

    OneShot first (presets()), second (presets());
    presets().addListener (&first);
    presets().addListener (&second);
    // A null listener must be ignored, or the rescans below would call through it.
    presets().addListener (nullptr);

    presets().rescanUserPresets();
    // Both listeners removed themselves when first told, so a count of 1 after two rescans shows
    // that the removal took effect.
    presets().rescanUserPresets();

    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
}

TEST_F (PresetManagerTest, MessagesAreTranslated)
{
    storeLanguage ("de");
    // The product was built in SetUp, before this switch to German, so the message has to be
    // looked up when the error is made.
    nq::products::applySharedLanguage (nq::products::productTranslations ({}));

    auto result = presets().saveUserPreset ("");
    ASSERT_FALSE (result.has_value());
    EXPECT_EQ (result.error().message, "Das Preset braucht einen Namen");
}
} // namespace
