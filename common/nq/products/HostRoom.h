#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <functional>

namespace nq::products
{
/** The room a host's window gives a product's editor. The editor lets the host make it less
    tall, down to the least it can show its parts in (it scrolls or folds the rest), and never
    makes itself taller than the room the host gave it last: a host fits its window to the work
    area of a small screen, which the editor cannot see (the framework takes the whole screen
    for a display's user area). Message thread only. */
class HostRoom : private juce::AsyncUpdater
{
public:
    /** `refit` runs once the host's call has returned after the host gave a new room, for an
        editor whose width or parts follow its height; none is needed when `resized` does all. */
    explicit HostRoom (juce::AudioProcessorEditor& editor, std::function<void()> refit = {});

    /** The editor's own sizing, `height` within the room (see limit): the host may then resize
        it between `smallest` and `tallest` at this width. */
    void setSize (int width, int height, int smallest, int tallest);

    /** The tallest the editor makes itself: its own `limit`, or less where the host gave less. */
    int limit (int ownLimit) const noexcept { return room > 0 ? std::min (ownLimit, room) : ownLimit; }

    /** Called at the start of the editor's resized(): a new height the editor did not give
        itself is the room the host gives. */
    void editorResized();

    /** The tallest the host lets the editor be; 0 until the host has set a height. */
    int getRoom() const noexcept { return room; }

private:
    void handleAsyncUpdate() override;

    juce::AudioProcessorEditor& editor;
    std::function<void()> refit;
    int room = 0;
    int ownHeight = 0; // as the editor last was, by its own sizing or the host's
    bool sizing = false;
};
} // namespace nq::products
