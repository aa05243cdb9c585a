/*
 * Draws filter bands as round handles and turns mouse input into parameter changes. Mouse methods
 * find a handle through the scale and write to its attachments; they do not touch the stored
 * frequency, gain or Q. Those values come back through the attachment callbacks, which also
 * repaint and tell onChange, so host automation and dragging take the same path. A scale must be
 * set before the mouse has any effect. A press stores draggedIndex, which the drag uses and the
 * release resets.
 */
#include "nq/plugins/ui/BandHandles.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins::ui
{

namespace
{
constexpr float handleDiameter = 14.0f;
// Larger than the drawn radius of 7, so a near miss still grabs the handle.
constexpr float hitRadius = 11.2f;
constexpr float qStepPerNotch = 1.1f;
}

BandHandles::BandHandles()
{
    // The text is translated once, here, so a language applied later does not change an existing
    // component's tooltip.
    setTooltip (juce::translate ("Drag band: frequency and gain. Mouse wheel: Q. Double-click: gain to 0 dB"));
}

// Destroying the handles destroys their attachments, which then unregister from the parameters;
// the parameters must therefore outlive this component.
BandHandles::~BandHandles() = default;

void BandHandles::addHandle (juce::RangedAudioParameter& frequency, juce::RangedAudioParameter* gain,
                             juce::RangedAudioParameter* q, juce::Colour colour, const juce::String& name)
{
    auto handle = std::make_unique<Handle>();
    // The callbacks below keep this raw pointer. It stays valid when the vector grows, because the
    // vector moves the owning pointers and not the handles.
    auto* h = handle.get();
    h->frequencyParameter = &frequency;
    h->gainParameter = gain;
    h->qParameter = q;
    h->colour = colour;
    h->name = name;

    h->frequencyAttachment = std::make_unique<juce::ParameterAttachment> (frequency,
                                                                          [this, h] (float value)
                                                                          {
                                                                              h->frequency = value;
                                                                              changed();
                                                                          });
    // Fetches the current value through the callback, replacing the default in Handle. On the
    // message thread this also runs onChange at once, before the handle is in the list.
    h->frequencyAttachment->sendInitialUpdate();

    if (gain != nullptr)
    {
        h->gainAttachment = std::make_unique<juce::ParameterAttachment> (*gain,
                                                                         [this, h] (float value)
                                                                         {
                                                                             h->gain = value;
                                                                             changed();
                                                                         });
        h->gainAttachment->sendInitialUpdate();
    }

    if (q != nullptr)
    {
        h->qAttachment = std::make_unique<juce::ParameterAttachment> (*q,
                                                                      [this, h] (float value)
                                                                      {
                                                                          h->q = value;
                                                                          changed();
                                                                      });
        h->qAttachment->sendInitialUpdate();
    }

    handles.push_back (std::move (handle));
}

void BandHandles::setScale (const FrequencyScale& newScale)
{
    scale = newScale;
    repaint();
}

juce::Point<float> BandHandles::getHandleCentre (int index) const
{
    const auto& h = getHandle (index);
    // A band without a gain parameter sits on the 0 dB line.
    return { scale.xForFrequency (h.frequency), scale.yForDb (h.gainParameter != nullptr ? h.gain : 0.0f) };
}

int BandHandles::handleAt (juce::Point<float> point) const
{
    // Runs backwards because paint draws forwards: the handle painted on top is the one found.
    for (int i = getNumHandles(); --i >= 0;)
        if (getHandleCentre (i).getDistanceFrom (point) <= hitRadius)
            return i;

    return -1;
}

void BandHandles::changed()
{
    repaint();

    if (onChange != nullptr)
        onChange();
}

void BandHandles::mouseMove (const juce::MouseEvent& event)
{
    if (scale.isEmpty())
        return;

    const auto index = handleAt (event.position);
    // Leaving early while the hovered handle is the same avoids a repaint for each mouse movement.
    if (index == hoveredIndex)
        return;

    hoveredIndex = index;
    setMouseCursor (index >= 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void BandHandles::mouseDown (const juce::MouseEvent& event)
{
    // Positions mean nothing until the owner has given the plot area.
    draggedIndex = scale.isEmpty() ? -1 : handleAt (event.position);
    if (draggedIndex < 0)
        return;

    if (onSelect != nullptr)
        onSelect (draggedIndex);

    auto& h = *handles[static_cast<size_t> (draggedIndex)];
    // Opens one gesture for the whole drag, so the host sees a single edit; mouseUp must end it
    // for the same parameters.
    h.frequencyAttachment->beginGesture();
    if (h.gainAttachment != nullptr)
        h.gainAttachment->beginGesture();
}

void BandHandles::mouseDrag (const juce::MouseEvent& event)
{
    if (draggedIndex < 0)
        return;

    auto& h = *handles[static_cast<size_t> (draggedIndex)];
    // The handle follows the pointer's absolute position, so its centre moves to the pointer at
    // the first drag, even if it was pressed near the edge.
    h.frequencyAttachment->setValueAsPartOfGesture (scale.frequencyForX (event.position.x));

    if (h.gainAttachment != nullptr)
        h.gainAttachment->setValueAsPartOfGesture (scale.dbForY (event.position.y));
}

void BandHandles::mouseUp (const juce::MouseEvent&)
{
    if (draggedIndex < 0)
        return;

    auto& h = *handles[static_cast<size_t> (draggedIndex)];
    h.frequencyAttachment->endGesture();
    if (h.gainAttachment != nullptr)
        h.gainAttachment->endGesture();

    // Reset after the gestures have ended, since the index names the handle they belong to.
    draggedIndex = -1;
    repaint();
}

void BandHandles::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (scale.isEmpty())
        return;

    const auto index = handleAt (event.position);
    if (index < 0)
        return;

    auto& h = *handles[static_cast<size_t> (index)];
    // Resets to the parameter's own default, converted from its 0..1 form to a plain value, as a
    // gesture of its own.
    if (h.gainAttachment != nullptr)
        h.gainAttachment->setValueAsCompleteGesture (
            h.gainParameter->convertFrom0to1 (h.gainParameter->getDefaultValue()));
}

void BandHandles::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (scale.isEmpty())
        return;

    // During a drag the wheel keeps acting on the dragged handle, even if the pointer has left it.
    const auto index = draggedIndex >= 0 ? draggedIndex : handleAt (event.position);
    if (index < 0)
        return;

    auto& h = *handles[static_cast<size_t> (index)];
    if (h.qAttachment == nullptr)
        return;

    const auto& range = h.qParameter->getNormalisableRange();
    // Q changes by a factor, not a fixed step: a deltaY of 0.1 multiplies by 1.1, taking 0.707 to
    // about 0.778, and -0.1 divides by the same factor. The result is held within the parameter's
    // range.
    const auto newQ = juce::jlimit (range.start, range.end, h.q * std::pow (qStepPerNotch, 10.0f * wheel.deltaY));
    h.qAttachment->setValueAsCompleteGesture (newQ);
}

void BandHandles::paint (juce::Graphics& g)
{
    g.setFont (makeFont (10.0f, juce::Font::bold));

    for (int i = 0; i < getNumHandles(); ++i)
    {
        const auto& h = *handles[static_cast<size_t> (i)];
        const auto circle = juce::Rectangle<float> (handleDiameter, handleDiameter).withCentre (getHandleCentre (i));
        // A dragged handle stays highlighted even when the pointer is no longer over it.
        const bool active = i == draggedIndex || i == hoveredIndex;

        g.setColour (h.colour.withAlpha (active ? 1.0f : 0.85f));
        g.fillEllipse (circle);
        g.setColour (theme::backgroundBase);
        g.drawEllipse (circle, 1.5f);
        // The name uses the outline's colour, still set from the line above, to stand out from the
        // fill.
        g.drawText (h.name, circle, juce::Justification::centred, true);
    }
}

} // namespace nq::plugins::ui
