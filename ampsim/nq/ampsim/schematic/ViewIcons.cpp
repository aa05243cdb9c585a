#include "nq/ampsim/schematic/ViewIcons.h"

namespace nq::ampsim::viewicons
{
juce::Path undo()
{
    juce::Path p;
    p.startNewSubPath (0.3f, 0.45f);
    p.cubicTo (0.4f, 0.25f, 0.85f, 0.3f, 0.82f, 0.62f);
    p.startNewSubPath (0.22f, 0.22f);
    p.lineTo (0.3f, 0.45f);
    p.lineTo (0.52f, 0.48f);
    return p;
}

juce::Path redo()
{
    auto p = undo();
    p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (1.0f, 0.0f));
    return p;
}

juce::Path save()
{
    juce::Path p;
    p.addRoundedRectangle (0.15f, 0.15f, 0.7f, 0.7f, 0.08f);
    p.addRectangle (0.3f, 0.15f, 0.4f, 0.25f);
    p.addRectangle (0.3f, 0.6f, 0.4f, 0.25f);
    return p;
}

juce::Path bin()
{
    juce::Path p;
    p.startNewSubPath (0.15f, 0.25f);
    p.lineTo (0.85f, 0.25f);
    p.startNewSubPath (0.4f, 0.25f);
    p.lineTo (0.4f, 0.12f);
    p.lineTo (0.6f, 0.12f);
    p.lineTo (0.6f, 0.25f);
    p.startNewSubPath (0.22f, 0.3f);
    p.lineTo (0.28f, 0.9f);
    p.lineTo (0.72f, 0.9f);
    p.lineTo (0.78f, 0.3f);
    return p;
}

juce::Path folder()
{
    juce::Path p;
    p.startNewSubPath (0.1f, 0.25f);
    p.lineTo (0.4f, 0.25f);
    p.lineTo (0.5f, 0.35f);
    p.lineTo (0.9f, 0.35f);
    p.lineTo (0.9f, 0.8f);
    p.lineTo (0.1f, 0.8f);
    p.closeSubPath();
    return p;
}
} // namespace nq::ampsim::viewicons
