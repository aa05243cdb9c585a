#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace nq::plugins::ui
{

/** What a start card shows; filled by the window that owns the card. */
struct StartCardInfo
{
    struct Link
    {
        juce::String label;
        juce::String url;
    };

    /** A related product, shown as a tile. */
    struct Member
    {
        juce::String name;
        juce::String description;
        juce::String url; // empty = not available yet
        juce::Image image; // may be invalid
    };

    juce::Image logo; // may be invalid
    juce::Colour accentColour; // links, progress bar, outline and glow
    juce::String title, subtitle, versionLine;
    std::vector<Link> links;
    juce::String membersHeading;
    std::vector<Member> members;
    juce::String footer; // a legal line
    juce::String loadingText; // while the bar fills
    juce::String hint; // afterwards
};

} // namespace nq::plugins::ui
