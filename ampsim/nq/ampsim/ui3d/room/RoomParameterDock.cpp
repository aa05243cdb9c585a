/*
 * Builds a scrolling panel with the parameters of one module, sorted under headings. The
 * constructor picks the module's parameters out of the processor by id prefix, assigns each to a
 * group and creates a header row followed by one row per parameter, with a combo box, toggle or
 * slider bound through an attachment. Headers and parameters share one list in display order, told
 * apart by whether the header pointer is set, and the layout and the query methods walk that list.
 */
#include "nq/ampsim/ui3d/room/RoomParameterDock.h"

#include "nq/ampsim/editor/RigIcons.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim::ui3d
{
namespace
{
// Only needed while the dock is being built: it collects parameters under a heading before any
// rows exist. The prefixes are the words to drop from the names, since the heading already says
// them.
struct Group
{
    juce::String title;
    juce::Path icon;
    juce::Colour colour;
    juce::StringArray prefixes;
    std::vector<juce::RangedAudioParameter*> parameters;
};

/** The parameter's name without the group's prefix, its next letter upper case. */
juce::String rowName (const juce::RangedAudioParameter& parameter, const juce::StringArray& prefixes)
{
    // For the prefix "Mic 1 " the name "Mic 1 distance" becomes "Distance". The first matching
    // prefix is used, upper and lower case are treated alike, and a name without a match is
    // returned whole.
    auto name = parameter.getName (40);
    for (const auto& prefix : prefixes)
        if (name.startsWithIgnoreCase (prefix))
        {
            name = name.substring (prefix.length());
            return name.substring (0, 1).toUpperCase() + name.substring (1);
        }
    return name;
}
} // namespace

RoomPanel::ParameterDock::Header::Header (juce::String text, juce::Path shape, juce::Colour tint)
    : title (std::move (text)), icon (std::move (shape)), colour (tint)
{
}

void RoomPanel::ParameterDock::Header::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    const auto s = juce::jmin (w, h);
    // A copy is transformed, because scaling the stored icon would add up from one paint to the
    // next. In a header 200 wide and 22 high the scale is 16, with a margin of 3.
    auto shape = icon;
    shape.applyTransform (
        juce::AffineTransform::scale (juce::jmax (s - 6, 0.0f), juce::jmax (h - 6, 0.0f)).translated (3.0f, 3.0f));
    g.setColour (colour);
    g.strokePath (shape, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const juce::Font font (12.0f, juce::Font::bold);
    g.setFont (font);
    const auto x = s + juce::jmin (w - s, 4.0f);
    // The title gets its measured width plus 8, but no more than is left, and the line fills the
    // remainder. With x = 26, a text width of 50 and a header of 200, the line starts at 84 and is
    // 116 long.
    const auto textWidth = juce::jmin ((float)font.getStringWidthFloat (title) + 8.0f, w - x);
    g.setColour (juce::Colours::white);
    g.drawText (title, juce::Rectangle<float> (x, 0, textWidth, h), juce::Justification::centredLeft, true);
    g.setColour (colour.withAlpha (0.35f));
    g.fillRect (juce::Rectangle<float> (x + textWidth, (h - 1) / 2, juce::jmax (w - x - textWidth, 0.0f), 1.0f));
}

RoomPanel::ParameterDock::ParameterDock (juce::AudioProcessorValueTreeState& tree, const juce::String& moduleId,
                                         const juce::String& title)
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (juce::Font (13.5f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (titleLabel);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (7);
    // The false keeps ownership with the dock: content is a member, and the viewport must not
    // delete it.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    const auto grey = plugins::ui::theme::textSecondary;
    // The order is both the display order and the meaning of the indices 0 to 6 used further down,
    // so a group inserted here shifts those numbers too.
    std::vector<Group> groups {
        { TRANS ("Cab"), rigicons::cab(), grey, {}, {} },
        { TRANS ("Microphone {number}").replace ("{number}", "1"),
          rigicons::microphone(),
          juce::Colour (0xFF4F8CFF),
          { "Mic 1 " },
          {} },
        { TRANS ("Microphone {number}").replace ("{number}", "2"),
          rigicons::microphone(),
          juce::Colour (0xFFF5A623),
          { "Mic 2 " },
          {} },
        { TRANS ("Room"), rigicons::room(), grey, { "Room " }, {} },
        { TRANS ("Mix"), rigicons::parallel(), grey, {}, {} },
        { TRANS ("Filter"), rigicons::quality(), grey, {}, {} },
        { title, rigicons::routing(), grey, {}, {} },
    };

    // A module counts as a cab if it has a first microphone type. Without one, its parameters all
    // go into the last group, which carries the module's title.
    const bool cab = tree.getParameter (moduleId + ".mic1Type") != nullptr;
    for (auto* each : tree.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
        if (parameter == nullptr)
            continue;
        const auto id = parameter->getParameterID();
        // The dot is part of the comparison, so that a module "cab1" doesn't also collect the
        // parameters of "cab10". Bypass gets no row here.
        if (!id.startsWith (moduleId + ".") || id.endsWith (".bypass"))
            continue;
        const auto name = id.fromFirstOccurrenceOf (".", false, false);
        size_t group = 6;
        if (cab)
        {
            // The tests run from specific to general, and the first match decides. A name starting
            // with "mic1" that also contains "cut" stays with its microphone, and whatever matches
            // nothing goes to the mix group.
            if (name.startsWith ("mic1"))
                group = 1;
            else if (name.startsWith ("mic2"))
                group = 2;
            else if (name.startsWith ("room"))
                group = 3;
            else if (name == "model" || name == "speaker")
                group = 0;
            else if (name.containsIgnoreCase ("cut"))
                group = 5;
            else
                group = 4;
        }
        groups[group].parameters.push_back (parameter);
    }

    for (const auto& group : groups)
    {
        // Groups that received no parameters leave no header behind, so the number of headings
        // varies with the module.
        if (group.parameters.empty())
            continue;
        auto header = std::make_unique<Row>();
        header->header = std::make_unique<Header> (group.title, group.icon, group.colour);
        content.addAndMakeVisible (*header->header);
        rows.push_back (std::move (header));
        // The grey of the neutral groups would make a dull slider track, so these use the accent
        // colour, while the microphone groups keep their own.
        const auto tint = group.colour == grey ? plugins::ui::theme::accent : group.colour;
        for (auto* parameter : group.parameters)
        {
            auto row = std::make_unique<Row>();
            row->name.setText (rowName (*parameter, group.prefixes), juce::dontSendNotification);
            row->name.setFont (11.5f);
            row->name.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.78f));
            content.addAndMakeVisible (row->name);
            const auto id = parameter->getParameterID();
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            {
                row->choice = std::make_unique<juce::ComboBox>();
                // Item ids start at 1 because a combo box reserves 0 for "nothing selected". The
                // list has to be filled before the attachment is made, which sets the current
                // choice straight away and needs the entries for it.
                row->choice->addItemList (choice->choices, 1);
                content.addAndMakeVisible (*row->choice);
                row->choiceAttachment =
                    std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (tree, id, *row->choice);
            }
            else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            {
                row->toggle = std::make_unique<juce::ToggleButton>();
                content.addAndMakeVisible (*row->toggle);
                row->toggleAttachment =
                    std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, id, *row->toggle);
            }
            else
            {
                row->slider =
                    std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
                row->slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 18);
                row->slider->setColour (juce::Slider::trackColourId, tint);
                row->slider->setColour (juce::Slider::backgroundColourId, juce::Colours::white.withAlpha (0.10f));
                row->slider->setColour (juce::Slider::thumbColourId, juce::Colours::white);
                row->slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
                row->slider->setColour (juce::Slider::textBoxBackgroundColourId,
                                        juce::Colours::black.withAlpha (0.35f));
                content.addAndMakeVisible (*row->slider);
                row->sliderAttachment =
                    std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, id, *row->slider);
            }
            rows.push_back (std::move (row));
        }
    }
}

