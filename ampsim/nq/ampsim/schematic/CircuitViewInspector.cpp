/*
 * Shows one part of a circuit, or a summary of a section or the whole circuit, and turns edits
 * into callbacks. show() copies the requested part into current, decides whether the choice
 * buttons can be kept, then fills either the part layout or, through showOverview(), the summary.
 * Edits never write to current: they go out through onDragValue, onValue or onReset, and the panel
 * displays a new value once show() is called again with an updated description. Visibility set by
 * show() drives resized(), so it has to be settled before the layout runs.
 */
#include "nq/ampsim/schematic/CircuitViewInspector.h"

#include "nq/ampsim/schematic/SchematicDrawing.h"
#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;

namespace
{

// Turns a text editor into a passive text block. The font is set before any text arrives because
// TextEditor::setFont applies only to text inserted afterwards.
void readOnlyText (juce::TextEditor& editor, float size)
{
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setCaretVisible (false);
    editor.setScrollbarsShown (true);
    editor.setFont (juce::Font (size));
    // The focused outline is cleared as well, since a read-only editor can still take keyboard
    // focus.
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId })
        editor.setColour (id, juce::Colours::transparentBlack);
}

// Picks the slider law. The minimum must be above zero because the ratio and its logarithm depend
// on it. A range of 100 to 10000 has ratio 100 and is logarithmic; 100 to 2000 has ratio exactly
// 20 and stays linear.
bool logarithmic (const schematic::Component& part) { return part.minimum > 0.0 && part.maximum / part.minimum > 20.0; }
} // namespace

// Builds the fixed controls once and wires them to the callbacks. Each callback is tested before
// use, so an owner may leave any of them unset.
CircuitView::Inspector::Inspector()
    : resetButton (resetIcon(), juce::translate ("Reset this part to the factory value"), false)
{
    factoryLabel.setFont (juce::Font (11.5f));
    factoryLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    // Added hidden, like the value editor, slider and reset button below: show() reveals them when
    // a part is selected.
    addChildComponent (factoryLabel);

    valueEditor.setMultiLine (false);
    valueEditor.setFont (juce::Font (16.0f, juce::Font::bold));
    valueEditor.setJustification (juce::Justification::centredLeft);
    valueEditor.setSelectAllWhenFocused (true);
    valueEditor.setTooltip (juce::translate ("Type an exact value, for example 2.7k, 22n or 470, then press Enter"));
    // Enter sends the parsed value, or a message when the text does not parse. Focus is dropped
    // before the last refresh because refreshValue() leaves the text alone while the editor has
    // focus; rejected input is then replaced by the current value.
    valueEditor.onReturnKey = [this]
    {
        if (current)
        {
            if (const auto parsed = schematic::parseValue (valueEditor.getText()))
            {
                if (onValue)
                    onValue (*parsed);
            }
            else if (onMessage)
                onMessage (juce::translate ("Not a value. Examples: 2.7k, 22n, 470"));
        }
        juce::Component::unfocusAllComponents();
        refreshValue();
    };
    // Leaving the field does not apply what was typed; the text goes back to the value in current.
    valueEditor.onFocusLost = [this] { refreshValue(); };
    // The editor still has focus during this first refresh, so its text is not touched yet. Giving
    // up focus fires onFocusLost, and that refresh restores the text.
    valueEditor.onEscapeKey = [this]
    {
        refreshValue();
        juce::Component::unfocusAllComponents();
    };
    addChildComponent (valueEditor);

    valueSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    valueSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The slider holds a position from 0 to 1, not the part's value; positionOf() and valueAt()
    // convert. An interval of 0 means no snapping.
    valueSlider.setRange (0.0, 1.0, 0.0);
    valueSlider.setTooltip (juce::translate ("Drag to change the value while you play"));
    valueSlider.onDragStart = [this]
    {
        if (onGestureStart)
            onGestureStart();
    };
    valueSlider.onDragEnd = [this]
    {
        if (onGestureEnd)
            onGestureEnd();
    };
    valueSlider.onValueChange = [this]
    {
        // Ignores changes made while refreshValue() is moving the slider, so a display update is
        // not reported as a user's drag.
        if (updating || !onDragValue)
            return;
        onDragValue (current ? valueAt (*current, valueSlider.getValue()) : 0.0);
    };
    addChildComponent (valueSlider);

    resetButton.onClick = [this]
    {
        if (onReset)
            onReset();
    };
    addChildComponent (resetButton);

    readOnlyText (helpText, 12.5f);
    readOnlyText (noteText, 11.5f);
    noteText.setColour (juce::TextEditor::textColourId, theme::textSecondary);
    addAndMakeVisible (helpText);
    addAndMakeVisible (noteText);
}

