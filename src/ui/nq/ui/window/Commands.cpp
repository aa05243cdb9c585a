/*
 * Holds the fixed table of commands and looks rows up in it. Each row ties a command to its stored
 * id, its English name and category, and its default keys, written as descriptions that
 * KeyPress::createFromDescription reads. Key bindings walk the whole table to build their lists,
 * while the name and category functions go through infoFor and translate the text they find. The
 * first description is the one shown, so record appears with "Num *" although "*" works too, and
 * empty braces leave a command without a default key.
 */
#include "nq/ui/window/Commands.h"

namespace nq::ui
{
namespace
{
// Built once at start-up and never changed: menus, tooltips and the stored key changes all
// refer to these rows.
const std::vector<CommandInfo> commandTable {
    { Command::play, "play", "Play / Stop", "Transport", { "spacebar" } },
    { Command::record, "record", "Record", "Transport", { "numpad *", "*" } },
    { Command::retrospectiveRecord,
      "retrospectiveRecord",
      "Retrospective Record",
      "Transport",
      { "shift + numpad *" } },
    { Command::toggleLoop, "toggleLoop", "Loop On/Off", "Transport", { "numpad /", "/" } },
    { Command::rewindBar, "rewindBar", "Rewind (One Bar)", "Transport", { "numpad -" } },
    { Command::forwardBar, "forwardBar", "Forward (One Bar)", "Transport", { "numpad +" } },
    { Command::returnToStart, "returnToStart", "Go to Start", "Transport", { "home" } },
    { Command::jumpLeftLocator, "jumpLeftLocator", "Go to Left Locator", "Transport", { "numpad 1" } },
    { Command::jumpRightLocator, "jumpRightLocator", "Go to Right Locator", "Transport", { "numpad 2" } },
    { Command::setLeftLocator, "setLeftLocator", "Left Locator to Cursor", "Transport", { "ctrl + numpad 1" } },
    { Command::setRightLocator, "setRightLocator", "Right Locator to Cursor", "Transport", { "ctrl + numpad 2" } },
    { Command::togglePunch, "togglePunch", "Punch In/Out", "Transport", { "i" } },
    { Command::addMarker, "addMarker", "Add Marker", "Transport", { "insert" } },
    { Command::previousMarker, "previousMarker", "Previous Marker", "Transport", { "shift + B" } },
    { Command::nextMarker, "nextMarker", "Next Marker", "Transport", { "shift + N" } },
    { Command::toggleMetronome, "toggleMetronome", "Metronome On/Off", "Transport", { "c" } },
    { Command::save, "save", "Save", "File", { "ctrl + S" } },
    { Command::saveAs, "saveAs", "Save As", "File", { "ctrl + shift + S" } },
    { Command::projectSettings, "projectSettings", "Project Settings", "File", { "shift + S" } },
    { Command::exportProject, "exportProject", "Export Project", "File", {} },
    { Command::undo, "undo", "Undo", "Edit", { "ctrl + Z" } },
    { Command::redo, "redo", "Redo", "Edit", { "ctrl + Y", "ctrl + shift + Z" } },
    { Command::history, "history", "History", "Edit", {} },
    { Command::cut, "cut", "Cut", "Edit", { "ctrl + X" } },
    { Command::copy, "copy", "Copy", "Edit", { "ctrl + C" } },
    { Command::paste, "paste", "Paste at Cursor", "Edit", { "ctrl + V" } },
    { Command::duplicate, "duplicate", "Duplicate", "Edit", { "ctrl + D" } },
    { Command::glue, "glue", "Glue", "Edit", { "ctrl + J" } },
    { Command::selectAll, "selectAll", "Select All Clips", "Edit", { "ctrl + A" } },
    { Command::deleteSelection, "deleteSelection", "Delete", "Edit", { "delete", "backspace" } },
    { Command::deleteAndClose,
      "deleteAndClose",
      "Delete Range and Close Gap",
      "Edit",
      { "shift + delete", "shift + backspace" } },
    { Command::toggleClipMute, "toggleClipMute", "Mute / Unmute Clips", "Edit", { "shift + M" } },
    { Command::nudgeLeft, "nudgeLeft", "Nudge Selection Left", "Edit", { "ctrl + cursor left" } },
    { Command::nudgeRight, "nudgeRight", "Nudge Selection Right", "Edit", { "ctrl + cursor right" } },
    { Command::toolSelect, "toolSelect", "Select Tool", "Tools", { "1" } },
    { Command::toolRange, "toolRange", "Range Tool", "Tools", { "2" } },
    { Command::toolSplit, "toolSplit", "Split Tool", "Tools", { "3" } },
    { Command::toolGlue, "toolGlue", "Glue Tool", "Tools", { "4" } },
    { Command::toolErase, "toolErase", "Erase Tool", "Tools", { "5" } },
    { Command::toolZoom, "toolZoom", "Zoom Tool", "Tools", { "6" } },
    { Command::toolMute, "toolMute", "Mute Tool", "Tools", { "7" } },
    { Command::toolDraw, "toolDraw", "Draw Tool", "Tools", { "8" } },
    { Command::zoomIn, "zoomIn", "Zoom In", "Zoom", { "h" } },
    { Command::zoomOut, "zoomOut", "Zoom Out", "Zoom", { "g" } },
    { Command::zoomProject, "zoomProject", "Show Entire Project", "Zoom", { "shift + F" } },
    { Command::zoomSelection, "zoomSelection", "Zoom to Selection", "Zoom", { "alt + S" } },
    { Command::inspector, "inspector", "Inspector On/Off", "View", { "F2" } },
    { Command::mixer, "mixer", "MixConsole", "View", { "F3" } },
    { Command::keyboard, "keyboard", "On-Screen Keyboard", "View", { "F4" } },
    { Command::keyEditor, "keyEditor", "Key Editor", "View", { "F5" } },
    { Command::mediaBrowser, "mediaBrowser", "Media Browser", "View", { "F6" } },
    { Command::sampleEditor, "sampleEditor", "Sample Editor", "View", { "F7" } },
    { Command::drumEditor, "drumEditor", "Drum Editor", "View", { "F8" } },
    { Command::listEditor, "listEditor", "List Editor", "View", { "F9" } },
    { Command::instrumentBrowser, "instrumentBrowser", "Instrument Browser", "View", { "F10" } },
    { Command::overview, "overview", "Overview Bar On/Off", "View", {} },
    { Command::shortcutEditor, "shortcutEditor", "Keyboard Commands", "View", {} },
};
} // namespace

// Hands out the table itself, not a copy. It lasts as long as the program and is const, so
// references to its rows stay valid once start-up is over. Code that runs while other static
// objects are still being built must not call this, as the table may not exist yet.
const std::vector<CommandInfo>& allCommands() { return commandTable; }

// Compares the command field of each row instead of using the command's number as an index, so a
// lookup stays right even if rows are moved. If a command had two rows, the first would win.
const CommandInfo& infoFor (Command command)
{
    for (const auto& row : commandTable)
        if (row.command == command)
            return row;
    // The assertion stops only debug builds; a release build carries on to the line below.
    jassertfalse; // every command has a row
    // A reference has to be returned, so the first row stands in. A new command added without a
    // row would be named "Play / Stop", and its changed keys would be stored under the id "play".
    // Add the enumerator and its row together.
    return commandTable.front();
}

// Translates at each call, because the table is built before any language can be loaded. The
// English name is also the key TRANS looks up, so rewording it in the table loses the translation
// until the catalogue is changed to match; without an entry, the English text is shown.
juce::String commandName (Command command) { return TRANS (infoFor (command).name); }

// The result depends on the language in use, so compare the row's own category when grouping
// commands. Rows of one category stand together in the table.
juce::String commandCategory (Command command) { return TRANS (infoFor (command).category); }
} // namespace nq::ui
