/*
 * Builds the synthesizer's window and switches its middle area between the flat play view, the 3D
 * panel and the preset browser. Two members drive the choice: panel3d, whose existence means that
 * 3D is chosen, and the flag browserShown. The methods that change them, and the 3D view's own
 * state callback, end in updateViews, which sets the visibility and the 3D button. Geometry is
 * kept apart in resized, which places hidden children too, so a view is already in position when
 * it appears. The start card opens by itself once the window has a native peer, and afterwards
 * from the brand mark.
 */
#include "nq/wave/ui/WaveEditor.h"

#include "nq/products/AboutPanel.h"
#include "nq/products/ProductStartCard.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/i18n/Language.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/plugins/ui3d/SceneView.h"
#include "nq/wave/ui3d/ViewSettings.h"

namespace nq::wave
{
namespace
{
namespace theme = plugins::ui::theme;
using plugins::i18n::allLanguages;

// Once per loaded library: the card opens by itself only for the first editor shown.
bool startCardShown = false;

juce::String languageCode() { return products::sharedLanguageCode(); }
} // namespace

WaveEditor::WaveEditor (WaveProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner), presetBar (owner.getPresetManager()), playView (owner),
      browser (owner, [this] { browserClosed(); }),
      keyboard (owner.getKeyboardState(), juce::MidiKeyboardComponent::horizontalKeyboard),
      startCard (startCardInfo (languageCode())), stateNotice (owner)
{
    addChildComponent (stateNotice);
    setLookAndFeel (&lookAndFeel);

    brandMark.onClick = [this] { showStartCard (false); };
    addAndMakeVisible (brandMark);
    addAndMakeVisible (presetBar);
    libraryButton.setButtonText (juce::translate ("LIBRARY"));
    libraryButton.setTooltip (juce::translate ("All presets by category and tags, with search and favourites"));
    // A click does not flip the button by itself. showBrowser and browserClosed set its state, so
    // it also follows a page that closes itself.
    libraryButton.setClickingTogglesState (false);
    libraryButton.onClick = [this] { showBrowser (!browser.isVisible()); };
    addAndMakeVisible (libraryButton);
    addAndMakeVisible (playView);
    addChildComponent (browser);

    threeDButton.setButtonText ("3D");
    threeDButton.setClickingTogglesState (false);
    threeDButton.setColour (juce::TextButton::buttonOnColourId, ui::waveAccent.withAlpha (0.55f));
    threeDButton.setTooltip (juce::translate (
        "Show the synthesizer as a device in 3D: grab the knobs, plug modulation cables, play the keys"));
    threeDButton.onClick = [this] { show3d (!is3dChosen(), true); };
    addChildComponent (threeDButton);
    // The button stays hidden where the environment forbids 3D. Restoring the stored choice passes
    // remember = false, so opening a window does not write the setting again.
    if (plugins::ui3d::SceneView::isAllowedByEnvironment())
    {
        threeDButton.setVisible (true);
        if (ui3d::ViewSettings::isEnabled())
            show3d (true, false);
    }

    // Notes 24 to 108 are seven octaves and a final C, 7 * 7 + 1 = 50 white keys, the number
    // resized divides the width by.
    keyboard.setAvailableRange (24, 108);
    keyboard.setLowestVisibleKey (36);
    addAndMakeVisible (keyboard);

    // Item ids are the language's index plus one, because a ComboBox uses id 0 for "nothing
    // selected". languageChosen subtracts the one again.
    for (size_t i = 0; i < allLanguages.size(); ++i)
        languageSelector.addItem (plugins::i18n::nativeName (allLanguages[i]), static_cast<int> (i) + 1);
    languageSelector.setTooltip (juce::translate ("Language of all NQ programs on this computer"));
    // Selected without a notification and before onChange is set, so opening the window does not
    // count as choosing a language. The fixed ids rely on the order of allLanguages.
    languageSelector.setSelectedId (languageCode() == "de" ? 2 : 1, juce::dontSendNotification);
    languageSelector.onChange = [this] { languageChosen (languageSelector.getSelectedId()); };
    addAndMakeVisible (languageSelector);

    aboutButton.setButtonText (juce::translate ("About"));
    aboutButton.setTooltip (juce::translate ("Version, manufacturer, third-party libraries and trademarks"));
    aboutButton.onClick = [this] { products::AboutPanel::show (processor, aboutButton); };
    addAndMakeVisible (aboutButton);

    addChildComponent (startCard);

    if (juce::JUCEApplicationBase::isStandaloneApp())
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);