// Destroying a child component detaches it from its parent, so the generated buttons go first,
// while the panel's other members still exist.
CircuitView::Inspector::~Inspector()
{
    choiceButtons.clear();
    changedRows.clear();
}

// Logarithmic example: with a range of 100 to 10000, the value 1000 gives log(10) / log(100) =
// 0.5. Values below the minimum are raised to it before the logarithm. A range with equal ends
// gives 0, which also avoids dividing by zero.
double CircuitView::Inspector::positionOf (const schematic::Component& part, double v)
{
    double p = 0.0;
    if (logarithmic (part))
        p = std::log (std::max (part.minimum, v) / part.minimum) / std::log (part.maximum / part.minimum);
    else if (part.maximum != part.minimum)
        p = (v - part.minimum) / (part.maximum - part.minimum);
    return std::clamp (std::isfinite (p) ? p : 0.0, 0.0, 1.0);
}

// Inverse of positionOf(), apart from the rounding: position 0.5 in a range of 100 to 10000 gives
// 100 * 100^0.5 = 1000.
double CircuitView::Inspector::valueAt (const schematic::Component& part, double p)
{
    double v = logarithmic (part) ? part.minimum * std::pow (part.maximum / part.minimum, p)
                                  : part.minimum + p * (part.maximum - part.minimum);
    // Zero has no logarithm, so it returns before the step is computed.
    if (v == 0.0 || !std::isfinite (v))
        return v == 0.0 ? 0.0 : part.minimum;
    // Rounds to three significant digits: for 4712 the logarithm's floor is 3, the step is 10^(3 -
    // 2) = 10 and the result is 4710. Rounding can cross an end of the range, hence the clamp
    // after it.
    const double step = std::pow (10.0, std::floor (std::log10 (std::abs (v))) - 2.0);
    v = std::round (v / step) * step;
    return std::clamp (v, part.minimum, part.maximum);
}

