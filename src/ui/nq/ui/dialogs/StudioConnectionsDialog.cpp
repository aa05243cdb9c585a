/*
 * Builds one row per studio port from a single read of the track service and writes an edited name
 * back through it. The constructor sorts rows into an input and an output column, both living in
 * one content component inside a viewport, and its final size call triggers the first layout. From
 * then on control comes from the editors: Return or losing focus leads to applyAlias, which passes
 * the text on and reports a refusal.
 */
#include "nq/ui/dialogs/StudioConnectionsDialog.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/tracks/TrackService.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace studioLayout
{
// A 24 px control sits 2 px down in each 28 px row step, and editorLeft leaves 8 px after the name
// column; change these together.
constexpr int margin = 12, headerHeight = 26, rowStep = 28, nameWidth = 140, editorLeft = 148, sectionGap = 8;

void setUpHeader (juce::Label& header, const juce::String& text)
{
    header.setText (text, juce::dontSendNotification);
    header.setFont (juce::Font (15.0f, juce::Font::bold));
}
} // namespace studioLayout

void StudioConnectionsDialog::show (services::TrackService& tracks)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Studio Connections");
    options.dialogBackgroundColour = theme::backgroundBase;
    // The launched window owns the dialog and deletes it, while the dialog keeps only a reference
    // to the track service, which therefore has to outlive the window.
    options.content.setOwned (new StudioConnectionsDialog (tracks));
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.escapeKeyTriggersCloseButton = true;
    options.launchAsync();
}

StudioConnectionsDialog::StudioConnectionsDialog (services::TrackService& t) : tracks (t)
{
    studioLayout::setUpHeader (inputsHeader, TRANS ("Inputs"));
    studioLayout::setUpHeader (outputsHeader, TRANS ("Outputs"));
    content.addAndMakeVisible (inputsHeader);
    content.addAndMakeVisible (outputsHeader);

    for (const auto& port : tracks.getStudioPorts())
    {
        auto row = std::make_unique<Row>();
        row->portId = port.id;
        row->nameLabel.setText (port.name, juce::dontSendNotification);
        row->nameLabel.setColour (juce::Label::textColourId, theme::textSecondary);
        auto& editor = row->aliasEditor;
        editor.setText (port.alias, false);
        editor.setTextToShowWhenEmpty (TRANS ("own name, e.g. Guitar DI"), theme::textSecondary);
        editor.setTooltip (
            TRANS ("Own name for this port. Leave empty for the name from the driver. Applies to all projects."));
        // The row object stays at its heap address when its unique_ptr moves into the vector, so
        // the callbacks can keep this raw pointer as long as the dialog lives.
        auto* raw = row.get();
        editor.onReturnKey = [this, raw] { applyAlias (*raw); };
        // Return does not take the focus away, so the same text is handed over again when the
        // field is left later.
        editor.onFocusLost = [this, raw] { applyAlias (*raw); };
        content.addAndMakeVisible (row->nameLabel);
        content.addAndMakeVisible (editor);
        (port.isInput ? inputRows : outputRows).push_back (std::move (row));
    }

    noteLabel.setText (
        TRANS (
            "No audio device active. Choose an interface under Studio > Audio and MIDI Settings, then its inputs and "
            "outputs appear here."),
        juce::dontSendNotification);
    noteLabel.setJustificationType (juce::Justification::centred);
    noteLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    addChildComponent (noteLabel);
    noteLabel.setVisible (inputRows.empty() && outputRows.empty());

    // False keeps the viewport from deleting the content, which is a member of this dialog.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    // the note lies over the empty list
    noteLabel.toFront (false);

    // Comes last because it calls resized, which needs the rows and the viewed content in place.
    setSize (460, 480);
}

StudioConnectionsDialog::~StudioConnectionsDialog() = default;

void StudioConnectionsDialog::paint (juce::Graphics& g) { g.fillAll (theme::backgroundBase); }

void StudioConnectionsDialog::resized()
{
    const auto area = getLocalBounds().reduced (studioLayout::margin);
    noteLabel.setBounds (area);
    viewport.setBounds (area);

    // twice at most: the content's height decides whether the scroll bar takes its share
    for (int pass = 0; pass < 2; ++pass)
    {
        // At 460 x 480 the viewport is 436 x 456. Fourteen ports make the content 68 + 14 * 28 =
        // 460 px high, so a scroll bar appears, the visible width shrinks and the second pass lays
        // out again with it.
        const int width = viewport.getMaximumVisibleWidth();
        const auto layOut = [width] (std::vector<std::unique_ptr<Row>>& rows, int& y)
        {
            for (auto& row : rows)
            {
                row->nameLabel.setBounds (0, y + 2, studioLayout::nameWidth, 24);
                row->aliasEditor.setBounds (studioLayout::editorLeft, y + 2,
                                            juce::jmax (0, width - studioLayout::editorLeft), 24);
                y += studioLayout::rowStep;
            }
        };
        // With two inputs their rows start at 26 and end at 82, the outputs header lies at 90 and
        // the output rows start at 116.
        int y = 0;
        inputsHeader.setBounds (0, y, width, studioLayout::headerHeight);
        y = studioLayout::headerHeight;
        layOut (inputRows, y);
        outputsHeader.setBounds (0, y + studioLayout::sectionGap, width, studioLayout::headerHeight);
        y += studioLayout::headerHeight + studioLayout::sectionGap;
        layOut (outputRows, y);
        content.setSize (width, y + studioLayout::sectionGap);
        if (viewport.getMaximumVisibleWidth() == width)
            break;
    }
}

void StudioConnectionsDialog::applyAlias (Row& row)
{
    // On failure the typed text stays in the editor, so the user can correct it after the message.
    auto applied = tracks.setPortAlias (row.portId, row.aliasEditor.getText());
    if (!applied)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Studio Connections"),
                                                juce::String::fromUTF8 (applied.error().message.c_str()));
}
} // namespace nq::ui
