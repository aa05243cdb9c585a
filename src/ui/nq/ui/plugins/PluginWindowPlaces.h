#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace nq::te
{
class PropertyStorage;
}

namespace nq::ui
{
/** Where each plug-in's window was last, by the plug-in's name, kept in the program's settings so
    that a window opens again where the user left it, in this run and the next. Message thread
    only. */
class PluginWindowPlaces
{
public:
    explicit PluginWindowPlaces (te::PropertyStorage&);

    /** Where a window was: its client area's top-left corner and, when a window manager had
        framed it, that frame (before mapping a window asks for the frame's corner, so the frame
        is taken off once to bring the client area back where it was). */
    struct Place
    {
        juce::Point<int> client;
        std::optional<juce::BorderSize<int>> frame;
    };

    /** Where the plug-in's window was when it last closed. */
    std::optional<Place> findPlace (const juce::String& pluginName) const;
    /** The top-left corner of the client area the plug-in's window had when it last closed. */
    std::optional<juce::Point<int>> find (const juce::String& pluginName) const;
    /** Keeps where a window on the desktop is now, and its frame, under its plug-in's name (its
        title). */
    void remember (const juce::ResizableWindow&);

    /** The settings item that holds the places. */
    static constexpr const char* settingsItem = "nqPluginWindowPlaces";

private:
    juce::var load() const;
    te::PropertyStorage& storage;
};
} // namespace nq::ui
