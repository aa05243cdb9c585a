#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

namespace nq::te
{
class Edit;
class EditPlaybackContext;

/** Turning what the inputs heard last into clips. Message thread. */
/** For every wave input of the edit that feeds tracks (armed for one of them, when asked),
    writes its retrospective buffer into a new file and puts a clip of it on each target
    (each armed target, when asked). Heard while the transport played, the audio lands where
    it played; heard while stopped, it ends at the play cursor. A MIDI input's last seconds
    become a MIDI clip on each target the same way. Opens no undo transaction of its own.
    Fails only when a file cannot be written. */
core::Result<void> apply (Edit&, EditPlaybackContext*, bool armedOnly);
/** The same, `now` being the moment (high-resolution counter seconds) the play cursor is at. */
core::Result<void> apply (Edit&, EditPlaybackContext*, bool armedOnly, double now);
} // namespace nq::te