// Entry point for every change of content. A part id that the description does not contain leads
// to the overview. The part is copied, so the description need not outlive the call.
void CircuitView::Inspector::show (const schematic::Description& description, const juce::String& partId,
                                   const juce::String& sectionId)
{
    const auto* part = description.find (partId);
    bool rebuild = true;
    if (part != nullptr)
    {
        // Compared before current is overwritten. When only the value differs, the existing choice
        // buttons stay, so a call made from inside a button's own click for the same part does not
        // destroy that button.
        rebuild = !current || current->id != part->id || current->choices != part->choices ||
                  current->choiceWarnings != part->choiceWarnings || current->editable != part->editable;
        current = *part;
    }
    else
        current.reset();
    if (rebuild)
    {
        for (auto& b : choiceButtons)
            removeChildComponent (b.get());
        choiceButtons.clear();
        for (auto& r : changedRows)
            removeChildComponent (r.get());
        changedRows.clear();
    }
    if (!current)
    {
        showOverview (description, sectionId);
        return;
    }
    title = current->name;
    subtitle = current->role;
    const auto* section = description.findSection (current->section);
    sectionLine = section != nullptr ? section->title : juce::String();

    // A part without choices has a continuous value; for a part with choices, the value is the
    // index of the chosen one.
    const bool continuous = current->choices.isEmpty();
    valueEditor.setVisible (continuous);
    valueSlider.setVisible (continuous);
    valueEditor.setEnabled (current->editable);
    valueSlider.setEnabled (current->editable);
    factoryLabel.setVisible (true);
    resetButton.setVisible (true);
    resetButton.setEnabled (current->changed && current->editable);
    if (current->changed)
    {
        // A copy of the part with the factory value put in place, so shownValue() formats it by
        // the same rules as the current value.
        auto factory = *current;
        factory.value = current->factoryValue;
        factoryLabel.setText (plugins::i18n::format (juce::translate ("Factory: {value}"),
                                                     { { "value", schematic::shownValue (factory) } }),
                              juce::dontSendNotification);
        factoryLabel.setColour (juce::Label::textColourId, theme::solo);
    }
    else
    {
        factoryLabel.setText (juce::translate ("Factory value"), juce::dontSendNotification);
        factoryLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    }
    helpText.setText (current->help, false);
    noteText.setText (current->note, false);
    if (!continuous)
    {
        // New buttons get their ticks in buildChoices(); kept ones only need the tick moved to the
        // index nearest the value.
        if (rebuild)
            buildChoices();
        else
            for (size_t j = 0; j < choiceButtons.size(); ++j)
                choiceButtons[j]->setToggleState (juce::roundToInt (current->value) == (int)j,
                                                  juce::dontSendNotification);
    }
    else
        refreshValue();
    // Called directly because visibility and the number of buttons may have changed while the
    // panel's bounds have not, and JUCE calls resized() only for a change of size.
    resized();
    repaint();
}

// A known section id limits the title and the changed rows to that section; any other id covers
// the whole circuit.
void CircuitView::Inspector::showOverview (const schematic::Description& description, const juce::String& sectionId)
{
    const auto* section = description.findSection (sectionId);
    title = section != nullptr ? section->title : description.title;
    subtitle = {};
    sectionLine = section != nullptr ? section->subtitle : description.subtitle;
    for (auto* c : std::initializer_list<juce::Component*> { &valueEditor, &valueSlider, &factoryLabel, &resetButton })
        c->setVisible (false);
    for (auto& r : changedRows)
        removeChildComponent (r.get());
    changedRows.clear();
    for (const auto& part : description.components)
    {
        if (!part.changed || (section != nullptr && part.section != section->id))
            continue;
        // Each row shows the factory value first, then the current one, both formatted by
        // shownValue().
        auto factory = part;
        factory.value = part.factoryValue;
        auto row = std::make_unique<juce::TextButton> (part.name + ":  " + schematic::shownValue (factory) +
                                                       juce::String::fromUTF8 ("  \xe2\x86\x92  ") +
                                                       schematic::shownValue (part));
        row->setTooltip (juce::translate ("Show this changed part"));
        // The id is captured by value because part refers into the description, which may be gone
        // by the time of the click.
        row->onClick = [this, id = part.id]
        {
            if (onShowPart)
                onShowPart (id);
        };
        addAndMakeVisible (*row);
        changedRows.push_back (std::move (row));
    }
    juce::String help = description.note.isNotEmpty() ? description.note + "\n\n" : juce::String();
    // The lack of an electrical model is tested first and so decides the text even if rows exist.
    // An empty list of rows means no changed part within the shown scope, which may be a single
    // section.
    if (!description.electrical)
        help += juce::translate ("This effect is computed digitally. It has no electrical model, so "
                                 "there are no parts to change: the blocks show what it does, and its "
                                 "controls are on the front panel.");
    else if (changedRows.empty())
        help += juce::translate ("Click a part to see what it does and to change it. Every change acts "
                                 "on the amp you are playing right now.") +
                "\n\n" + juce::translate ("Drag the empty area to move, Ctrl + wheel to zoom.");
    else
        help += juce::translate ("Changed parts are listed above and drawn in orange.");
    helpText.setText (help, false);
    noteText.setText ({}, false);
    resized();
    repaint();
}

