#pragma once

#include "nq/engine/EngineContext.h"
#include "nq/test/FakeAudioDevice.h"

namespace nq::test
{
/** Makes the engine's audio device a stereo output device ("left", "right") of that one rate
    that keeps all its left channel played; null when the framework would not open it. Stays
    until the engine goes. */
FakeAudioDevice* useRecordingAudioDevice (engine::EngineContext&, double rate);
} // namespace nq::test
