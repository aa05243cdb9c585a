/*
 * Builds and lays out the editor window and replaces its parts when model, language or view
 * changes. languageChanged renews the studio, the song player and the parameter panel, while a
 * change of model renews the panel alone, by way of an asynchronous update. studioShown decides
 * whether a studio exists and whether the panel keeps its drawing, so rebuildStudio has to run
 * before rebuildPanel. rebuildPanel ends in updateSize, which derives the window size from the
 * parts that now exist and lets resized place them.
 */
#include "nq/piano/ui/PianoEditor.h"

#include "nq/piano/ui/GrandIcons.h"
#include "nq/piano/ui3d/GrandViewSettings.h"
#include "nq/piano/PianoProcessor.h"

#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/i18n/SharedSettings.h"
#include "nq/plugins/ui/Choice.h"
#include "nq/plugins/ui/Switch.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::piano
{
namespace theme = plugins::ui::theme;
using plugins::i18n::Language;

PianoEditor::PianoEditor (PianoProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), presetBar (p.getPresetManager()),
      transposeControl (*p.getParameterState().getParameter ("transpose")), startCard (*this, p), stateNotice (p)
{
    addChildComponent (stateNotice);
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (logo);
    logo.onClick = [this] { startCard.show (false); };

    const bool allowed = plugins::ui3d::SceneView::isAllowedByEnvironment();
    // Set directly, since setStudioShown would start building here. The languageChanged call at
    // the end of the constructor creates the studio, the player and the panel in one go.
    studioShown = allowed && ui3d::ViewSettings::isEnabled();
    studioButton.setIcon (ui::grandicons::cube());
    drawingButton.setIcon (ui::grandicons::vector());
    studioButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    drawingButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    studioButton.onClick = [this] { setStudioShown (true, true); };
    drawingButton.onClick = [this] { setStudioShown (false, true); };
    addChildComponent (studioButton);
    addChildComponent (drawingButton);
    // Where the environment rules out the 3D view there is nothing to choose, so both buttons stay
    // hidden and resized gives them no room.
    studioButton.setVisible (allowed);
    drawingButton.setVisible (allowed);

    addAndMakeVisible (presetBar);
    addAndMakeVisible (transposeControl);
    scroller.setScrollBarsShown (true, false);
    scroller.setScrollBarThickness (12);
    addAndMakeVisible (scroller);

    // languageButtons has two entries, so allLanguages must not grow beyond two without it. The
    // connected edges also assume one left and one right button.
    for (std::size_t i = 0; i < plugins::i18n::allLanguages.size(); ++i)
    {
        const auto language = plugins::i18n::allLanguages[i];
        auto& button = languageButtons[i];
        button.setButtonText (plugins::i18n::toCode (language).toUpperCase());
        button.setTooltip (plugins::i18n::nativeName (language));
        // A click does not light the button by itself; languageChanged sets the state from the
        // stored language, so a choice that did not take effect leaves the old one lit.
        button.setClickingTogglesState (false);
        button.setConnectedEdges (i == 0 ? juce::Button::ConnectedOnRight : juce::Button::ConnectedOnLeft);
        button.onClick = [this, language] { chooseLanguage (language); };
        addAndMakeVisible (button);
    }

    // A plug-in host shows tooltips itself; the stand-alone application has none.
    if (juce::JUCEApplicationBase::createInstance != nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);

    processor.getParameterState().addParameterListener ("model", this);
    languageChanged();
}

PianoEditor::~PianoEditor()
{
    // Drops a rebuild that is still queued, which would otherwise reach a half destroyed editor.
    cancelPendingUpdate();
    processor.getParameterState().removeParameterListener ("model", this);
    // lookAndFeel is a member and is destroyed before the component base class, which must not
    // keep a pointer to it.
    setLookAndFeel (nullptr);
}

void PianoEditor::parameterChanged (const juce::String&, float) { triggerAsyncUpdate(); }

// Song files are the player's business; without a player the drag is refused.
bool PianoEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return midiPlayerPanel != nullptr && midiPlayerPanel->isInterestedInFileDrag (files);
}

void PianoEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (midiPlayerPanel != nullptr)
        midiPlayerPanel->filesDropped (files, x, y);
}

void PianoEditor::chooseLanguage (Language language)
{
    // An empty result from the processor leaves the window as it is.
    if (processor.chooseLanguage (language).has_value())
        languageChanged();
}

// Reads the language from the shared settings, not from an argument, so the choice has to be
// stored before this call. Player, studio and panel are created anew to take up the new texts, and
// rebuildPanel comes last because the size depends on the other two.
void PianoEditor::languageChanged()
{
    const auto language =
        plugins::i18n::LanguageSetting (plugins::i18n::SharedSettings (plugins::i18n::SharedSettings::defaultFile()))
            .resolve();
    for (std::size_t i = 0; i < languageButtons.size(); ++i)
        languageButtons[i].setToggleState (plugins::i18n::allLanguages[i] == language, juce::dontSendNotification);

    transposeControl.languageChanged();

    studioButton.setButtonText ("3D");
    drawingButton.setButtonText (juce::translate ("Drawing"));
    studioButton.setTooltip (juce::translate (
        "Show the instrument in 3D: play keys, move lid and microphone and set the controls in the picture"));
    drawingButton.setTooltip (juce::translate ("Show the instrument as a drawing"));
    rebuildStudio();

    // Read before the old player is replaced, so that an open library stays open across a change
    // of language.
    const bool libraryOpen = midiPlayerPanel != nullptr && midiPlayerPanel->isLibraryOpen();
    auto player = std::make_unique<plugins::ui::MidiPlayerPanel> (processor.getMidiPlayback());
    midiPlayerPanel = std::move (player);
    midiPlayerPanel->setLibraryOpen (libraryOpen);
    // Connected after setLibraryOpen, so restoring that state cannot start a layout halfway
    // through; rebuildPanel does the sizing afterwards.
    midiPlayerPanel->onPreferredHeightChanged = [this] { updateSize(); };
    addAndMakeVisible (*midiPlayerPanel);

    rebuildPanel();
}

void PianoEditor::setToggles()
{
    studioButton.setToggleState (studioShown, juce::dontSendNotification);
    drawingButton.setToggleState (!studioShown, juce::dontSendNotification);
}

// Destroys the old studio before creating the next, so two never exist together. It does not
// resize the window, so callers follow it with rebuildPanel.
void PianoEditor::rebuildStudio()
{
    studioPanel.reset();
    setToggles();
    if (!studioShown)
        return;
    studioPanel = std::make_unique<ui3d::GrandPanel> (processor);
    studioPanel->onViewStatusChanged = [this] { studioStatusChanged(); };
    addAndMakeVisible (*studioPanel);
}

void PianoEditor::studioStatusChanged()
{
    if (studioPanel == nullptr || !studioPanel->getView().hasFailed())
        return;
    // Called from inside the panel's own status handling: it is destroyed later, from the message queue.
    juce::Component::SafePointer<PianoEditor> safe (this);
    juce::MessageManager::callAsync (
        [safe]
        {
            auto* editor = safe.getComponent();
            if (editor == nullptr || !editor->studioShown)
                return;
            // Bypasses setStudioShown and the settings: a failure now does not overwrite the
            // stored wish for the studio.
            editor->studioShown = false;
            editor->studioPanel.reset();
            editor->setToggles();
            editor->rebuildPanel();
        });
}

void PianoEditor::setStudioShown (bool shown, bool remember)
{
    if (shown)
        shown = plugins::ui3d::SceneView::isAllowedByEnvironment();
    // Stored before the early return, so a click on the view already shown still records it, for
    // instance on the drawing after a failed studio. Where 3D is ruled out, false is stored.
    if (remember)
        ui3d::ViewSettings::setEnabled (shown);
    if (shown == studioShown)
        return;
    studioShown = shown;
    rebuildStudio();
    rebuildPanel();
}

