/*
 * Shows objects on a stage and lets the user drag those that are tied to parameters. Positions are
 * kept as fractions of the stage, with y counted upwards from the bottom edge, and become pixels
 * only for painting and hit tests. A drag writes to the parameters alone; the attachment callbacks
 * then update the drawn position, so changes from elsewhere move an object by the same path. The
 * order in which objects were added decides both what is painted on top and what the mouse picks
 * first.
 */
#include "nq/plugins/ui/StageView.h"

#include "nq/plugins/ui/Theme.h"

#include <algorithm>

namespace nq::plugins::ui
{
namespace
{
constexpr float margin = 22.0f;
// Distance in pixels from an object's centre within which the mouse picks it, whatever its drawn
// shape or size.
constexpr float pickRadius = 15.4f;
} // namespace

// The view less the margin on each side: 244 wide leaves 200. A view narrower than two margins
// gives a width of 0, never a negative one.
juce::Rectangle<float> StageView::getStageArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    return { bounds.getX() + margin, bounds.getY() + margin, std::max (0.0f, bounds.getWidth() - 2.0f * margin),
             std::max (0.0f, bounds.getHeight() - 2.0f * margin) };
}

// Turns y over, since pixels count downwards. With a stage at 22, 22 of 200 by 100, the fraction
// (0.25, 0.75) lands at x = 22 + 50 = 72 and y = 122 - 75 = 47.
juce::Point<float> StageView::toView (juce::Point<float> fraction) const
{
    const auto area = getStageArea();
    return { area.getX() + area.getWidth() * fraction.x, area.getBottom() - area.getHeight() * fraction.y };
}

// An index out of range gives the point (0, 0).
juce::Point<float> StageView::getObjectCentre (int index) const
{
    if (index < 0 || index >= (int)objects.size())
        return {};
    return toView (objects[(size_t)index]->current);
}

void StageView::addObject (const StageObject& object)
{
    auto placed = std::make_unique<Placed>();
    placed->object = object;
    // The given position is the start value; an axis with a parameter is overwritten by its
    // initial update below, and an axis without one stays here for good.
    placed->current = object.position;
    // The callbacks keep this pointer. It stays valid when the list grows, because each object
    // lives on the heap and only its owning pointer moves.
    auto* raw = placed.get();
    if (object.xParameter != nullptr)
    {
        auto* parameter = object.xParameter;
        raw->xAttachment = std::make_unique<juce::ParameterAttachment> (*parameter,
                                                                        [this, raw, parameter] (float value)
                                                                        {
                                                                            // The attachment delivers the value in the
                                                                            // parameter's own range, while positions are
                                                                            // fractions: in a linear range of -1 to 1, the value
                                                                            // 0 becomes 0.5.
                                                                            raw->current.x =
                                                                                parameter->convertTo0to1 (value);
                                                                            repaint();
                                                                        });
        raw->xAttachment->sendInitialUpdate();
    }
    if (object.yParameter != nullptr)
    {
        auto* parameter = object.yParameter;
        raw->yAttachment = std::make_unique<juce::ParameterAttachment> (*parameter,
                                                                        [this, raw, parameter] (float value)
                                                                        {
                                                                            raw->current.y =
                                                                                parameter->convertTo0to1 (value);
                                                                            repaint();
                                                                        });
        raw->yAttachment->sendInitialUpdate();
    }
    objects.push_back (std::move (placed));
    repaint();
}

int StageView::objectAt (juce::Point<float> point) const
{
    // Runs backwards so that, where objects overlap, the one painted last and therefore on top
    // wins.
    for (int i = (int)objects.size() - 1; i >= 0; --i)
    {
        const auto& placed = *objects[(size_t)i];
        // An object with no parameter can't be moved, so it is passed over and one beneath it can
        // still be picked.
        if (placed.object.xParameter == nullptr && placed.object.yParameter == nullptr)
            continue;
        if (getObjectCentre (i).getDistanceFrom (point) <= pickRadius)
            return i;
    }
    return -1;
}

