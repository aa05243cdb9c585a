/*
 * Scales and cross-fades two snapshots in a component that covers the editor. start takes the
 * images and fixes the geometry, each timer tick turns elapsed time into progress through step,
 * and finish hides the component and drops the images. paint derives the whole frame from the
 * stored images, focus, direction and progress, so it can draw any moment without the timer.
 */
#include "nq/ampsim/editor/ZoomTransition.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim
{
ZoomTransition::ZoomTransition()
{
    setOpaque (true);
    setInterceptsMouseClicks (true, false);
    setVisible (false);
}

void ZoomTransition::start (juce::Image before, juce::Image after, juce::Rectangle<int> bounds,
                            juce::Rectangle<int> focusInParent, bool zoomingIn)
{
    fromImage = std::move (before);
    toImage = std::move (after);
    zoomIn = zoomingIn;
    setBounds (bounds);
    // Subtracting the overlay's origin makes the focus local, and the part outside the overlay is
    // cut off. If less than 24 pixels remain either way, a centred rectangle of 30 % takes over:
    // 1000 by 600 gives 300 by 180.
    const auto local = focusInParent.translated (-bounds.getX(), -bounds.getY()).getIntersection (getLocalBounds());
    if (local.isEmpty() || local.getWidth() < 24 || local.getHeight() < 24)
        focus = getLocalBounds().toFloat().withSizeKeepingCentre (0.3f * (float)getWidth(), 0.3f * (float)getHeight());
    else
        focus = local.toFloat();
    progress = 0.0;
    startTime = juce::Time::getMillisecondCounterHiRes();
    setVisible (true);
    toFront (false);
    startTimerHz (60);
    repaint();
}

void ZoomTransition::finish()
{
    // Also ends a running zoom early. Without its images, paint draws just the background.
    stopTimer();
    progress = 1.0;
    setVisible (false);
    fromImage = {};
    toImage = {};
}

void ZoomTransition::setProgress (double newProgress)
{
    progress = newProgress;
    repaint();
}

// Progress follows the clock, not a tick count, so late ticks skip frames instead of stretching
// the zoom: 140 of 280 ms gives 0.5.
void ZoomTransition::timerCallback() { step (juce::Time::getMillisecondCounterHiRes() - startTime); }

void ZoomTransition::step (double elapsedMs)
{
    progress = elapsedMs / durationMs;
    if (progress < 1.0)
    {
        repaint();
        return;
    }
    finish();
}

void ZoomTransition::paint (juce::Graphics& g)
{
    g.fillAll (plugins::ui::theme::backgroundBase);
    if (fromImage.isNull() || toImage.isNull())
        return;
    // outer is the wide picture and inner the close one, in either direction.
    const auto& outer = zoomIn ? fromImage : toImage;
    const auto& inner = zoomIn ? toImage : fromImage;
    const auto innerSize = inner.getBounds().toFloat();
    const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::centred).appliedTo (innerSize, focus);
    // The scale that brings placed up to the inner image's full width: 1000 over 250 gives 4. A
    // width of 1 or less is not divided by.
    const float s = placed.getWidth() > 1.0f ? innerSize.getWidth() / placed.getWidth() : innerSize.getWidth();
    // Shifted so that placed's corner lands on the origin; both pictures therefore move together.
    const juce::Rectangle<float> zoomed (-placed.getX() * s, -placed.getY() * s, (float)outer.getWidth() * s,
                                         (float)outer.getHeight() * s);
    const auto fo = outer.getBounds().toFloat();
    const auto fi = innerSize;
    const double t = juce::jlimit (0.0, 1.0, progress);
    const double e = t * t * (3.0 - 2.0 * t);
    // Zooming out runs k from 1 to 0, the same path backwards.
    const float k = (float)(zoomIn ? e : 1.0 - e);
    auto blend = [k] (juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        return juce::Rectangle<float> (a.getX() + (b.getX() - a.getX()) * k, a.getY() + (b.getY() - a.getY()) * k,
                                       a.getWidth() + (b.getWidth() - a.getWidth()) * k,
                                       a.getHeight() + (b.getHeight() - a.getHeight()) * k);
    };
    // The outer image is gone at k = 0.71; the inner one appears from about 0.09 and is full at
    // about 0.72.
    g.setOpacity (juce::jlimit (0.0f, 1.0f, 1.0f - 1.4f * k));
    g.drawImage (outer, blend (fo, zoomed), juce::RectanglePlacement::stretchToFit);
    g.setOpacity (juce::jlimit (0.0f, 1.0f, 1.6f * k - 0.15f));
    g.drawImage (inner, blend (placed, fi), juce::RectanglePlacement::stretchToFit);
    g.setOpacity (1.0f);
}
} // namespace nq::ampsim