void PianoEditor::rebuildPanel()
{
    const int scrollY = scroller.getViewPositionY();
    // The viewport does not own the panel, as the false says. It must let go of the old one before
    // the assignment to panelView destroys it.
    scroller.setViewedComponent (nullptr, false);
    auto description = processor.describePanel();
    // The drawing is not shown beside the studio.
    if (studioShown && !description.sections.empty() && description.sections.front().customView)
        description.sections.erase (description.sections.begin());
    auto next = std::make_unique<plugins::ui::PanelView> (processor.getParameterState(), std::move (description));
    panelView = std::move (next);
    panelView->setJustified (true);
    scroller.setViewedComponent (panelView.get(), false);
    translateChoices();
    panelView->sendLookAndFeelChange();
    // The new size has to be set first, because the viewport limits the scroll position to the
    // range that panel and window allow at that moment.
    updateSize();
    scroller.setViewPosition (0, scrollY);
}

// Translates the captions and choices of a freshly built panel. Controls are looked up by
// parameter id, and one the current panel lacks is skipped.
void PianoEditor::translateChoices()
{
    const std::pair<const char*, const char*> captions[] { { "model", "Model" }, { "lid", "Lid" }, { "compOn", "On" } };
    for (const auto& [id, text] : captions)
    {
        auto* control = panelView->findControl (id);
        if (control == nullptr)
            continue;
        if (auto* toggle = dynamic_cast<plugins::ui::Switch*> (control))
        {
            toggle->getButton().setButtonText (juce::translate (text));
            // Suits compOn, the one switch in the list; a further switch would need a tooltip of
            // its own.
            toggle->getButton().setTooltip (juce::translate ("Compressor on or off"));
            continue;
        }
        // The first label among the children is taken as the caption, and the others stay
        // untouched.
        for (auto* child : control->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                label->setText (juce::translate (text), juce::dontSendNotification);
                break;
            }
    }

    for (auto* parameter : processor.getParameters())
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
        if (choice == nullptr)
            continue;
        auto* control = dynamic_cast<plugins::ui::Choice*> (panelView->findControl (choice->getParameterID()));
        if (control == nullptr)
            continue;
        auto& box = control->getComboBox();
        box.setTooltip (juce::translate (choice->getParameterID() == "lid" ? "Lid" : "Model"));
        // The selection is read before clear() removes it. Item ids are index + 1, since a combo
        // box uses 0 for no selection: choice 2 has id 3. No step sends a notification, so
        // translating does not write to the parameter.
        const int selected = box.getSelectedId();
        box.clear (juce::dontSendNotification);
        for (int i = 0; i < choice->choices.size(); ++i)
            box.addItem (juce::translate (choice->choices[i]), i + 1);
        box.setSelectedId (selected, juce::dontSendNotification);
    }
}

void PianoEditor::setMaximumHeight (int height)
{
    maximumHeight = height;
    updateSize();
}

// Chooses a height between lowerBound and the full content, and lets the panel scroll when it does
// not fit. Does nothing until both player and panel exist.
void PianoEditor::updateSize()
{
    if (panelView == nullptr || midiPlayerPanel == nullptr)
        return;
    // The 448 is the studio's largest height in resized, 440, plus the gap of 8 below it. With a
    // player of 60 and a panel of 500, the total is 548 + 500 = 1048.
    const int fixed = 40 + midiPlayerPanel->getPreferredHeight() + (studioPanel != nullptr ? 448 : 0);
    const int total = panelView->getPreferredHeight() + fixed;
    int limit = total;
    // A positive maximumHeight replaces the limit taken from the display; 0 means none is set.
    if (maximumHeight > 0)
        limit = maximumHeight;
    else
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display =
            isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
        if (display != nullptr)
            limit = (int)(display->userArea.getHeight() - 60);
    }
    // a host's window on a small screen may leave less than the display seems to
    limit = hostRoom.limit (limit);
    // With the studio, 410 leaves it the minimum of 160 plus the gap of 8, and 242 for the
    // scroller, about the 240 it gets without one.
    const int lowerBound = 40 + midiPlayerPanel->getPreferredHeight() + (studioPanel != nullptr ? 410 : 240);
    // lowerBound is applied last and wins over a smaller limit. In the example above, a limit of
    // 800 lies over the bound of 510 and gives 800.
    const int height = std::max (lowerBound, std::min (total, limit));
    int width = std::max (panelView->getPreferredWidth(), 760);
    panelView->setSize (width, panelView->getPreferredHeight());
    // The vertical scroll bar gets its own room, so it does not cover the panel: a width of 760
    // becomes 772.
    if (height < total)
        width += scroller.getScrollBarThickness();
    hostRoom.setSize (width, height, lowerBound, std::max (total, lowerBound));
    // JUCE does not call resized() when the size stays the same, yet a part inside may have a new
    // height.
    resized();
}

