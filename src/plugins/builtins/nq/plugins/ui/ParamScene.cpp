/*
 * Turns mouse gestures on a small animated plot into host parameter changes and redraws the plot
 * on a timer. A press asks `config.axesAt` for the parameters under the pointer, keeps them in
 * `active` with their start values and opens a change gesture. Drags write start value plus
 * pointer offset, and the release closes the gesture and empties `active`. Painting only calls
 * `config.draw` and adds the hint on top.
 */
#include "nq/plugins/ui/ParamScene.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/SceneLabel.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{

ParamScene::ParamScene (Config c) : config (std::move (c)), createdMs (juce::Time::getMillisecondCounterHiRes())
{
    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    startTimerHz (30);
}

// Stops the ticks while `config` still exists, because the Timer base is destroyed after the
// members.
ParamScene::~ParamScene() { stopTimer(); }

juce::Rectangle<float> ParamScene::plotArea() const
{
    const auto b = getLocalBounds().toFloat();
    // The floor of 0 keeps a tiny component from getting a negative plot: 10 px wide gives 0, not
    // -6.
    return { b.getX() + 8.0f, b.getY() + 6.0f, std::max (0.0f, b.getWidth() - 16.0f),
             std::max (0.0f, b.getHeight() - 12.0f) };
}

juce::Point<float> ParamScene::proportionAt (juce::Point<float> position) const
{
    const auto p = plotArea();
    auto u = position.x - p.getX();
    auto v = position.y - p.getY();

    // A plot of 1 px or less is not divided by, which avoids a division by zero. Otherwise x = 58
    // on a 200 px wide plot starting at 8 gives 0.25.
    if (p.getWidth() > 1.0f)
        u /= p.getWidth();
    if (p.getHeight() > 1.0f)
        v /= p.getHeight();

    return { juce::jlimit (0.0f, 1.0f, u), juce::jlimit (0.0f, 1.0f, v) };
}

void ParamScene::mouseDown (const juce::MouseEvent& e)
{
    if (!config.axesAt)
    {
        active = {};
        return;
    }

    // Chosen once per press, so a drag that leaves the region it began in keeps moving the same
    // parameters.
    active = config.axesAt (proportionAt (e.position));

    if (active.x != nullptr)
    {
        startX = active.x->getValue();
        active.x->beginChangeGesture();
    }
    if (active.y != nullptr)
    {
        startY = active.y->getValue();
        active.y->beginChangeGesture();
    }
}

void ParamScene::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = plotArea();
    const auto s = e.mods.isShiftDown() ? 0.25f : 1.0f;

    if (active.x != nullptr)
    {
        const auto dx = (float)e.getDistanceFromDragStartX();
        // Works from the value at the press, not the last one, so rounding never adds up. From
        // 0.5, a drag of 50 px on a 200 px plot gives 0.75, or 0.5625 with Shift.
        const auto value = p.getWidth() > 1.0f ? startX + dx * s / p.getWidth() : startX + dx * s;
        active.x->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    }
    if (active.y != nullptr)
    {
        const auto dy = (float)e.getDistanceFromDragStartY();
        // Subtracted because screen y grows downwards while an upward drag must raise the value.
        const auto value = p.getHeight() > 1.0f ? startY - dy * s / p.getHeight() : startY - dy * s;
        active.y->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    }
}

void ParamScene::mouseUp (const juce::MouseEvent&)
{
    // Closes exactly the gestures mouseDown opened; hosts expect each begin to be paired with an
    // end.
    if (active.x != nullptr)
        active.x->endChangeGesture();
    if (active.y != nullptr)
        active.y->endChangeGesture();
    active = {};
}

void ParamScene::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!config.axesAt)
        return;

    const auto axes = config.axesAt (proportionAt (e.position));
    if (axes.x != nullptr)
        axes.x->setValueNotifyingHost (axes.x->getDefaultValue());
    if (axes.y != nullptr)
        axes.y->setValueNotifyingHost (axes.y->getDefaultValue());
}

void ParamScene::timerCallback()
{
    if (config.tick)
        config.tick();
    repaint();
}

void ParamScene::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (bounds, 4.0f);

    const auto plot = plotArea();

    if (config.draw)
    {
        // Restores the clip and other graphics state that `config.draw` changes before the hint is
        // drawn.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (getLocalBounds());
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - createdMs) / 1000.0;
        config.draw (g, plot, seconds);
    }

    if (config.hint.isNotEmpty())
    {
        // Measures the hint so that its backing box is just the text width plus 10 px.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (makeFont (11.0f), config.hint, 0.0f, 0.0f);
        const auto tw = glyphs.getBoundingBox (0, -1, true).getWidth();
        const juce::Rectangle<float> box (plot.getRight() - (tw + 10.0f), plot.getBottom() - 15.0f, tw + 10.0f, 15.0f);
        g.setColour (theme::backgroundInput.withAlpha (0.85f));
        g.fillRoundedRectangle (box, 3.0f);
        label (g, config.hint, box, juce::Justification::centred, theme::textSecondary);
    }
}

} // namespace nq::plugins::ui