void StageView::mouseMove (const juce::MouseEvent& event)
{
    const int hit = objectAt (event.position);
    // Cursor, tooltip and highlight change only when the mouse enters or leaves an object, which
    // saves a repaint on every move.
    if (hit == hoverIndex)
        return;
    hoverIndex = hit;
    setMouseCursor (hit >= 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    setTooltip (hit >= 0 ? objects[(size_t)hit]->object.tooltip : juce::String());
    repaint();
}

void StageView::mouseDown (const juce::MouseEvent& event)
{
    dragIndex = objectAt (event.position);
    if (dragIndex < 0)
        return;
    auto& placed = *objects[(size_t)dragIndex];
    // Opens a gesture on each tied axis, so that the host takes the whole drag as one edit;
    // mouseUp() closes the same ones. Pressing alone changes no value.
    if (placed.xAttachment != nullptr)
        placed.xAttachment->beginGesture();
    if (placed.yAttachment != nullptr)
        placed.yAttachment->beginGesture();
}

void StageView::mouseDrag (const juce::MouseEvent& event)
{
    if (dragIndex < 0 || dragIndex >= (int)objects.size())
        return;
    const auto area = getStageArea();
    // Holds the object at the edge when the mouse leaves the stage, and gives 0 for a stage
    // without size instead of dividing by zero.
    const auto fraction = [] (float v, float length)
    { return length > 0.0f ? std::clamp (v / length, 0.0f, 1.0f) : 0.0f; };
    const float fx = fraction (event.position.x - area.getX(), area.getWidth());
    // Reverses toView(): measured from the bottom, y = 47 on a stage ending at 122 and 100 high
    // gives 0.75. The centre goes to the pointer itself; the offset at which the object was
    // grabbed isn't kept.
    const float fy = fraction (area.getBottom() - event.position.y, area.getHeight());
    auto& placed = *objects[(size_t)dragIndex];
    // The attachment expects a value in the parameter's own range, so the fraction is converted
    // first.
    if (placed.xAttachment != nullptr)
        placed.xAttachment->setValueAsPartOfGesture (placed.object.xParameter->convertFrom0to1 (fx));
    if (placed.yAttachment != nullptr)
        placed.yAttachment->setValueAsPartOfGesture (placed.object.yParameter->convertFrom0to1 (fy));
}

void StageView::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex >= 0 && dragIndex < (int)objects.size())
    {
        auto& placed = *objects[(size_t)dragIndex];
        if (placed.xAttachment != nullptr)
            placed.xAttachment->endGesture();
        if (placed.yAttachment != nullptr)
            placed.yAttachment->endGesture();
    }
    // Cleared after the gestures have ended, since they need the index. The repaint drops the
    // highlight unless the mouse still hovers over the object.
    dragIndex = -1;
    repaint();
}

void StageView::paint (juce::Graphics& g)
{
    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    const auto area = getStageArea();
    g.setColour (theme::gridBeat);
    // Three lines at the quarters of the height, and one vertical line through the middle.
    for (int j = 1; j <= 3; ++j)
        g.drawHorizontalLine ((int)(area.getBottom() - area.getHeight() * (float)j / 4.0f), area.getX(),
                              area.getRight());
    g.drawVerticalLine ((int)(area.getX() + area.getWidth() / 2.0f), area.getY(), area.getBottom());

    for (int i = 0; i < (int)objects.size(); ++i)
        paintObject (g, *objects[(size_t)i], i == dragIndex || i == hoverIndex);
}

