#pragma once

#include "nq/services/tracks/TrackService.h"
#include "nq/ui/window/MenuSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace nq::test
{
/** A window of its own on the desktop holding one component at its top left; the mouse acts
    through the window's peer, so hit tests, listeners and click counts behave as for a user. */
class PeerWindow
{
public:
    explicit PeerWindow (juce::Component& content) : shown (&content)
    {
        holder.setBounds (100, 100, content.getWidth(), content.getHeight());
        holder.addAndMakeVisible (content);
        content.setTopLeftPosition (0, 0);
        holder.addToDesktop (0);
        holder.setVisible (true);
    }

    /** The content may have gone first (rebuilt away by what the test did). */
    ~PeerWindow()
    {
        holder.removeFromDesktop();

        if (shown != nullptr)
            holder.removeChildComponent (shown.getComponent());
    }

    PeerWindow (const PeerWindow&) = delete;
    PeerWindow& operator= (const PeerWindow&) = delete;

    /** Positions are the content's own. A press long after the last one counts as a first click. */
    void press (juce::Point<int> at, bool rightButton = false)
    {
        time += 1000;
        button = rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        send (at, juce::ModifierKeys (button));
    }

    void dragTo (juce::Point<int> at)
    {
        time += 20;
        send (at, juce::ModifierKeys (button));
    }

    void releaseAt (juce::Point<int> at)
    {
        time += 20;
        send (at, {});
    }

    void click (juce::Point<int> at, bool rightButton = false)
    {
        press (at, rightButton);
        releaseAt (at);
    }

    /** Two clicks 60 ms apart. */
    void doubleClick (juce::Point<int> at)
    {
        click (at);
        time += 20;
        button = juce::ModifierKeys::leftButtonModifier;
        send (at, juce::ModifierKeys (button));
        releaseAt (at);
    }

    /** Where a content position lies on the screen. */
    juce::Point<int> toScreen (juce::Point<int> at) const { return holder.localPointToGlobal (at); }

private:
    void send (juce::Point<int> at, juce::ModifierKeys mods)
    {
        auto* peer = holder.getPeer();
        jassert (peer != nullptr);
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time);
    }

    juce::Component::SafePointer<juce::Component> shown;
    juce::Component holder;
    /** Shared by every window: the framework compares the times of presses across gestures. */
    static inline juce::int64 time = juce::Time::currentTimeMillis();
    int button = juce::ModifierKeys::leftButtonModifier;
};

/** One item of a menu as a test sees it. */
struct MenuEntry
{
    juce::String text;
    int id = 0;
    bool enabled = true, ticked = false, separator = false, hasImage = false;
    std::vector<MenuEntry> subMenu;
};

inline std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuEntry entry {
            item.text, item.itemID, item.isEnabled, item.isTicked, item.isSeparator, item.image != nullptr, {}
        };

        if (item.subMenu != nullptr)
            entry.subMenu = entriesOf (*item.subMenu);

        entries.push_back (std::move (entry));
    }

    return entries;
}

inline juce::StringArray textsOf (const std::vector<MenuEntry>& entries)
{
    juce::StringArray texts;

    for (const auto& e : entries)
        texts.add (e.separator ? juce::String ("---") : e.text);

    return texts;
}

inline const MenuEntry* findEntry (const std::vector<MenuEntry>& entries, const juce::String& text)
{
    for (const auto& e : entries)
        if (e.text == text)
            return &e;

    return nullptr;
}

/** Takes every menu the views show while it lives; answers each with the next queued reply (or
    dismisses it when none is queued), or keeps the reply for later while holding. */
class MenuRecorder
{
public:
    MenuRecorder()
        : handler (
              [this] (juce::PopupMenu menu, const juce::PopupMenu::Options& options, nq::ui::MenuReply reply)
              {
                  menus.push_back (entriesOf (menu));
                  targets.push_back (options.getTargetComponent());
                  if (holding)
                  {
                      held.push_back (std::move (reply));
                      return;
                  }
                  const int answer = replies.empty() ? 0 : replies.front();
                  if (!replies.empty())
                      replies.erase (replies.begin());
                  reply (answer);
              })
    {
    }

    void answerNext (int id) { replies.push_back (id); }
    /** Menus shown from now on stay open until answerHeld. */
    void hold() { holding = true; }
    void answerHeld (int id)
    {
        auto reply = std::move (held.front());
        held.erase (held.begin());
        reply (id);
    }

    std::vector<std::vector<MenuEntry>> menus;
    std::vector<juce::Component*> targets;

private:
    std::vector<int> replies;
    bool holding = false;
    std::vector<nq::ui::MenuReply> held;
    nq::ui::ScopedMenuHandler handler;
};

/** Rebuilds rows away inside a removal, as the arrangement does. */
struct HeaderRowRebuilder : services::TrackService::Listener
{
    std::function<void()> rebuild;
    void tracksChanged() override { rebuild(); }
};

/** The first direct child of the component of that type for which the test holds. */
template <typename Type, typename Test>
Type* findChild (juce::Component& parent, Test&& test)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && test (*typed))
            return typed;

    return nullptr;
}

template <typename Type>
Type* findChild (juce::Component& parent)
{
    return findChild<Type> (parent, [] (Type&) { return true; });
}

inline juce::TextButton* findTextButton (juce::Component& parent, const juce::String& text)
{
    return findChild<juce::TextButton> (parent, [&] (juce::TextButton& b) { return b.getButtonText() == text; });
}
} // namespace nq::test
