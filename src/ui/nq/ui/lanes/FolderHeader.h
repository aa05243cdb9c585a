#pragma once

#include "nq/services/tracks/TrackInfo.h"
#include "nq/ui/look/IconButton.h"
#include "nq/ui/arrange/TimeMapping.h"

#include "nq/ui/arrange/RowReorderDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace nq::te
{
class FolderTrack;
}

namespace nq::services
{
class TrackService;
}

namespace nq::ui
{
/** The left part of a folder's row: colour, collapse button, name, mute and solo for the whole
    folder; its context menu, and the drag that moves the row. Every change goes through the
    track service. Message thread. */
class FolderHeader : public juce::Component
{
public:
    /** The folder and the service outlive the header. */
    FolderHeader (services::TrackService&, te::FolderTrack&);
    ~FolderHeader() override;

    /** At every step of a drag that moves the row, with the mouse's screen y. */
    std::function<void (int screenY)> onReorderHover;
    /** Once when that drag ends, with the mouse's screen y. */
    std::function<void (int screenY)> onReorderDrop;
    /** With the message of a failed move or deletion; the header may be gone by then. */
    std::function<void (const juce::String& message)> onError;

    /** Reads the folder afresh from the track service. */
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void showContextMenu();
    bool isDragHandle (const juce::MouseEvent&) const;
    void toggleCollapsed();

    services::TrackService& trackService;
    te::FolderTrack& folder;
    services::FolderInfo info;

    IconButton collapseButton;
    juce::Label nameLabel;
    juce::TextButton muteButton { "M" }, soloButton { "S" };

    ChildMouseForwarder childMouse { *this };
    RowReorderDrag reorder { *this, nameLabel };

    JUCE_DECLARE_NON_COPYABLE (FolderHeader)
};

/** The lane of a folder's row: the clips of every track inside it, nested folders included, as
    bars in their tracks' colours. Takes no clicks, so presses reach what lies behind. Message
    thread. */
class FolderLane : public juce::Component
{
public:
    /** One clip's bar, in seconds of edit time. */
    struct Segment
    {
        double start = 0.0;
        double end = 0.0;
        juce::Colour colour;
    };

    FolderLane (services::TrackService&, te::FolderTrack&);

    void setMapping (TimeMapping);
    /** Reads the clips afresh. */
    void refresh();

    const std::vector<Segment>& getSegments() const noexcept { return segments; }

    void paint (juce::Graphics&) override;

private:
    services::TrackService& trackService;
    te::FolderTrack& folder;
    std::vector<Segment> segments;
    TimeMapping mapping;

    JUCE_DECLARE_NON_COPYABLE (FolderLane)
};
} // namespace nq::ui
