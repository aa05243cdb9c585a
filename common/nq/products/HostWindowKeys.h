#pragma once

namespace nq::products
{
/** Modifier keys held around a key sent to the host. */
enum HeldModifiers : unsigned
{
    heldShift = 1,
    heldControl = 2,
    heldAlt = 4
};

/** Sends a key press and its release, with the held modifiers pressed before and released
    after as a keyboard delivers them, to the nearest X window above `window` that a client
    listens to keys on: the host's window around a plug-in's. Opens a connection of its own for
    the call. False without a display, without such a window, or when the keyboard has no key
    for the symbol. Any thread that may talk to the X server. */
bool sendKeyToHostWindow (unsigned long window, unsigned long keySymbol, unsigned held);
} // namespace nq::products
