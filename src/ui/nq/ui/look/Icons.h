#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace nq::ui
{

/** The program's pictograms, drawn from code. A value only selects a drawing and is never stored,
    but each value keeps its shape: callers all over the views pass them by name. */
enum class Icon
{
    newDocument,
    openFolder,
    save,
    export_,
    addAudio,
    instrument,
    layers,
    fx,
    undo,
    redo,
    settings,
    plug,
    pointer,
    scissors,
    eraser,
    pencil,
    trackLanes,
    magnet,
    panelLeft,
    panelBottom,
    faders,
    keys,
    goToStart,
    play,
    stop,
    record,
    loop,
    metronome,
    automation,
    automationRead,
    automationWrite,
    rowsSmaller,
    rowsLarger,
    plus,
    minus,
    cut,
    copy,
    paste,
    duplicate,
    glue,
    trash,
    octaveDown,
    octaveUp,
    pluginWindow,
    midiPort,
    bake,
    lock,
    speaker,
    saveAs,
    clock,
    sliders,
    eye,
    markerAdd,
    markerPrevious,
    markerNext,
    folder,
    expanded,
    collapsed,
    rewind,
    fastForward,
    punch,
    preRoll,
    postRoll,
    speakerMuted,
    zoom,
    glueTube,
    moveLeft,
    moveRight,
    normalize,
    reverse,
    invertPhase,
    range,
    stretch,
    silence,
    gain,
    fadeIn,
    fadeOut,
    zoomFit,
    routing,
    history,
    overview,
    wand,
    retrospective,
    star
};

/** How many icons there are; values 0 to numIcons - 1 draw something. */
inline constexpr int numIcons = 84;

/** The icon as one filled path in the unit square; empty for a value outside the set. */
juce::Path makeIconPath (Icon icon);

/** Fills the icon in the colour, inset on every side by 15 % of the area's width; a non-square area
    stretches it. Message thread. */
void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour);

/** The icon's unit-square path as a drawable filled in the colour, for a popup-menu item's image. */
std::unique_ptr<juce::Drawable> makeIconDrawable (Icon icon, juce::Colour colour);

} // namespace nq::ui
