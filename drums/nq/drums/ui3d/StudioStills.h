#pragma once

#include <juce_core/juce_core.h>

namespace nq::drums::ui3d
{
class Kit3DView;

/** The pictures the studio renders besides its live frame: the browser's card thumbnails, one per
    frame step from a queue, and the fixed series of a snapshot run. The view's frame step drives
    them. */
class StudioStills
{
public:
    const juce::StringArray& getThumbnailQueue() const noexcept { return thumbnailQueue; }
    /** The step of the snapshot run, -1 when none runs. */
    int getShotIndex() const noexcept { return shotIndex; }

private:
    friend class Kit3DView;

    juce::StringArray thumbnailQueue;
    mutable int thumbnailPattern = -1;
    juce::File shotDir;
    int shotIndex = -1;
    int shotWait = 0;
};
} // namespace nq::drums::ui3d
