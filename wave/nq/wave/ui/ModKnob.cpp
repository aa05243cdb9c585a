/*
 * Turns a slider into a knob that also shows and edits the modulation slots aimed at its
 * parameter. The knob keeps no copy of those slots: painting, hit tests and edits ask the
 * processor for them through getSlots and work by slot number. Sources arrive as drag
 * descriptions, pass sourceFromDrag and end in assign, while mouse handlers on the chips change or
 * remove what is there. The hovered and dragged chip numbers are shared by the label, the
 * highlights and the drag code, with -1 for no chip. The live dot moves when refresh is called.
 */
#include "nq/wave/ui/ModKnob.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::wave::ui
{
namespace
{
namespace theme = plugins::ui::theme;
using engine::ModSource;
using engine::ModTarget;

// Written by sourceDescription and tested by sourceFromDrag, so that drags carrying other text are
// told apart from sources.
const juce::String sourcePrefix = "ondrel-source:";
constexpr float arcStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float arcEnd = 2.75f * juce::MathConstants<float>::pi;

// Maps 0..1 onto the slider's own 270 degree sweep, clockwise from the top: 0.5 gives 2 pi,
// straight up. Rings and dot line up with the slider because it gets the same arc limits.
float angleOf (float value) { return arcStart + 1.5f * juce::MathConstants<float>::pi * value; }

juce::String percentText (float amount)
{
    const int percent = juce::roundToInt (amount * 100.0f);
    // Just the plus needs adding, since a negative number brings its own sign: 0.25 gives "+25 %",
    // -0.25 gives "-25 %", and 0.004 rounds to "0 %".
    return (percent >= 1 ? "+" : "") + juce::String (percent) + " %";
}
} // namespace

juce::Colour sourceColour (ModSource source)
{
    switch (source)
    {
        case ModSource::Envelope2: return theme::meterHigh;
        case ModSource::Lfo1: return theme::meterLow;
        case ModSource::Lfo2: return theme::accent.withRotatedHue (-0.09f).brighter (0.2f);
        case ModSource::Velocity:
        case ModSource::ModWheel:
        case ModSource::Key:
        case ModSource::Random: return theme::meterMid;
        case ModSource::Envelope1: return theme::record;
        case ModSource::Macro1:
        case ModSource::Macro2:
        case ModSource::Macro3:
        case ModSource::Macro4: return theme::accent.withRotatedHue (0.14f).brighter (0.25f);
        default: return theme::textSecondary;
    }
}

bool isBipolar (ModSource source)
{
    return source == ModSource::Lfo1 || source == ModSource::Lfo2 || source == ModSource::Key ||
           source == ModSource::Random;
}

juce::String sourceDescription (ModSource source) { return sourcePrefix + juce::String (static_cast<int> (source)); }

ModSource sourceFromDrag (const juce::var& description)
{
    const auto text = description.toString();
    if (!text.startsWith (sourcePrefix))
        return ModSource::None;
    const int number = text.substring (sourcePrefix.length()).getIntValue();
    // getIntValue yields 0 for text without a leading number, so "ondrel-source:" followed by
    // letters ends as None. The range test also keeps the cast from making up a source out of a
    // larger number.
    return number >= 1 && number <= 12 ? static_cast<ModSource> (number) : ModSource::None;
}

ModKnob::ModKnob (WaveProcessor& owner, const juce::String& id, const juce::String& knobTitle, Size size)
    : processor (owner), parameterId (id), title (knobTitle)
{
    auto& state = processor.getParameterState();
    parameter = state.getParameter (id);
    target = WaveProcessor::targetForParameter (id);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRotaryParameters (arcStart, arcEnd, true);
    slider.setTitle (title);
    addAndMakeVisible (slider);
    // An id unknown to the parameter state leaves the pointer null; the knob then has no
    // attachment and reads as 0.
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id, slider);
    slider.onValueChange = [this] { repaint(); };
    // The slider's mouse events reach this object's handlers too, with eventComponent naming the
    // slider. The handlers for chips compare it with this, because those positions are relative to
    // the slider.
    slider.addMouseListener (this, false);

    if (size == Size::large)
        setSize (84, 108);
    else
        setSize (58, 86);
}

