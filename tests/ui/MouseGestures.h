#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{

/** One press-drag-release on a component, delivered straight to its mouse handlers (x only; y is the
    middle of the component), so that a test needs no window and no event loop. */
class MouseGesture
{
public:
    MouseGesture (juce::Component& target, float pressX)
        : component (target), down (pressX, (float)target.getHeight() / 2.0f)
    {
        component.mouseDown (eventAt (pressX, false));
    }

    void dragTo (float x) { component.mouseDrag (eventAt (x, true)); }
    void releaseAt (float x) { component.mouseUp (eventAt (x, x != down.x)); }

    /** A plain move with no button down. */
    static void moveOver (juce::Component& target, float x)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> at (x, (float)target.getHeight() / 2.0f);
        target.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f,
                                            0.0f, 0.0f, &target, &target, now, at, now, 0, false));
    }

private:
    juce::MouseEvent eventAt (float x, bool dragged) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, down.y },
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &component, &component, now, down, now, 1, dragged);
    }

    juce::Component& component;
    juce::Point<float> down;
};

/** The component painted on its own into an opaque-backed image of its size. */
inline juce::Image paintComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** Whether two colours match within a step per channel (blending rounds). */
inline bool nearlySame (juce::Colour a, juce::Colour b)
{
    auto close = [] (int x, int y) { return std::abs (x - y) <= 1; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue()) &&
           close (a.getAlpha(), b.getAlpha());
}

} // namespace nq::test
