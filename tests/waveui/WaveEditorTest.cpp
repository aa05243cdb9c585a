/*
 * Builds WaveEditor objects on the fixture's processor and checks their layout, the switch between
 * play view and preset library, the language choice and the start card. Most tests never open a
 * window: they read bounds and visibility or paint the editor into an image. Clicks on buttons are
 * posted as messages, so the message loop runs before the result is read. The language mapping and
 * the start card's memory of having opened outlast a single editor, so the tests that touch them
 * depend on order or clean up.
 */
#include "WaveUiFixture.h"

#include "nq/wave/ui/WaveEditor.h"

#include "nq/test/XDisplayAvailable.h"

#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/i18n/SharedSettings.h"
#include "nq/plugins/ui/Theme.h"

namespace
{
using nq::wave::WaveEditor;
using R = juce::Rectangle<int>;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class WaveEditorTest : public nq::test::WaveUiFixture
{
};

TEST_F (WaveEditorTest, HeaderPanelAndKeysAtTheFixedSize)
{
    WaveEditor editor (*processor);
    EXPECT_EQ (editor.getBounds(), R (0, 0, 1270, 632));
    EXPECT_EQ (editor.getBrandMark().getBounds(), R (8, 4, 72, 44));
    // The preset bar is centred in what the logo leaves free (from x 136, 1126 wide).
    EXPECT_EQ (editor.getPresetBar().getBounds(), R (136 + (1126 - 390) / 2, 13, 300, 26));
    EXPECT_EQ (editor.getThreeDButton().getBounds(), R (1218, 13, 44, 26));
    EXPECT_EQ (editor.getAboutButton().getBounds(), R (1142, 13, 70, 26));
    EXPECT_EQ (editor.getLanguageSelector().getBounds(), R (1026, 13, 110, 26));
    EXPECT_EQ (editor.getPlayView().getBounds(), R (0, 52, 1270, 516));
    EXPECT_EQ (editor.getKeyboard().getBounds(), R (0, 568, 1270, 64));
    // 1270 / 25.4 = 50, so the full width holds fifty white keys.
    EXPECT_FLOAT_EQ (editor.getKeyboard().getKeyWidth(), 25.4f);
    EXPECT_EQ (editor.getStartCard().getBounds(), editor.getLocalBounds());

    // Wider: the panel keeps its width and is centred, the keys span everything.
    editor.setSize (1400, 632);
    // The spare width is split evenly: (1400 - 1270) / 2 = 65.
    EXPECT_EQ (editor.getPlayView().getBounds(), R (65, 52, 1270, 516));
    EXPECT_EQ (editor.getKeyboard().getWidth(), 1400);
}

TEST_F (WaveEditorTest, NoThreeDSwitchWhenTheEnvironmentForbidsIt)
{
    // Relies on NQ_UI3D being 0, the value that the OpenGL tests put back when they are done.
    WaveEditor editor (*processor);
    EXPECT_FALSE (editor.getThreeDButton().isVisible());
}

TEST_F (WaveEditorTest, TheLibraryCoversThePanelUntilClosed)
{
    WaveEditor editor (*processor);
    // The preset bar and this button are centred as one block of 300 + 6 + 84 = 390. It starts at
    // 136 + 368 = 504, which puts the button at 504 + 306 = 810.
    EXPECT_EQ (editor.getLibraryButton().getBounds(), R (136 + (1126 - 390) / 2 + 306, 13, 84, 26));
    EXPECT_EQ (editor.getPresetBrowser().getBounds(), R (0, 52, 1270, 516));
    EXPECT_FALSE (editor.isBrowserVisible());
    EXPECT_TRUE (editor.getPlayView().isVisible());

    editor.getLibraryButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (editor.isBrowserVisible());
    EXPECT_FALSE (editor.getPlayView().isVisible());
    EXPECT_TRUE (editor.getLibraryButton().getToggleState());

    editor.getPresetBrowser().getCloseButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (editor.isBrowserVisible());
    EXPECT_TRUE (editor.getPlayView().isVisible());
    EXPECT_FALSE (editor.getLibraryButton().getToggleState());
}

TEST_F (WaveEditorTest, LanguageSelectorOffersBothLanguages)
{
    WaveEditor editor (*processor);
    auto& selector = editor.getLanguageSelector();
    ASSERT_EQ (selector.getNumItems(), 2);
    EXPECT_EQ (selector.getItemText (0), "English");
    EXPECT_EQ (selector.getItemText (1), "Deutsch");
    EXPECT_EQ (selector.getSelectedId(), 1);
}

TEST_F (WaveEditorTest, TheLanguageChoiceGoesThroughTheSharedSetting)
{
    const auto settings = nq::plugins::i18n::SharedSettings::defaultFile();
    // Starts without a stored language, so the value read back can only come from the choice made
    // below.
    settings.getParentDirectory().deleteRecursively();
    {
        WaveEditor editor (*processor);
        editor.languageChosen (2);
        EXPECT_TRUE (editor.getLanguageResult().isNotEmpty());
        // A new LanguageSetting on the same file shows that the choice was stored, not just kept
        // in the editor.
        EXPECT_EQ (nq::plugins::i18n::LanguageSetting (nq::plugins::i18n::SharedSettings (settings)).resolve(),
                   nq::plugins::i18n::Language::German);
        editor.languageChosen (7); // not an item: nothing happens
    }
    settings.getParentDirectory().deleteRecursively();
    // The mapping belongs to the whole process; left in place it would translate the texts that
    // later tests compare.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

TEST_F (WaveEditorTest, StartCardOpensByItselfOncePerLibraryAndByHandFromTheLogo)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    // The only test of this program that puts an editor in a window, so this is the first one.
    {
        WaveEditor first (*processor);
        // Building the editor is not enough to open the card; that takes a visible window.
        EXPECT_FALSE (first.getStartCard().isOpen());
        first.addToDesktop (0);
        first.setVisible (true);
        EXPECT_TRUE (first.getStartCard().isOpen());
        EXPECT_TRUE (first.getStartCard().isAnimated());
    }
    WaveEditor second (*processor);
    second.addToDesktop (0);
    second.setVisible (true);
    // The first editor is gone by now, yet the card stays closed: that it has opened once is
    // remembered outside the editor.
    EXPECT_FALSE (second.getStartCard().isOpen());

    const auto now = juce::Time::getCurrentTime();
    auto& mark = second.getBrandMark();
    // Hands the logo a release inside its bounds, which opens the card by hand and without the
    // animation.
    mark.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {}, 0.0f, 0.0f,
                                    0.0f, 0.0f, 0.0f, &mark, &mark, now, { 10.0f, 10.0f }, now, 1, false));
    EXPECT_TRUE (second.getStartCard().isOpen());
    EXPECT_FALSE (second.getStartCard().isAnimated());
    second.removeFromDesktop();
}

TEST_F (WaveEditorTest, WindowSnapshot)
{
    WaveEditor editor (*processor);
    // The play view starts at y 52, so y 51 is the last row of the header. x 100 lies between the
    // logo, which ends at 80, and the preset bar at 504.
    const auto image = nq::test::paintAlone (editor);
    nq::test::saveSnapshot (image, "ondrel-editor");
    // The header line in borderSubtle and the header's background.
    EXPECT_EQ (image.getPixelAt (100, 51), nq::plugins::ui::theme::borderSubtle);
    EXPECT_EQ (image.getPixelAt (100, 30), nq::plugins::ui::theme::backgroundBase);
}
} // namespace