ModKnob::~ModKnob() { slider.removeMouseListener (this); }

// The order of this list decides both a slot's chip position and its ring, counted from the dial
// outwards.
std::vector<int> ModKnob::getSlots() const
{
    if (target == ModTarget::None)
        return {};
    return processor.modulationsOf (target);
}

float ModKnob::baseValue() const
{
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

float ModKnob::normalised (float plainValue) const
{
    return parameter != nullptr ? juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (plainValue)) : 0.0f;
}

ModKnob::Range ModKnob::getRange (int slot) const
{
    const auto modulation = processor.getModulation (slot);
    const float base = baseValue();
    const float b = normalised (base);
    const float high = normalised (engine::modulated (target, base, modulation.amount));
    const float low =
        isBipolar (modulation.source) ? normalised (engine::modulated (target, base, -modulation.amount)) : b;
    return { b, high, low };
}

void ModKnob::setAmount (int slot, float amount)
{
    processor.setModulationAmount (slot, amount);
    repaint();
}

void ModKnob::setTitle (const juce::String& text)
{
    if (text == title)
        return;
    title = text;
    slider.setTitle (text);
    repaint();
}

// Chips are 17 wide with gaps of 2. Two chips need 36, so in a width of 58 they start at 11 and
// 30. Past three slots the first three keep the three-chip layout (55 wide) and the rest get an
// empty rectangle.
juce::Rectangle<int> ModKnob::getChipBounds (int slot) const
{
    const auto slots = getSlots();
    const int n = static_cast<int> (slots.size());
    const int shown = std::min (n, 3);
    for (int i = 0; i < shown; ++i)
    {
        if (slots[static_cast<size_t> (i)] != slot)
            continue;
        const int x0 = n <= 3 ? (getWidth() - (17 * n + 2 * (n - 1))) / 2 : (getWidth() - 55) / 2;
        return { x0 + 19 * i, getHeight() - 13, 17, 12 };
    }
    return {};
}

int ModKnob::chipAt (juce::Point<int> point) const
{
    for (const int slot : getSlots())
    {
        const auto chip = getChipBounds (slot);
        // Growing each chip by one pixel closes the gap between neighbours without overlap. The
        // empty test must come first: an empty rectangle, once grown, would catch the knob's top
        // left corner.
        if (!chip.isEmpty() && chip.expanded (1).contains (point))
            return slot;
    }
    return -1;
}

juce::String ModKnob::labelText() const
{
    // The dragged chip wins over the hovered one, so the label keeps showing the amount being
    // edited when the pointer leaves the chip.
    const int slot = draggedChip >= 0 ? draggedChip : hoveredChip;
    if (slot >= 0)
    {
        const auto modulation = processor.getModulation (slot);
        return WaveProcessor::sourceShortName (modulation.source) + " " + percentText (modulation.amount);
    }
    if ((slider.isMouseOverOrDragging() || slider.isMouseButtonDown()) && parameter != nullptr)
        return parameter->getCurrentValueAsText();
    return title;
}

bool ModKnob::isActive() const { return draggedChip >= 0 || hoveredChip >= 0 || slider.isMouseOverOrDragging(); }

void ModKnob::refresh()
{
    if (target == ModTarget::None)
        return;
    const auto slots = getSlots();
    // Folds the knob value, slots and live value into one number, and repaints when it differs
    // from the last one. Moving an amount from 0.25 to 0.26, for instance, shifts the sum by
    // 10.09.
    double s = parameter != nullptr ? parameter->getValue() : 0.0;
    for (const int slot : slots)
    {
        const auto modulation = processor.getModulation (slot);
        s += modulation.amount * 1009.0 + (slot + 1) * 17.0 + static_cast<int> (modulation.source) * 131.0;
    }
    // -1 means no live value; normalised stays within 0..1, so the two can't be confused. The
    // subtraction below likewise keeps silence apart from a live value of 0.
    float live = -1.0f;
    if (!slots.empty() && processor.getEngine().getActiveVoiceCount() >= 1)
    {
        live = normalised (processor.getEngine().getModulatedValue (target));
        s += 7919.0 * live;
    }
    else
        s -= 7919.0;

    if (s != lastSignature)
    {
        lastSignature = s;
        liveValue = live;
        repaint();
    }
}

