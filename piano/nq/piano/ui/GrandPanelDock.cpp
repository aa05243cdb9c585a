/*
 * Builds the card that lists one group's parameters, lays it out and paints it. The constructor
 * asks the panel for the group's parameter ids, looks each up in the parameter state and makes a
 * row that binds a choice box or a slider to it. From then on the attachments carry values between
 * control and parameter, so the card itself stores none. Layout and painting share the same
 * margins, 10 px at the sides and 6 px at the top, and have to be changed together.
 */
#include "nq/piano/ui/GrandPanel.h"

#include <algorithm>

namespace nq::piano::ui3d
{
// Searches the table from top to bottom and translates the English name at the time of the call.
// An id that is not listed comes back unchanged, so its row still gets a label.
juce::String GrandPanel::ParameterDock::displayName (const juce::String& id)
{
    static const std::pair<const char*, const char*> names[] {
        { "model", "Model" },
        { "warmth", "Warmth" },
        { "soundboard", "Soundboard" },
        { "hardness", "Hammer hardness" },
        { "hammerWidth", "Hammer width" },
        { "velocityCurve", "Velocity curve" },
        { "unison", "Unison detune" },
        { "inharmonicity", "Inharmonicity" },
        { "sustain", "Sustain" },
        { "trebleDamping", "Treble damping" },
        { "lid", "Lid" },
        { "actionNoise", "Action noise" },
        { "bassLevel", "Bass strings" },
        { "trebleLevel", "Treble strings" },
        { "dynamics", "Touch dynamics" },
        { "micPosition", "Position" },
        { "micDistance", "Distance" },
        { "width", "Stereo width" },
        { "roomSize", "Room size" },
        { "roomAmount", "Room amount" },
    };
    for (const auto& [key, name] : names)
        if (id == key)
            return juce::translate (name);
    return id;
}

GrandPanel::ParameterDock::Row::Row (juce::AudioProcessorValueTreeState& state, juce::RangedAudioParameter& parameter,
                                     const juce::String& name)
{
    setText (name, juce::dontSendNotification);
    setFont (juce::Font (11.5f));
    setMinimumHorizontalScale (0.75f);
    setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.78f));

    const auto id = parameter.getParameterID();
    if (auto* choices = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        choice = std::make_unique<juce::ComboBox>();
        // Item ids start at 1 because a ComboBox uses 0 for no selection. All items must be in
        // before the attachment is made, since it sets the selection from the parameter at once.
        for (int i = 0; i < choices->choices.size(); ++i)
            choice->addItem (juce::translate (choices->choices[i]), i + 1);
        choice->setEnabled (true);
        choiceAttachment =
            std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, id, *choice);
    }
    else
    {
        slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 54, 18);
        slider->setColour (juce::Slider::trackColourId, grandColour);
        slider->setColour (juce::Slider::backgroundColourId, juce::Colours::white.withAlpha (0.10f));
        slider->setColour (juce::Slider::thumbColourId, juce::Colours::white);
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::black.withAlpha (0.35f));
        slider->setEnabled (true);
        sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id, *slider);
    }
}

GrandPanel::ParameterDock::Row::~Row()
{
    // The attachments listen to their controls and deregister when deleted, so they have to go
    // while the controls still exist.
    sliderAttachment.reset();
    choiceAttachment.reset();
}

GrandPanel::ParameterDock::ParameterDock (juce::AudioProcessorValueTreeState& state, Group group,
                                          const juce::String& titleText)
    : icon (iconOf (group)), title (titleText)
{
    for (const auto& id : GrandPanel::parametersOf (group))
    {
        // An id without a parameter gives no row, so getNumRows can be smaller than the group's id
        // list.
        auto* parameter = state.getParameter (id);
        if (parameter == nullptr)
            continue;
        auto row = std::make_unique<Row> (state, *parameter, displayName (id));
        addAndMakeVisible (*row);
        // The control becomes a child of the dock, not of its label, so resized can place both in
        // the same coordinates.
        if (row->choice != nullptr)
            addAndMakeVisible (*row->choice);
        if (row->slider != nullptr)
            addAndMakeVisible (*row->slider);
        rows.push_back (std::move (row));
    }
}

GrandPanel::ParameterDock::~ParameterDock() { rows.clear(); }

// Gives each row 25 px until the height runs out; later rows shrink, down to 0. With a height of
// 100 the header takes 26 and 62 remain, so the rows get 25, 25, 12 and then 0 px, and their cells
// 21, 21, 8 and 0.
void GrandPanel::ParameterDock::resized()
{
    const int x = 0, y = 0, w = getWidth(), h = getHeight();
    const int left = x + 10, inner = std::max (0, w - 20);
    const int header = std::min (26, std::max (0, h - 12));
    int top = y + 6 + header;
    int remaining = std::max (0, h - 12) - header;
    const int nameWidth = std::min (98, inner);
    for (auto& row : rows)
    {
        const int rowHeight = std::max (0, std::min (25, remaining));
        const int cell = std::max (0, rowHeight - 4);
        row->setBounds (left, top + 2, nameWidth, cell);
        const juce::Rectangle<int> control (left + nameWidth, top + 2, inner - nameWidth, cell);
        if (row->choice != nullptr)
            row->choice->setBounds (control);
        if (row->slider != nullptr)
            row->slider->setBounds (control);
        top += rowHeight;
        remaining -= rowHeight;
    }
}

void GrandPanel::ParameterDock::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    g.setColour (juce::Colour (0xE6101216));
    g.fillRoundedRectangle (bounds, 7.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 7.0f, 1.0f);

    const float inner = std::max (0.0f, w - 20.0f);
    const float band = std::min (22.0f, std::max (0.0f, h - 12.0f));
    const float side = std::min (inner, band);
    // A copy is transformed so that the stored icon keeps its own scale for the next paint. With a
    // 22 px band the factor is 16, which puts the icon's point (1, 1) at (29, 25).
    juce::Path scaled (icon);
    scaled.applyTransform (juce::AffineTransform::scale (std::max (0.0f, side - 6.0f), std::max (0.0f, band - 6.0f))
                               .translated (x + 13.0f, y + 9.0f));
    g.setColour (grandColour);
    g.strokePath (scaled, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const juce::Font font (12.5f, juce::Font::bold);
    const float titleLeft = x + 10.0f + side + std::min (4.0f, inner - side);
    const float room = std::max (0.0f, x + 10.0f + inner - titleLeft);
    // The title gets its text width plus 8 px, at most the room left on the card. If it takes all
    // the room, the rule after it has no length and is left out.
    const float titleWidth = std::min (font.getStringWidthFloat (title) + 8.0f, room);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (title, juce::Rectangle<float> (titleLeft, y + 6.0f, titleWidth, band), juce::Justification::centredLeft,
                false);

    const float ruleLeft = titleLeft + titleWidth;
    const float ruleRight = x + 10.0f + inner;
    if (ruleRight > ruleLeft)
    {
        g.setColour (grandColour.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> (ruleLeft, y + 6.0f + 0.5f * band - 0.5f, ruleRight - ruleLeft, 1.0f));
    }
}
} // namespace nq::piano::ui3d
