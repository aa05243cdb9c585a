#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

namespace nq::te
{
class MidiClip;
}

namespace nq::services
{
class ProjectService;
}

/** The MIDI clip an edit names by its id, as every MIDI editing service finds it. Message thread. */
namespace nq::services
{
/** The open edit's MIDI clip of that id; null without an edit, for an unknown id or another kind of clip. */
te::MidiClip* findMidiClip (ProjectService& project, const juce::String& clipId);
/** Refuses the edit while the clip's track is baked or feeds a baked track. */
core::Result<void> checkMidiClipUnlocked (const te::MidiClip& clip);
/** Clip lookup and bake check, the first steps of every edit: "MIDI clip not found." or the bake's refusal. */
core::Result<te::MidiClip*> editableMidiClip (ProjectService& project, const juce::String& clipId);
} // namespace nq::services