bool ModKnob::assign (ModSource source)
{
    if (target == ModTarget::None || source == ModSource::None)
        return false;
    dropHover = false;
    processor.addModulation (source, target, 0.25f);
    repaint();
    return true;
}

void ModKnob::mouseMove (const juce::MouseEvent& event)
{
    const int chip = event.eventComponent == this ? chipAt (event.getPosition()) : -1;
    if (chip != hoveredChip)
    {
        hoveredChip = chip;
        setMouseCursor (chip >= 0 ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    }
    // Repaints even when the chip is unchanged, because the label also depends on whether the
    // pointer is over the slider.
    repaint();
}

void ModKnob::mouseExit (const juce::MouseEvent&)
{
    hoveredChip = -1;
    repaint();
}

void ModKnob::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;
    const int chip = chipAt (event.getPosition());
    if (chip < 0)
        return;
    if (event.mods.isPopupMenu())
    {
        runChipMenu (chip);
        // Returns before draggedChip is set, so moving the mouse after a menu click leaves the
        // amount alone.
        return;
    }
    draggedChip = chip;
    dragStartAmount = processor.getModulation (chip).amount;
}

void ModKnob::runChipMenu (int slot)
{
    juce::PopupMenu menu;
    menu.addItem (1, juce::translate ("Remove modulation"));
    menu.addItem (2, juce::translate ("Invert"));
    // The menu answers later, when the knob may already be deleted; the weak reference then reads
    // null. A dismissed menu answers 0 and changes no slot.
    juce::WeakReference<ModKnob> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [self, slot] (int result)
                        {
                            if (self == nullptr)
                                return;
                            if (result == 1)
                                self->processor.removeModulation (slot);
                            else if (result == 2)
                                self->processor.setModulationAmount (slot,
                                                                     -self->processor.getModulation (slot).amount);
                            self->repaint();
                        });
}

void ModKnob::mouseDrag (const juce::MouseEvent& event)
{
    if (event.eventComponent != this || draggedChip < 0)
        return;
    // The amount is worked out from its value at the press, not step by step. Upward distance is
    // negative, so 30 pixels up from 0.25 gives 0.45, or 0.30 with Shift held.
    const float divisor = event.mods.isShiftDown() ? 600.0f : 150.0f;
    processor.setModulationAmount (draggedChip,
                                   dragStartAmount - static_cast<float> (event.getDistanceFromDragStartY()) / divisor);
    repaint();
}

void ModKnob::mouseUp (const juce::MouseEvent&)
{
    draggedChip = -1;
    repaint();
}

void ModKnob::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;
    const int chip = chipAt (event.getPosition());
    if (chip < 0)
        return;
    processor.removeModulation (chip);
    // Otherwise the label and highlight would go on asking for the removed slot until the mouse
    // moved.
    hoveredChip = -1;
    repaint();
}

bool ModKnob::isInterestedInDragSource (const SourceDetails& details)
{
    // Refusing here keeps JUCE from sending the enter and drop calls, so a knob without a target
    // never shows a drop mark.
    return target != ModTarget::None && sourceFromDrag (details.description) != ModSource::None;
}

void ModKnob::itemDragEnter (const SourceDetails&)
{
    dropHover = true;
    repaint();
}

void ModKnob::itemDragExit (const SourceDetails&)
{
    dropHover = false;
    repaint();
}

void ModKnob::itemDropped (const SourceDetails& details)
{
    // JUCE may not call itemDragExit after a drop, so the hover mark is cleared here as well.
    dropHover = false;
    assign (sourceFromDrag (details.description));
    repaint();
}