void StageView::paintObject (juce::Graphics& g, const Placed& placed, bool highlighted) const
{
    const auto centre = toView (placed.current);
    const float cx = centre.x, cy = centre.y;
    const auto colour = placed.object.colour.withAlpha (highlighted ? 1.0f : 0.85f);
    // Cuts a label that is too long for its box with an ellipsis.
    const auto caption = [&] (juce::Rectangle<float> box)
    {
        g.setColour (theme::textSecondary);
        g.setFont (juce::Font (11.0f));
        g.drawText (placed.object.label, box, juce::Justification::centred, true);
    };

    switch (placed.object.shape)
    {
        case 0:
            g.setColour (colour);
            g.fillRoundedRectangle (cx - 33.0f, cy - 13.2f, 66.0f, 26.4f, 3.0f);
            g.setColour (theme::backgroundBase);
            g.drawEllipse (cx - 8.8f, cy - 8.8f, 17.6f, 17.6f, 1.5f);
            break;
        case 1:
            g.setColour (colour);
            g.fillEllipse (cx - 8.8f, cy - 8.8f, 17.6f, 17.6f);
            g.drawLine (cx, cy + 8.8f, cx, cy + 22.0f, 2.0f);
            g.setColour (theme::backgroundBase);
            g.drawEllipse (cx - 8.8f, cy - 8.8f, 17.6f, 17.6f, 1.5f);
            break;
        case 2:
        {
            const auto area = getStageArea();
            // This shape scales with the stage, unlike the others. On a stage of 200 by 100 it is
            // 84 wide, and its height is the smaller of 63 and 62.
            const float w = 0.42f * area.getWidth();
            const float left = cx - w / 2.0f;
            const float h = area.getHeight() > 0.0f ? std::min (0.75f * w, 0.62f * area.getHeight()) : 0.0f;
            // Keeps the shape from hanging below the stage. With cy = 110, h = 62 and a stage
            // ending at 122, the bottom moves from 141 to 122 and the top to 60. Picking still
            // goes by the unshifted centre.
            const float bottom = std::min (cy + h / 2.0f, area.getBottom());
            const float top = bottom - h;
            juce::Path outline;
            outline.startNewSubPath (left, bottom);
            outline.lineTo (left, top + 0.18f * h);
            outline.quadraticTo (left, top, left + 0.22f * w, top);
            outline.quadraticTo (left + 0.45f * w, top, left + 0.55f * w, top + 0.3f * h);
            outline.quadraticTo (left + 0.68f * w, top + 0.55f * h, left + w, top + 0.62f * h);
            outline.lineTo (left + w, bottom);
            outline.closeSubPath();
            g.setColour (theme::backgroundPanel);
            g.fillPath (outline);
            g.setColour (theme::textSecondary.withAlpha (highlighted ? 0.9f : 0.6f));
            g.strokePath (outline, juce::PathStrokeType (1.5f));
            g.setColour (juce::Colours::white.withAlpha (0.85f));
            g.fillRect (left + 2.0f, bottom - 0.1f * h, w - 4.0f, 0.1f * h - 2.0f);
            g.setColour (theme::backgroundBase);
            for (int j = 1; j <= 7; ++j)
            {
                // Dividing by 7.25 spaces the lines slightly closer than sevenths, so the seventh
                // falls short of the strip's right end: for w = 84, about 77 of 80 pixels along.
                // Rounding puts each on a whole pixel position.
                const float x = std::round (left + 2.0f + (float)j * (w - 4.0f) / 7.25f);
                g.drawLine (x, bottom - 0.1f * h, x, bottom - 2.0f);
            }
            caption ({ left, top + 0.35f * h, 0.6f * w, 14.0f });
            // Its caption stands inside the outline, so the shared one below must not be drawn as
            // well.
            return;
        }
        case 3:
            g.setColour (colour);
            g.fillRoundedRectangle (cx - 11.0f, cy - 11.0f, 22.0f, 22.0f, 3.0f);
            break;
        // An unknown shape number draws no body but still gets its caption.
        default: break;
    }
    // Ends 17.2 above the centre, which clears the tallest of the fixed shapes, reaching 13.2
    // above it.
    caption ({ cx - 44.0f, cy - 31.2f, 88.0f, 14.0f });
}
} // namespace nq::plugins::ui