    // Comes after the children are set up: the change of size calls resized, which gives them
    // their first real bounds.
    setSize (editorWidth, editorHeight);
}

// The look-and-feel is a member and is destroyed after this body, so the component has to let go
// of it first.
WaveEditor::~WaveEditor() { setLookAndFeel (nullptr); }

void WaveEditor::parentHierarchyChanged()
{
    // The hierarchy can change before the editor is in a native window. Without a peer nothing is
    // marked as shown, and a later call tries again.
    if (startCardShown || getPeer() == nullptr)
        return;
    startCardShown = true;
    showStartCard (true);
}

void WaveEditor::showStartCard (bool automatic)
{
    // The text is fetched at each opening, so it follows the shared language code of that moment,
    // and the card covers the editor's current size.
    startCard.setInfo (startCardInfo (languageCode()));
    startCard.setBounds (getLocalBounds());
    startCard.open (automatic);
}

plugins::ui::StartCardInfo WaveEditor::startCardInfo (const juce::String& code)
{
    auto info = products::productStartCardInfo ("ondrel", code);
    info.logo = ui::brandLogo();
    info.accentColour = ui::waveAccent;
    return info;
}

void WaveEditor::languageChosen (int itemId)
{
    // Rejects id 0, which an empty selection gives, and ids past the list, before the id becomes
    // an index: id 2 reads entry 1.
    if (itemId < 1 || itemId > static_cast<int> (allLanguages.size()))
        return;
    const auto result = processor.chooseLanguage (allLanguages[static_cast<size_t> (itemId - 1)]);
    languageResult =
        result ? juce::translate ("Language saved. It applies to all NQ programs the next time their window opens.")
               : juce::String::fromUTF8 (result.error().message.c_str());
    // The outcome stays readable in the tooltip and through getLanguageResult, even when the
    // editor is not showing and no message box opens.
    languageSelector.setTooltip (languageResult);
    if (isShowing())
        juce::AlertWindow::showMessageBoxAsync (result ? juce::MessageBoxIconType::InfoIcon
                                                       : juce::MessageBoxIconType::WarningIcon,
                                                juce::translate ("Language"), languageResult, {}, this);
}

void WaveEditor::showBrowser (bool show)
{
    // The flag must be set before updateViews, which reads it to hide the play view and the 3D
    // panel.
    browserShown = show;
    browser.setVisible (show);
    updateViews();
    libraryButton.setToggleState (show, juce::dontSendNotification);
    // The 3D panel may have been added after the browser and would then lie above it. The argument
    // false leaves the keyboard focus where it is.
    if (show)
        browser.toFront (false);
}

// Runs as the callback handed to the browser in the constructor and does the same bookkeeping as
// showBrowser (false).
void WaveEditor::browserClosed()
{
    browserShown = false;
    browser.setVisible (false);
    updateViews();
    libraryButton.setToggleState (false, juce::dontSendNotification);
    threeDButton.setToggleState (is3dChosen(), juce::dontSendNotification);
}

// Stricter than is3dChosen: the panel may exist while its view is still preparing, has failed or
// is covered by the browser.
bool WaveEditor::is3dShown() const noexcept
{
    return panel3d != nullptr && panel3d->getView().isReady() && !panel3d->getView().hasFailed() && !browserShown;
}

void WaveEditor::show3d (bool show, bool remember)
{
    // A request to show 3D where the environment forbids it takes the else branch too, so panel3d
    // stays empty there.
    if (show && plugins::ui3d::SceneView::isAllowedByEnvironment())
    {
        if (remember)
            ui3d::ViewSettings::setEnabled (true);
        if (panel3d == nullptr)
        {
            panel3d = std::make_unique<ui3d::WavePanel> (processor, playView);
            addAndMakeVisible (*panel3d);
            // Behind the play view until its first frame, so nobody sees an empty view.
            panel3d->toBehind (&playView);
            panel3d->onStateChanged = [this] { panelStateChanged(); };
            // The window's size has not changed, so JUCE makes no call of its own. Without this
            // one the new panel would have empty bounds.
            resized();
        }
    }
    else
    {
        if (remember)
            ui3d::ViewSettings::setEnabled (false);
        panel3d.reset();
    }
    updateViews();
}