void ModKnob::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setFont (plugins::ui::makeFont (10.5f));
    g.setColour (isActive() ? theme::textPrimary : theme::textSecondary);
    g.drawText (labelText(), bounds.withHeight (std::min (bounds.getHeight(), 14)), juce::Justification::centred, true);

    for (const int slot : getSlots())
    {
        const auto chip = getChipBounds (slot);
        if (chip.isEmpty())
            continue;
        const auto source = processor.getModulation (slot).source;
        const bool lit = slot == hoveredChip || slot == draggedChip;
        g.setColour (sourceColour (source).withAlpha (lit ? 1.0f : 0.8f));
        g.fillRoundedRectangle (chip.toFloat(), 3.0f);
        g.setColour (theme::backgroundBase);
        g.setFont (plugins::ui::makeFont (8.5f, juce::Font::bold));
        g.drawText (WaveProcessor::sourceShortName (source), chip, juce::Justification::centred, false);
    }
}

// Drawn after the slider so that the rings, dot and drop mark lie on top of it. They reach outside
// the slider's bounds, into the margin that resized leaves.
void ModKnob::paintOverChildren (juce::Graphics& g)
{
    const auto c = slider.getBounds().toFloat().getCentre();
    const float r0 = static_cast<float> (slider.getWidth()) / 2.0f - 3.0f;
    const auto slots = getSlots();

    for (size_t j = 0; j < std::min<size_t> (slots.size(), 3); ++j)
    {
        const auto range = getRange (slots[j]);
        const auto colour = sourceColour (processor.getModulation (slots[j]).source);
        // Rings are 3.2 apart and 2.4 thick, leaving 0.8 between them. At the normal size r0 is
        // 17, which gives radii of 20.2, 23.4 and 26.6.
        const float radius = r0 + 3.2f + 3.2f * static_cast<float> (j);
        const auto ring = [&] (float a, float b, juce::Colour ringColour)
        {
            juce::Path path;
            // The ends are sorted so that the arc runs clockwise whichever side of the base the
            // range lies on.
            path.addCentredArc (c.x, c.y, radius, radius, 0.0f, angleOf (std::min (a, b)), angleOf (std::max (a, b)),
                                true);
            g.setColour (ringColour);
            g.strokePath (path, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        };
        if (std::abs (range.base - range.high) >= 0.002f)
            ring (range.base, range.high, colour);
        if (std::abs (range.base - range.low) >= 0.002f)
            ring (range.base, range.low, colour.withMultipliedAlpha (0.5f));
    }

    // liveValue starts at 0, so the slot test is what keeps the dot off a knob without modulation.
    if (!slots.empty() && liveValue >= 0.0f)
    {
        const float a = angleOf (liveValue);
        // Angles count clockwise from the top, hence sine for x and minus cosine for y: a live
        // value of 0.5 puts the dot straight above the centre.
        const juce::Point<float> dot { c.x + (r0 - 2.0f) * std::sin (a), c.y - (r0 - 2.0f) * std::cos (a) };
        g.setColour (theme::textPrimary);
        g.fillEllipse (dot.x - 2.0f, dot.y - 2.0f, 4.0f, 4.0f);
    }

    if (target == ModTarget::None)
        return;
    const float d = 2.0f * r0 + 22.0f;
    const juce::Rectangle<float> mark { c.x - d / 2.0f, c.y - d / 2.0f, d, d };
    if (dropHover)
    {
        g.setColour (theme::textPrimary);
        g.drawEllipse (mark, 1.6f);
    }
    else if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
             container != nullptr && container->isDragAndDropActive())
    {
        g.setColour (theme::textSecondary.withAlpha (0.45f));
        g.drawEllipse (mark, 1.0f);
    }
}

void ModKnob::resized()
{
    const auto b = getLocalBounds();
    const int c = std::min (b.getHeight(), 14);
    const int e = std::min (b.getHeight() - c, 14);
    const int m = b.getHeight() - c - e;
    // Label and chip rows take 14 each, and the 18 leaves 9 on each side for the rings. At 58 by
    // 86 the dial becomes 40 across; in a tiny area it shrinks to 0 instead of going negative.
    const int d = std::max (std::min (b.getWidth(), m) - 18, 0);
    slider.setBounds (b.getX() + (b.getWidth() - d) / 2, b.getY() + c + (m - d) / 2, d, d);
}
} // namespace nq::wave::ui
