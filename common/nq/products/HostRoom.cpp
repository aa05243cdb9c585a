#include "nq/products/HostRoom.h"

namespace nq::products
{
HostRoom::HostRoom (juce::AudioProcessorEditor& editorToSize, std::function<void()> refitter)
    : editor (editorToSize), refit (std::move (refitter))
{
}

void HostRoom::setSize (int width, int height, int smallest, int tallest)
{
    tallest = std::max ({ 1, tallest, height });
    smallest = std::clamp (smallest, 1, std::min (height, tallest));
    const juce::ScopedValueSetter<bool> own (sizing, true);
    editor.setResizeLimits (width, smallest, width, tallest);
    editor.setSize (width, height);
    ownHeight = editor.getHeight();
}

void HostRoom::editorResized()
{
    // before the editor first sized itself here, its size is its own making
    if (sizing || ownHeight == 0 || editor.getHeight() == ownHeight)
        return;
    room = ownHeight = editor.getHeight();
    // inside the host's call a new size of the editor's own would not reach the host
    if (refit)
        triggerAsyncUpdate();
}

void HostRoom::handleAsyncUpdate()
{
    if (refit)
        refit();
}
} // namespace nq::products
