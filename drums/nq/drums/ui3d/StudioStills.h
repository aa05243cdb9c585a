#pragma once

#include <juce_core/juce_core.h>

namespace nq::drums::ui3d
{
/** The pictures the studio renders besides its live frame: the browser's card thumbnails, one per
    frame step from a queue, and the fixed series of a snapshot run into a folder. */
class StudioStills
{
public:
    // Thumbnails.
    void queueThumbnail (const juce::String& key) { thumbnailQueue.addIfNotAlreadyThere (key); }
    /** The next key waiting for its thumbnail, removed from the queue; empty when none waits. */
    juce::String takeThumbnail();
    const juce::StringArray& getThumbnailQueue() const noexcept { return thumbnailQueue; }
    /** The overhead pattern a thumbnail shows while it renders; -1 shows the parameter's. */
    void setThumbnailPattern (int pattern) const noexcept { thumbnailPattern = pattern; }
    int getThumbnailPattern() const noexcept { return thumbnailPattern; }

    // The snapshot run.
    /** Starts a run into the folder (made when missing), its first shot after 40 frames. */
    void startRun (const juce::File& folder);
    /** Counts a frame down; true while the current step still waits. */
    bool waiting() noexcept { return --shotWait > 0; }
    /** The next step waits that many frames. */
    void waitFor (int frames) noexcept { shotWait = frames; }
    void nextShot() noexcept { ++shotIndex; }
    void endRun() noexcept { shotIndex = -1; }
    juce::File shotFile (const juce::String& name) const { return shotDir.getChildFile (name + ".png"); }
    /** The step of the snapshot run, -1 when none runs. */
    int getShotIndex() const noexcept { return shotIndex; }

private:
    juce::StringArray thumbnailQueue;
    mutable int thumbnailPattern = -1;
    juce::File shotDir;
    int shotIndex = -1;
    int shotWait = 0;
};
} // namespace nq::drums::ui3d
