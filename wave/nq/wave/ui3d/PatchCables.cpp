/*
 * Holds the state of a cable drag from the grab to the release, which hands over the result.
 */
#include "nq/wave/ui3d/PatchCables.h"

namespace nq::wave::ui3d
{
void PatchCables::clear() noexcept
{
    jacks.clear();
    plugs.clear();
}

void PatchCables::grabJack (engine::ModSource source) noexcept
{
    cableDragging = false;
    grabbedSource = source;
    grabbedSlot = -1;
}

void PatchCables::grabCable (int slot, engine::ModSource source) noexcept
{
    cableDragging = false;
    grabbedSlot = slot;
    grabbedSource = source;
}

PatchCables::Release PatchCables::release() noexcept
{
    // Copied before the reset, which would otherwise wipe the result. The source and the cable end
    // keep their last values.
    const Release done { cableDragging, grabbedSlot, dropTarget };
    cableDragging = false;
    grabbedSlot = -1;
    dropTarget = -1;
    return done;
}
} // namespace nq::wave::ui3d
