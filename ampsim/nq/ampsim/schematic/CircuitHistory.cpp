/*
 * Undo and redo each push the caller's current state onto the opposite list before taking the
 * newest entry of their own, so snapshots move between the two lists.
 */
#include "nq/ampsim/schematic/CircuitHistory.h"

namespace nq::ampsim
{
void CircuitHistory::remember (CircuitSnapshot before)
{
    // Comparing with the newest entry lets two calls before one change leave a single step.
    if (undoList.empty() || !(undoList.back() == before))
        undoList.push_back (std::move (before));
    redoList.clear();
}

void CircuitHistory::dropIfUnchanged (const CircuitSnapshot& now)
{
    if (!undoList.empty() && undoList.back() == now)
        undoList.pop_back();
}

std::optional<CircuitSnapshot> CircuitHistory::undo (CircuitSnapshot now)
{
    if (undoList.empty())
        return std::nullopt;
    redoList.push_back (std::move (now));
    auto s = std::move (undoList.back());
    undoList.pop_back();
    return s;
}

std::optional<CircuitSnapshot> CircuitHistory::redo (CircuitSnapshot now)
{
    if (redoList.empty())
        return std::nullopt;
    undoList.push_back (std::move (now));
    auto s = std::move (redoList.back());
    redoList.pop_back();
    return s;
}
} // namespace nq::ampsim