// Needs current to be set and choiceButtons to be empty, as show() arranges, because it appends
// and each button's position in the vector must equal its choice index.
void CircuitView::Inspector::buildChoices()
{
    for (int j = 0; j < current->choices.size(); ++j)
    {
        const auto warning = current->choiceWarnings[j];
        const auto hint = current->choiceDetails[j];
        auto button = std::make_unique<ChoiceButton> (current->choices[j]);
        // A warning takes the place of the ordinary detail and also marks the choice as
        // unavailable.
        button->detail = warning.isNotEmpty() ? warning : hint;
        button->unavailable = warning.isNotEmpty();
        button->setTooltip (button->detail);
        button->setEnabled (current->editable);
        // An unavailable choice stays clickable so that the click can report why. An available one
        // sends its index as the value, so the third choice sends 2.0. The click does not move the
        // tick; that happens here or in show(), from the part's value.
        button->onClick = [this, j, warning]
        {
            if (warning.isNotEmpty())
            {
                if (onMessage)
                    onMessage (warning);
            }
            else if (onValue)
                onValue ((double)j);
        };
        addAndMakeVisible (*button);
        choiceButtons.push_back (std::move (button));
    }
    const int ticked = juce::roundToInt (current->value);
    for (size_t j = 0; j < choiceButtons.size(); ++j)
        choiceButtons[j]->setToggleState ((int)j == ticked, juce::dontSendNotification);
}

// Brings the editor and slider in line with current without disturbing the user: text being typed
// and a thumb being held are both left as they are. Does nothing for a part with choices, whose
// controls are the buttons.
void CircuitView::Inspector::refreshValue()
{
    if (!current || !current->choices.isEmpty())
        return;
    const juce::ScopedValueSetter<bool> guard (updating, true);
    if (!valueEditor.hasKeyboardFocus (true))
        valueEditor.setText (schematic::shownValue (*current), false);
    if (!valueSlider.isMouseButtonDown())
        valueSlider.setValue (positionOf (*current, current->value), juce::dontSendNotification);
}

// Shared by resized() and paint(), which keeps the painted header aligned with the controls.
juce::Rectangle<int> CircuitView::Inspector::workArea() const { return getLocalBounds().reduced (14, 12); }

void CircuitView::Inspector::resized()
{
    auto area = workArea();
    // Cuts a strip off the top, never more than is left, so in a short panel the later controls
    // shrink to zero height instead of getting negative sizes.
    const auto take = [&area] (int height) { return area.removeFromTop (std::min (height, area.getHeight())); };
    // Room for the header that paint() draws, at most 52 high, plus a gap.
    take (60);
    if (valueEditor.isVisible())
    {
        valueEditor.setBounds (take (32));
        take (6);
        valueSlider.setBounds (take (26));
        take (4);
    }
    for (auto& b : choiceButtons)
    {
        b->setBounds (take (44));
        take (4);
    }
    if (factoryLabel.isVisible())
    {
        auto row = take (26);
        resetButton.setBounds (row.removeFromRight (std::min (28, row.getWidth())));
        factoryLabel.setBounds (row);
        take (8);
    }
    for (auto& r : changedRows)
    {
        r->setBounds (take (26));
        take (3);
    }
    const int remaining = area.getHeight();
    // Help and note share what is left. With 300 remaining the note gets 100, from 330 up it stays
    // at 110, and below 120 it gets 40, cut further if even that does not fit. An empty note
    // leaves everything to the help.
    const int noteHeight = noteText.getText().isEmpty() ? 0 : remaining < 120 ? 40 : std::min (remaining / 3, 110);
    noteText.setBounds (area.removeFromBottom (std::min (noteHeight, area.getHeight())));
    helpText.setBounds (area);
}

