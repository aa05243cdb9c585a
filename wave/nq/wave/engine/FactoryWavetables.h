#pragma once

#include "nq/wave/engine/Wavetable.h"

#include <span>

namespace nq::wave::engine
{
/** The twelve built-in tables, built on first use (thread-safe) and shared by every instance. */
std::span<const Wavetable> factoryWavetables();
} // namespace nq::wave::engine