// Cuts the area from the outside in. Cuts are capped at what is left, so in a very small window
// the last parts shrink to nothing instead of getting negative sizes.
void PianoEditor::resized()
{
    hostRoom.editorResized();
    stateNotice.placeIn (getLocalBounds());
    auto area = getLocalBounds();
    auto header = area.removeFromTop (std::min (40, area.getHeight()));
    header.removeFromLeft (std::min (16, header.getWidth()));
    header.removeFromRight (std::min (16, header.getWidth()));
    logo.setBounds (header.removeFromLeft (std::min (104, header.getWidth())));
    header.removeFromLeft (std::min (52, header.getWidth()));
    if (studioButton.isVisible())
    {
        header.removeFromLeft (std::min (8, header.getWidth()));
        for (auto* button : { &studioButton, &drawingButton })
        {
            const int ideal = button->getIdealWidth (24);
            const auto slot = header.removeFromLeft (std::min (ideal, header.getWidth()));
            button->setBounds (juce::Rectangle<int> (ideal, 24).withCentre (slot.getCentre()));
        }
    }

    // Placed from the right edge inwards, so button 1 goes first and button 0 ends up to its left,
    // as their connected edges require.
    for (auto index : { 1, 0 })
    {
        const auto slot = header.removeFromRight (std::min (34, header.getWidth()));
        languageButtons[(std::size_t)index].setBounds (juce::Rectangle<int> (34, 22).withCentre (slot.getCentre()));
    }
    header.removeFromRight (std::min (8, header.getWidth()));
    transposeControl.setBounds (header.removeFromRight (std::min (172, header.getWidth())));
    header.removeFromLeft (std::min (16, header.getWidth()));
    header.removeFromRight (std::min (8, header.getWidth()));
    presetBar.setBounds (juce::Rectangle<int> (std::min (300, header.getWidth()), 26).withCentre (header.getCentre()));

    if (midiPlayerPanel != nullptr)
        midiPlayerPanel->setBounds (
            area.removeFromTop (std::min (midiPlayerPanel->getPreferredHeight(), area.getHeight())));
    if (studioPanel != nullptr)
    {
        const int remaining = area.getHeight();
        // Keeps 258 for the gap and the scroller where possible, with a studio between 160 and 440
        // that does not exceed the space left: 900 gives 440, 600 gives 342, 300 gives 160 and 100
        // gives 100.
        const int studio = std::min (std::max (remaining - 258, 160), std::min (remaining, 440));
        const auto strip = area.removeFromTop (std::min (studio, area.getHeight()));
        studioPanel->setBounds (strip.getX() + 8, strip.getY() + 4, std::max (0, strip.getWidth() - 16),
                                std::max (0, studio - 4));
        area.removeFromTop (std::min (8, area.getHeight()));
    }
    scroller.setBounds (area);
}

void PianoEditor::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundBase);
    // The same header height as in resized and updateSize; the three have to change together. The
    // border takes the last pixel row of the header.
    const int header = std::min (40, getHeight());
    g.setColour (theme::backgroundPanel);
    g.fillRect (0, 0, getWidth(), header);
    g.setColour (theme::borderSubtle);
    g.fillRect (0, header - 1, getWidth(), 1);
}
} // namespace nq::piano

namespace nq::piano
{
// The caller takes ownership of the new editor, which keeps a reference to this processor and must
// be destroyed before it.
juce::AudioProcessorEditor* PianoProcessor::createProductEditor() { return new PianoEditor (*this); }
} // namespace nq::piano
