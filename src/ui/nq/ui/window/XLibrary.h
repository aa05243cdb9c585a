#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nq::ui
{
/** The few calls of libX11 the windows need beyond the framework's, loaded at run time as the
    framework loads it: the program starts without it for its modes that need no display. Its
    types are opaque here, so no X header meets JUCE's names. Message thread only. */
struct XLibrary
{
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*) (void*);
    using SetTransientForHint = int (*) (void*, unsigned long, unsigned long);
    using RaiseWindow = int (*) (void*, unsigned long);
    using Sync = int (*) (void*, int);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using GetWindowProperty = int (*) (void*, unsigned long, unsigned long, long, long, int, unsigned long,
                                       unsigned long*, int*, unsigned long*, unsigned long*, unsigned char**);
    using ChangeProperty = int (*) (void*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*,
                                    int);
    using Free = int (*) (void*);
    using DefaultRootWindow = unsigned long (*) (void*);

    XLibrary();

    bool usable() const noexcept;

    /** The connection of the windows' own requests, opened at the first use and kept; null
        without libX11 or a display. */
    void* display() const;

    /** The atoms of a 32-bit property of the window that holds atoms or windows; empty when it has none. */
    std::vector<unsigned long> readList (unsigned long window, const char* property, unsigned long type) const;

    void* handle = nullptr;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    SetTransientForHint setTransientForHint = nullptr;
    RaiseWindow raiseWindow = nullptr;
    Sync sync = nullptr;
    InternAtom internAtom = nullptr;
    GetWindowProperty getWindowProperty = nullptr;
    ChangeProperty changeProperty = nullptr;
    Free free = nullptr;
    DefaultRootWindow defaultRootWindow = nullptr;
};

/** The one loader of the process. */
const XLibrary& xlib();

/** The X window of a component on the desktop; 0 without a peer. */
unsigned long xWindowOf (juce::Component&);
} // namespace nq::ui
