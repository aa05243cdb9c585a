#pragma once

#include "nq/plugins/player/MidiLibrary.h"
#include "nq/plugins/player/MidiPlayer.h"

namespace nq::plugins::player
{
/** The song library and the player an instrument owns and its player panel drives. */
struct MidiPlayback
{
    MidiLibrary library;
    MidiPlayer player;
};
} // namespace nq::plugins::player
