/*
 * Forwards key presses left unused in an editor's window to the X window around it. One object per
 * editor listens to it for changes of parent and moves its key listener to whichever component is
 * then at the top. A key heard there goes through handOn(), which turns it into an X symbol and
 * modifier flags for sendKeyToHostWindow().
 */
#include "nq/products/HostKeyHandOff.h"

#include "nq/products/HostWindowKeys.h"

namespace nq::products
{
namespace
{
/** The X key symbol of a key as JUCE reports it on Linux (0 for none): the keys JUCE marks as
    extended and the control characters come from the function-key page, the rest are Latin-1. */
unsigned long keySymbolOf (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Clearing the low byte of one extended key leaves the marker that such keys carry. Home then
    // becomes 0xff50, and Return, a control character with code 0x0d, becomes 0xff0d.
    const auto extended = juce::KeyPress::homeKey & ~0xff;
    if ((code & extended) == extended)
        return 0xff00ul | (unsigned long)(code & 0xff);
    if (code > 0 && code < 0x20)
        return 0xff00ul | (unsigned long)code;
    // Letters go out in lower case, as Shift travels separately in the modifier flags.
    if (code >= 0x20 && code <= 0xff)
        return (unsigned long)juce::CharacterFunctions::toLowerCase ((juce::juce_wchar)code);
    return 0;
}
} // namespace

void HostKeyHandOff::attachTo (juce::Component& editor)
{
    new HostKeyHandOff (editor); // deletes itself with the editor
}

bool HostKeyHandOff::handOn (juce::Component& from, const juce::KeyPress& key)
{
    auto* peer = from.getPeer();
    const auto symbol = keySymbolOf (key);
    if (peer == nullptr || symbol == 0)
        return false;
    const auto mods = key.getModifiers();
    unsigned held = 0;
    if (mods.isShiftDown())
        held |= heldShift;
    if (mods.isCtrlDown())
        held |= heldControl;
    if (mods.isAltDown())
        held |= heldAlt;
    return sendKeyToHostWindow ((unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle(), symbol, held);
}

HostKeyHandOff::HostKeyHandOff (juce::Component& editorToFollow) : editor (editorToFollow)
{
    editor.addComponentListener (this);
    listenAtTop();
}

HostKeyHandOff::~HostKeyHandOff()
{
    stopListening();
    editor.removeComponentListener (this);
}

void HostKeyHandOff::listenAtTop()
{
    // Leaves the old top first, so the listener is never registered on two components after a
    // move.
    stopListening();
    auto* topLevel = editor.getTopLevelComponent();
    if (topLevel == &editor)
        return;
    top = topLevel;
    top->addKeyListener (this);
}

void HostKeyHandOff::stopListening()
{
    // The safe pointer turns null if the top component was deleted first, and then there is
    // nothing to unregister from.
    if (top != nullptr)
        top->removeKeyListener (this);
    top = nullptr;
}

void HostKeyHandOff::componentParentHierarchyChanged (juce::Component&) { listenAtTop(); }

// The destructor unregisters from the editor, which still exists at this point; no member may be
// touched after the delete.
void HostKeyHandOff::componentBeingDeleted (juce::Component&) { delete this; }

bool HostKeyHandOff::keyPressed (const juce::KeyPress& key, juce::Component*) { return handOn (editor, key); }
} // namespace nq::products
