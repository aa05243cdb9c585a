/*
 * Hands out thumbnail keys in the order they were queued and sets up a snapshot run.
 */
#include "nq/drums/ui3d/StudioStills.h"

namespace nq::drums::ui3d
{
juce::String StudioStills::takeThumbnail()
{
    if (thumbnailQueue.isEmpty())
        return {};
    const auto key = thumbnailQueue[0];
    thumbnailQueue.remove (0);
    return key;
}

void StudioStills::startRun (const juce::File& folder)
{
    shotDir = folder;
    (void)shotDir.createDirectory();
    shotIndex = 0;
    // waiting() decrements first, so it turns false on the 40th call.
    shotWait = 40;
}
} // namespace nq::drums::ui3d
