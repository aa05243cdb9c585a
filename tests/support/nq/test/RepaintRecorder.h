/*
 * Places a component under a host whose desktop window is a stub peer, so a repaint request climbs
 * the parent chain to the host and ends as a rectangle in a list instead of being drawn. The
 * constructor puts the host on the desktop, which makes the peer, and then empties the list. A
 * test triggers a change, reads the areas and clears them before the next step. The host holds the
 * list and the peer refers to it.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nq::test
{
/** Hosts a component in a window whose peer only records the areas asked to be repainted. What a
    component asks to repaint is then seen exactly, with no X server merging, delaying or adding
    exposures of its own. */
class RepaintRecorder
{
public:
    explicit RepaintRecorder (juce::Component& content)
    {
        // The host keeps this size: if the content grows later, requests outside the original
        // bounds are clipped away.
        host.setBounds (0, 0, content.getWidth(), content.getHeight());
        // At the origin, recorded areas match the content's own coordinates: a child at (10, 20)
        // repainting its first 5 x 5 pixels gives (10, 20, 5, 5) at a desktop scale of 1.
        content.setTopLeftPosition (0, 0);
        host.addAndMakeVisible (content);
        host.addToDesktop (0);
        host.setVisible (true);
        // Adding and showing the content can request repaints too; these must not count as the
        // test's.
        clear();
    }

    ~RepaintRecorder()
    {
        // This deletes the peer while the list it refers to still exists.
        host.removeFromDesktop();
        // Detaches the content without deleting it; the caller keeps ownership.
        host.removeAllChildren();
    }

    RepaintRecorder (const RepaintRecorder&) = delete;
    RepaintRecorder& operator= (const RepaintRecorder&) = delete;

    void clear() { host.areas.clear(); }
    const std::vector<juce::Rectangle<int>>& areas() const { return host.areas; }

private:
    struct Peer : juce::ComponentPeer
    {
        Peer (juce::Component& owner, std::vector<juce::Rectangle<int>>& into)
            : juce::ComponentPeer (owner, 0), areas (into), bounds (owner.getBounds())
        {
        }
        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        // The point is relative to the peer, hence the zero origin: with a 100 x 50 size, (99, 49)
        // is inside and (100, 50) is not.
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return false; }
        void grabFocus() override {}
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        // Requests are kept in order and unmerged, so repeated or overlapping ones stay separate
        // entries.
        void repaint (const juce::Rectangle<int>& area) override { areas.push_back (area); }
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "recorder" }; }

        std::vector<juce::Rectangle<int>>& areas;
        juce::Rectangle<int> bounds;
    };

    struct Host : juce::Component
    {
        // The component takes ownership of the returned peer.
        juce::ComponentPeer* createNewPeer (int, void*) override { return new Peer (*this, areas); }
        std::vector<juce::Rectangle<int>> areas;
    };
    Host host;
};
} // namespace nq::test
