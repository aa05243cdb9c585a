/*
 * Separates a click on a row header from a reorder through one flag, which drag sets and release
 * clears.
 */
#include "nq/ui/arrange/RowReorderDrag.h"

namespace nq::ui
{
void RowReorderDrag::showCursor (juce::MouseCursor::StandardCursorType cursor)
{
    header.setMouseCursor (cursor);
    name.setMouseCursor (cursor);
}

void RowReorderDrag::drag (const juce::MouseEvent& e, const std::function<void (int)>& onHover)
{
    // Applies only until the drag starts: a pointer brought back near the press still reports.
    if (!dragging && e.getDistanceFromDragStart() <= threshold)
        return;
    if (!dragging)
    {
        dragging = true;
        showCursor (juce::MouseCursor::DraggingHandCursor);
    }
    if (onHover)
        onHover (e.getScreenY());
}

void RowReorderDrag::release (const juce::MouseEvent& e, const std::function<void (int)>& onDrop)
{
    if (!dragging)
        return;
    // Cleared before onDrop, so isDragging is already false inside the callback.
    dragging = false;
    showCursor (juce::MouseCursor::NormalCursor);
    if (onDrop)
        onDrop (e.getScreenY());
}
} // namespace nq::ui