void CircuitView::Inspector::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    g.setColour (theme::borderSubtle);
    g.fillRect (0, 0, 1, getHeight());
    const auto work = workArea().toFloat();
    // The 24 is the 12 margin at top and bottom. A panel 60 high leaves 36 for the header: 26 for
    // the title row and 10 for the section line.
    const float headerHeight = std::max (0.0f, std::min ((float)getHeight() - 24.0f, 52.0f));
    auto header = work.withHeight (std::min (headerHeight, work.getHeight()));
    auto first = header.removeFromTop (std::min (header.getHeight(), 26.0f));
    const auto titleFont = juce::Font (20.0f, juce::Font::bold);
    // The title takes its measured width plus a gap, and the subtitle gets the rest of the row. A
    // title as wide as the work area leaves the subtitle no room.
    const float titleWidth = std::min (std::ceil (titleFont.getStringWidthFloat (title)) + 10.0f, work.getWidth());
    g.setColour (theme::textPrimary);
    g.setFont (titleFont);
    g.drawText (title, first.removeFromLeft (titleWidth), juce::Justification::centredLeft, true);
    g.setColour (theme::textSecondary);
    g.setFont (juce::Font (13.0f));
    g.drawText (subtitle, first, juce::Justification::bottomLeft, true);
    g.setFont (juce::Font (11.5f));
    g.drawText (sectionLine, header, juce::Justification::centredLeft, true);
}

// Background and border follow the tick, while text colours follow availability first, so a ticked
// but unavailable choice keeps the accent frame with disabled text.
void CircuitView::Inspector::ChoiceButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool ticked = getToggleState();
    if (ticked)
    {
        g.setColour (theme::accentSoft);
        g.fillRoundedRectangle (bounds, 5.0f);
        g.setColour (theme::accent);
        g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.2f);
    }
    else
    {
        g.setColour (highlighted ? theme::backgroundElevated.brighter (0.05f) : theme::backgroundElevated);
        g.fillRoundedRectangle (bounds, 5.0f);
    }
    auto text =
        juce::Rectangle<float> (bounds.getX() + 10.0f, bounds.getY() + 4.0f, std::max (0.0f, bounds.getWidth() - 20.0f),
                                std::max (0.0f, bounds.getHeight() - 8.0f));
    if (unavailable)
    {
        // Taken off before the label and detail are placed, so neither runs under the lock.
        const auto slot = text.removeFromRight (std::min (16.0f, text.getWidth()));
        juce::Path lock;
        // The lock is drawn in a unit square and then scaled to 12 by 14. JUCE measures arc angles
        // clockwise from the top, so 1.5 pi to 2.5 pi passes over the top and forms the shackle,
        // whose ends meet the body at y = 0.45.
        lock.addRoundedRectangle (0.2f, 0.45f, 0.6f, 0.45f, 0.08f);
        lock.addCentredArc (0.5f, 0.45f, 0.2f, 0.28f, 0.0f, juce::MathConstants<float>::pi * 1.5f,
                            juce::MathConstants<float>::pi * 2.5f, true);
        lock.applyTransform (
            juce::AffineTransform::scale (12.0f, 14.0f).translated (slot.getX() + 2.0f, text.getCentreY() - 7.0f));
        g.setColour (theme::textDisabled);
        g.strokePath (lock, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    const auto label = text.removeFromTop (std::min (text.getHeight(), 17.0f));
    g.setColour (unavailable ? theme::textDisabled : ticked ? theme::accent : theme::textPrimary);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (getName(), label, juce::Justification::centredLeft, true);
    g.setColour (unavailable ? theme::textDisabled : theme::textSecondary);
    g.setFont (juce::Font (10.5f));
    // Uses the height left under the label: a 44 high button has 36 inside its margins, so 19
    // remain for up to two lines.
    g.drawFittedText (detail, text.toNearestInt(), juce::Justification::topLeft, 2);
}
} // namespace nq::ampsim
