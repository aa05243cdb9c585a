/*
 * Stateless tests of whether a region answers a note or a controller move; each reads its
 * arguments and changes nothing.
 */
#include "nq/sfz/RegionTrigger.h"

namespace nq::sfz
{
bool coversNote (const Region& r, int note, int velocity) noexcept
{
    return note >= r.lokey && note <= r.hikey && velocity >= r.lovel && velocity <= r.hivel;
}

bool meetsConditions (const Region& r, const NoteContext& context) noexcept
{
    for (const auto& c : r.ccConditions)
    {
        // A region with conditions needs context.controllers set and every cc within 0..130.
        const float value = (*context.controllers)[static_cast<std::size_t> (c.cc)];
        if (value < c.lo || value > c.hi)
            return false;
    }
    if (r.swLast >= 0 && context.lastKeyswitch != r.swLast)
        return false;
    if (r.trigger == Trigger::first && context.otherKeysDown > 0)
        return false;
    if (r.trigger == Trigger::legato && context.otherKeysDown == 0)
        return false;
    return true;
}

bool coversRandom (const Region& r, float random) noexcept
{
    // Of two regions that split at 0.5, only the one whose lorand is 0.5 takes 0.5 itself.
    return random >= r.lorand && (random < r.hirand || (r.hirand >= 1.0f && random <= 1.0f));
}

bool entersTriggerRange (const Region& r, int cc, float oldValue, float newValue) noexcept
{
    // With a range of 64..127, a move from 10 to 70 fires and one from 70 to 90 does not, since
    // the old value was already inside.
    for (const auto& t : r.ccTriggers)
        if (t.cc == cc && newValue >= t.lo && newValue <= t.hi && !(oldValue >= t.lo && oldValue <= t.hi))
            return true;
    return false;
}
} // namespace nq::sfz
