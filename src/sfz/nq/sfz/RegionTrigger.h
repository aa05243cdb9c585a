#pragma once

#include "nq/sfz/Region.h"

#include <array>

namespace nq::sfz
{
/** What a note-on offers the regions to choose from. */
struct NoteContext
{
    int note = 60;
    int velocity = 100;
    float random = 0.0f; // one number per note-on, 0..1
    int lastKeyswitch = -1;
    int otherKeysDown = 0;
    const std::array<float, numControllers>* controllers = nullptr;
};

/** Key and velocity range. */
bool coversNote (const Region& region, int note, int velocity) noexcept;

/** Controller ranges, keyswitch and the first/legato trigger rules; not the
    random range and not the round robin. */
bool meetsConditions (const Region& region, const NoteContext& context) noexcept;

/** lorand <= random < hirand; hirand 1 also takes 1 itself. */
bool coversRandom (const Region& region, float random) noexcept;

/** True when a controller moving from oldValue to newValue enters one of the region's on_cc ranges. */
bool entersTriggerRange (const Region& region, int cc, float oldValue, float newValue) noexcept;
} // namespace nq::sfz