void WaveEditor::panelStateChanged()
{
    if (panel3d == nullptr)
        return;
    auto& view = panel3d->getView();
    if (!view.hasFailed())
    {
        updateViews();
        return;
    }
    // The panel must not be deleted inside its own callback. The stored choice stays, so the
    // next window tries again.
    juce::Component::SafePointer<WaveEditor> editor (this);
    // The message runs later, when the editor may be gone, hence the SafePointer. The reason is
    // copied now because the view that holds it is deleted before the text is used.
    juce::MessageManager::callAsync (
        [editor, reason = view.getFailureMessage()]
        {
            if (editor == nullptr)
                return;
            editor->panel3d.reset();
            editor->threeDButton.setEnabled (false);
            editor->threeDButton.setTooltip (plugins::i18n::format (
                juce::translate ("The 3D view is not available on this computer: {reason}"), { { "reason", reason } }));
            // With the panel gone this brings back the play view, unless the browser is open, and
            // clears the 3D button.
            editor->updateViews();
        });
}

void WaveEditor::updateViews()
{
    // While the view is not ready both stay visible, with the panel behind the play view. Once it
    // is ready the play view hides and uncovers it. An open browser hides both.
    const auto ready = panel3d != nullptr && panel3d->getView().isReady() && !panel3d->getView().hasFailed();
    if (panel3d != nullptr)
        panel3d->setVisible (!browserShown);
    playView.setVisible (!browserShown && !ready);
    threeDButton.setToggleState (is3dChosen(), juce::dontSendNotification);
}

void WaveEditor::updateSize()
{
    setSize (editorWidth, editorHeight);
    // setSize calls resized just when the size differs, so the explicit call renews the layout at
    // an unchanged size as well.
    resized();
}

void WaveEditor::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundBase);
    g.setColour (theme::borderSubtle);
    // Row 51 is the last of the 52 pixel header, so the children placed below it do not cover the
    // line.
    g.drawHorizontalLine (51, 0.0f, static_cast<float> (getWidth()));
}

void WaveEditor::resized()
{
    stateNotice.placeIn (getLocalBounds());
    const auto bounds = getLocalBounds();
    startCard.setBounds (bounds);

    const int x = bounds.getX();
    const int y = bounds.getY();
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();
    const int header = std::min (h, headerHeight);
    const int ix = x + 8;
    const int iy = y + 4;
    const int iw = std::max (w - 16, 0);
    const int ih = std::max (header - 8, 0);

    const int markWidth = std::min (iw, 72);
    brandMark.setBounds (ix, iy, markWidth, ih);
    // The header's width is shared out from the left, each part taking at most what remains, so
    // none becomes negative in a narrow window. At 1270 wide: 1254 - 72 - 8 - 48 leaves fw = 1126,
    // starting at fx = 136.
    int remaining = iw - markWidth;
    const int gap = std::min (remaining, 8);
    remaining -= gap;
    const int strip = std::min (remaining, 48);
    remaining -= strip;
    const int fx = ix + markWidth + gap + strip;
    const int fw = remaining;

    const int lineY = iy + (ih - 26) / 2;
    // The 390 are the preset bar (300), a gap of 6 and the library button (84), centred as one
    // group: x = 136 + (1126 - 390) / 2 = 504, with the button at 810.
    presetBar.setBounds (fx + (fw - 390) / 2, lineY, 300, 26);
    libraryButton.setBounds (presetBar.getX() + 306, lineY, 84, 26);
    // These three are chained from the right edge, each placed from its neighbour: 1218, 1142 and
    // 1026 at full width.
    threeDButton.setBounds (ix + iw - 44, lineY, 44, 26);
    aboutButton.setBounds (threeDButton.getX() - 6 - 70, lineY, 70, 26);
    languageSelector.setBounds (aboutButton.getX() - 6 - 110, lineY, 110, 26);

    const int below = h - header;
    // The keys take their height from the bottom first and the browser gets the rest: 632 - 52 -
    // 64 = 516 pixels.
    const int keys = std::min (below, keyboardHeight);
    keyboard.setBounds (x, y + h - keys, w, keys);
    keyboard.setKeyWidth (static_cast<float> (w) / 50.0f);

    playView.setBounds (x + (w - ui::referenceWidth) / 2, y + header, ui::referenceWidth, ui::referenceHeight);
    browser.setBounds (x, y + header, w, std::max (below - keys, 0));
    // The panel shares the play view's rectangle, so switching between them does not shift the
    // picture.
    if (panel3d != nullptr)
        panel3d->setBounds (playView.getBounds());
}
} // namespace nq::wave
