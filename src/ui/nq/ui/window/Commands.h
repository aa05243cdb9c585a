#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace nq::services
{
class ShortcutService;
}

namespace nq::ui
{
/** The window's keyboard commands. The numbers are kept: key lists are ordered by them and
    where two commands hold one key the lower number wins. */
enum class Command : std::int32_t
{
    play,
    record,
    retrospectiveRecord,
    toggleLoop,
    rewindBar,
    forwardBar,
    returnToStart,
    jumpLeftLocator,
    jumpRightLocator,
    setLeftLocator,
    setRightLocator,
    togglePunch,
    addMarker,
    previousMarker,
    nextMarker,
    toggleMetronome,
    save,
    saveAs,
    projectSettings,
    exportProject,
    undo,
    redo,
    history,
    cut,
    copy,
    paste,
    duplicate,
    glue,
    selectAll,
    deleteSelection,
    deleteAndClose,
    toggleClipMute,
    nudgeLeft,
    nudgeRight,
    toolSelect,
    toolRange,
    toolSplit,
    toolGlue,
    toolErase,
    toolZoom,
    toolMute,
    toolDraw,
    zoomIn,
    zoomOut,
    zoomProject,
    zoomSelection,
    inspector,
    mixer,
    keyboard,
    keyEditor,
    mediaBrowser,
    sampleEditor,
    drumEditor,
    listEditor,
    instrumentBrowser,
    overview,
    shortcutEditor
};

inline constexpr int numCommands = 57;

/** The fixed description of one command. */
struct CommandInfo
{
    Command command;
    const char* id; // the key of the stored key overrides: never changes between releases
    const char* name; // English, translated where shown
    const char* category; // English, translated where shown
    std::vector<const char*> defaultKeyDescriptions; // framework key descriptions, first one shown
};

/** The 57 rows in command order. */
const std::vector<CommandInfo>& allCommands();
const CommandInfo& infoFor (Command);
juce::String commandName (Command);
juce::String commandCategory (Command);

/** The display text of a key, such as "Ctrl+Shift+Num 1"; modifiers always in the order Ctrl,
    Alt, Shift. */
juce::String describeKey (const juce::KeyPress&);

/** The keys of every command: the defaults with the user's changes applied, the changes kept
    as differences from the defaults in the shortcut service. Message thread only. */
class KeyBindings
{
public:
    /** Called after every change by setKeys, resetToDefault and resetAll. */
    std::function<void()> onChange;

    /** Reads the stored changes once; does not call onChange. */
    explicit KeyBindings (services::ShortcutService&);

    juce::Array<juce::KeyPress> keysFor (Command) const;
    /** The command this key triggers: an exact match first, then a typed punctuation
        character against the bindings without modifiers. */
    std::optional<Command> find (const juce::KeyPress&) const;
    /** The first key's display text, empty without a key. */
    juce::String shortcutText (Command) const;
    /** The text, a tab and the shortcut text when the command has a key. */
    juce::String menuText (const juce::String& text, Command) const;
    bool isDefault (Command) const;

    /** Gives the command these keys and takes each of them from every other command; answers
        the commands that lost a key, in ascending order. */
    std::vector<Command> setKeys (Command, const juce::Array<juce::KeyPress>& newKeys);
    /** Rebuilds every list from the defaults and the stored changes; does not call onChange. */
    void reload();
    /** Back to the defaults; other commands holding a default key keep it. */
    void resetToDefault (Command);
    void resetAll();

private:
    void store (Command);
    void changed();

    services::ShortcutService& service;
    std::map<Command, juce::Array<juce::KeyPress>> keys;

    JUCE_DECLARE_NON_COPYABLE (KeyBindings)
};
} // namespace nq::ui
