/*
 * Builds the piano's window, keeps its texts in the chosen language and fits its height to the
 * screen. A model change reaches parameterChanged, which only schedules an update, and the later
 * update runs rebuildPanel. A language change runs languageChanged, which replaces the song player
 * and then calls rebuildPanel too. Both paths end in updateSize, which derives the window size
 * from the preferred heights of player and panel and then lays everything out.
 */
#include "nq/piano/PianoEditor.h"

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
    : juce::AudioProcessorEditor (p), processor (p), presetBar (p.getPresetManager()), transposeControl (*p.getParameterState().getParameter ("transpose")), startCard (*this, p)
{
    // The look-and-feel is a member and dies before the component base class, so the destructor
    // has to detach it.
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (logo);
    logo.onClick = [this]
    { startCard.show (false); };

    addAndMakeVisible (presetBar);
    addAndMakeVisible (transposeControl);
    scroller.setScrollBarsShown (true, false);
    scroller.setScrollBarThickness (12);
    addAndMakeVisible (scroller);

    for (std::size_t i = 0; i < plugins::i18n::allLanguages.size(); ++i)
    {
        const auto language = plugins::i18n::allLanguages[i];
        auto& button = languageButtons[i];
        button.setButtonText (plugins::i18n::toCode (language).toUpperCase());
        button.setTooltip (plugins::i18n::nativeName (language));
        // A click does not flip the button itself. languageChanged sets the highlight from the
        // resolved setting, so a choice that yields no result leaves the old one lit.
        button.setClickingTogglesState (false);
        button.setConnectedEdges (i == 0 ? juce::Button::ConnectedOnRight : juce::Button::ConnectedOnLeft);
        button.onClick = [this, language]
        { chooseLanguage (language); };
        addAndMakeVisible (button);
    }

    // A plug-in host shows tooltips itself; the stand-alone application has none.
    if (juce::JUCEApplicationBase::createInstance != nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);

    processor.getParameterState().addParameterListener ("model", this);
    // Creates the first player and the first panel. Until then both pointers are null, which the
    // drag handlers and updateSize have to allow for.
    languageChanged();
}

PianoEditor::~PianoEditor()
{
    cancelPendingUpdate();
    // The parameter state belongs to the processor and outlives the window, so it must not keep a
    // pointer to this listener.
    processor.getParameterState().removeParameterListener ("model", this);
    setLookAndFeel (nullptr);
}

void PianoEditor::parameterChanged (const juce::String&, float) { triggerAsyncUpdate(); }

bool PianoEditor::isInterestedInFileDrag (const juce::StringArray& files) { return midiPlayerPanel != nullptr && midiPlayerPanel->isInterestedInFileDrag (files); }

void PianoEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (midiPlayerPanel != nullptr)
        midiPlayerPanel->filesDropped (files, x, y);
}

void PianoEditor::chooseLanguage (Language language)
{
    if (processor.chooseLanguage (language).has_value())
        languageChanged();
}

void PianoEditor::languageChanged()
{
    // Reads the language afresh from the shared settings file instead of taking it from the
    // caller, so the constructor and a button click go through the same path.
    const auto language = plugins::i18n::LanguageSetting (plugins::i18n::SharedSettings (plugins::i18n::SharedSettings::defaultFile())).resolve();
    for (std::size_t i = 0; i < languageButtons.size(); ++i)
        languageButtons[i].setToggleState (plugins::i18n::allLanguages[i] == language, juce::dontSendNotification);

    transposeControl.languageChanged();

    // The player is replaced as a whole, so whether its library was open is carried over by hand.
    // On the first call there is no player and the library starts closed.
    const bool libraryOpen = midiPlayerPanel != nullptr && midiPlayerPanel->isLibraryOpen();
    auto player = std::make_unique<plugins::ui::MidiPlayerPanel> (processor.getMidiPlayback());
    midiPlayerPanel = std::move (player);
    midiPlayerPanel->setLibraryOpen (libraryOpen);
    // Connected only after the library state is restored. The resize that the new player needs
    // comes from rebuildPanel below.
    midiPlayerPanel->onPreferredHeightChanged = [this]
    { updateSize(); };
    addAndMakeVisible (*midiPlayerPanel);

    rebuildPanel();
}

void PianoEditor::rebuildPanel()
{
    const int scrollY = scroller.getViewPositionY();
    // The viewport must let go of the old panel before the assignment below destroys it. Passing
    // false leaves ownership with panelView.
    scroller.setViewedComponent (nullptr, false);
    auto next = std::make_unique<plugins::ui::PanelView> (processor.getParameterState(), processor.describePanel());
    panelView = std::move (next);
    panelView->setJustified (true);
    scroller.setViewedComponent (panelView.get(), false);
    translateChoices();
    panelView->sendLookAndFeelChange();
    updateSize();
    // Restored last, because a viewport limits the position to the size its content has at that
    // moment, and updateSize has only just set that size.
    scroller.setViewPosition (0, scrollY);
}