// Clears the rows while the other members still exist, so the row widgets leave content, and the
// attachments let go of their parameters, regardless of the order in which the members are
// declared.
RoomPanel::ParameterDock::~ParameterDock() { rows.clear(); }

int RoomPanel::ParameterDock::getNumHeaders() const
{
    int count = 0;
    for (const auto& row : rows)
        count += row->header != nullptr ? 1 : 0;
    return count;
}

// Each row is either a header or a parameter, so the difference is exact.
int RoomPanel::ParameterDock::getNumParameterRows() const { return (int)rows.size() - getNumHeaders(); }

juce::StringArray RoomPanel::ParameterDock::getGroupTitles() const
{
    juce::StringArray titles;
    for (const auto& row : rows)
        if (row->header != nullptr)
            titles.add (row->header->title);
    return titles;
}

// Returns the shortened names as displayed, so the same text can occur more than once, for
// instance under both microphones.
juce::StringArray RoomPanel::ParameterDock::getRowNames() const
{
    juce::StringArray names;
    for (const auto& row : rows)
        if (row->header == nullptr)
            names.add (row->name.getText());
    return names;
}

// Lays out the title, the viewport and then the rows inside the content. In a dock 300 high the
// title takes 22, and the viewport runs from 28 to 294, leaving a margin of 6.
void RoomPanel::ParameterDock::resized()
{
    const int W = getWidth(), H = getHeight();
    const int titleHeight = juce::jmin (22, H - 12);
    titleLabel.setBounds (8, 6, W - 16, titleHeight);
    viewport.setBounds (8, 6 + titleHeight, W - 16, (H - 12) - titleHeight);
    // The margins take 16 and the scroll bar 7, so 25 leaves 2 pixels spare and the bar covers no
    // control.
    const int width = W - 25;
    // The heights of 26 and 25 must match the steps of y in the loop, or the last rows would be
    // cut off or followed by a gap. Three headers and ten parameters give 78 + 250 = 328.
    content.setSize (width, 26 * getNumHeaders() + 25 * getNumParameterRows());
    int y = 0;
    for (const auto& row : rows)
    {
        if (row->header != nullptr)
        {
            row->header->setBounds (0, y + 2, width, 22);
            y += 26;
            continue;
        }
        row->name.setBounds (8, y + 2, 70, 21);
        // Controls start at 78, right after the name column, and a narrow dock gives them width 0
        // instead of a negative one. Each parameter row has just one of the three kinds, so the
        // checks don't compete.
        const int controlWidth = juce::jmax (width - 78, 0);
        if (row->choice != nullptr)
            row->choice->setBounds (78, y + 2, controlWidth, 21);
        if (row->toggle != nullptr)
            row->toggle->setBounds (78, y + 2, juce::jmin (controlWidth, 44), 21);
        if (row->slider != nullptr)
            row->slider->setBounds (78, y + 2, controlWidth, 21);
        y += 25;
    }
}

void RoomPanel::ParameterDock::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The cast selects the overload that takes alpha as 0 to 255, where 0xE6 is about 90 percent.
    // A plain int would be ambiguous between that and the float version.
    g.setColour (juce::Colour (0x101216).withAlpha ((juce::uint8)0xE6));
    g.fillRoundedRectangle (bounds, 7.0f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    // Half a pixel inwards keeps the one pixel outline fully inside the component instead of
    // having its outer half clipped.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 7.0f, 1.0f);
}
} // namespace nq::ampsim::ui3d