void PianoEditor::translateChoices()
{
    const std::pair<const char*, const char*> captions[] { { "model", "Model" }, { "lid", "Lid" }, { "compOn", "On" } };
    for (const auto& [id, text] : captions)
    {
        auto* control = panelView->findControl (id);
        if (control == nullptr)
            continue;
        // A switch carries its caption on its button. For the other controls the caption goes to
        // the first direct child that is a label, and later labels stay as they are.
        if (auto* toggle = dynamic_cast<plugins::ui::Switch*> (control))
        {
            toggle->getButton().setButtonText (juce::translate (text));
            toggle->getButton().setTooltip (juce::translate ("Compressor on or off"));
            continue;
        }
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
        // Clearing the box loses the selection, so its id is kept and set again once the
        // translated items are in.
        const int selected = box.getSelectedId();
        box.clear (juce::dontSendNotification);
        // Item ids start at 1 because a combo box uses 0 for no selection: choice 0 gets id 1.
        // Adding and selecting without notification keeps a mere relabelling from changing the
        // parameter.
        for (int i = 0; i < choice->choices.size(); ++i)
            box.addItem (juce::translate (choice->choices[i]), i + 1);
        box.setSelectedId (selected, juce::dontSendNotification);
    }
}

void PianoEditor::setMaximumHeight (int height)
{
    // A positive height replaces the limit taken from the display; zero or less goes back to the
    // display.
    maximumHeight = height;
    updateSize();
}

void PianoEditor::updateSize()
{
    if (panelView == nullptr || midiPlayerPanel == nullptr)
        return;
    // The 40 is the header height that resized and paint use as well; the three must agree.
    const int fixed = 40 + midiPlayerPanel->getPreferredHeight();
    const int total = panelView->getPreferredHeight() + fixed;
    int limit = total;
    if (maximumHeight > 0)
        limit = maximumHeight;
    else
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        // Before the window is showing, its bounds do not tell which display it will be on, so the
        // primary one counts.
        const auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
        if (display != nullptr)
            limit = (int)(display->userArea.getHeight() - 60);
    }
    const int lowerBound = fixed + 240;
    // The lower bound wins over the limit and keeps 240 pixels for the scrolling area. With a
    // player of 60 and a panel of 900, fixed is 100 and total 1000; a usable display height of 800
    // gives a limit of 740, which becomes the height.
    const int height = std::max (lowerBound, std::min (total, limit));
    int width = std::max (panelView->getPreferredWidth(), 760);
    panelView->setSize (width, panelView->getPreferredHeight());
    // When the panel has to scroll, the window grows by the bar's thickness, so the bar stands
    // beside the panel and does not cover it: 760 becomes 772.
    if (height < total)
        width += scroller.getScrollBarThickness();
    setSize (width, height);
    // setSize lays out only when the size really changes. The player's height can change while the
    // window stays at its limit, so the layout is run here in any case.
    resized();
}

void PianoEditor::resized()
{
    auto area = getLocalBounds();
    auto header = area.removeFromTop (std::min (40, area.getHeight()));
    header.removeFromLeft (std::min (16, header.getWidth()));
    header.removeFromRight (std::min (16, header.getWidth()));
    logo.setBounds (header.removeFromLeft (std::min (104, header.getWidth())));
    header.removeFromLeft (std::min (52, header.getWidth()));

    // Slots are cut from the right, so button 1 goes first and button 0 lands to its left,
    // matching their connected edges.
    for (auto index : { 1, 0 })
    {
        const auto slot = header.removeFromRight (std::min (34, header.getWidth()));
        languageButtons[(std::size_t)index].setBounds (juce::Rectangle<int> (34, 22).withCentre (slot.getCentre()));
    }
    header.removeFromRight (std::min (8, header.getWidth()));
    transposeControl.setBounds (header.removeFromRight (std::min (172, header.getWidth())));
    header.removeFromLeft (std::min (16, header.getWidth()));
    header.removeFromRight (std::min (8, header.getWidth()));
    // The preset bar gets what the other items leave. At the minimum width of 760 exactly 300
    // pixels remain; a wider window centres the bar in the gap.
    presetBar.setBounds (juce::Rectangle<int> (std::min (300, header.getWidth()), 26).withCentre (header.getCentre()));

    if (midiPlayerPanel != nullptr)
        midiPlayerPanel->setBounds (area.removeFromTop (std::min (midiPlayerPanel->getPreferredHeight(), area.getHeight())));
    scroller.setBounds (area);
}

void PianoEditor::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundBase);
    const int header = std::min (40, getHeight());
    g.setColour (theme::backgroundPanel);
    g.fillRect (0, 0, getWidth(), header);
    g.setColour (theme::borderSubtle);
    g.fillRect (0, header - 1, getWidth(), 1);
}
} // namespace nq::piano

namespace nq::piano
{
// Nothing here keeps the pointer; the caller takes ownership of the editor.
juce::AudioProcessorEditor* PianoProcessor::createProductEditor() { return new PianoEditor (*this); }
} // namespace nq::piano
