/*
 * Holds the process-wide list of power-stage models and creates each through its factory. The two
 * built-in models are there from first use, and later additions go to the end, so existing
 * positions keep their meaning for a parameter that stores an index.
 */
#include "nq/ampsim/power/PowerStageBackends.h"

#include "nq/ampsim/power/CoupledPowerBackend.h"
#include "nq/ampsim/power/LegacyPowerStage.h"

#include <algorithm>

namespace nq::ampsim
{
namespace
{
std::deque<PowerStageBackendInfo>& registry()
{
    // A function-local static: its construction is thread-safe on first use.
    static std::deque<PowerStageBackendInfo> list {
        { "legacy", 1, "Classic",
          [] { return std::unique_ptr<PowerStageBackend> (std::make_unique<LegacyPowerStage>()); } },
        { "coupled", 1, "Coupled (experimental)",
          [] { return std::unique_ptr<PowerStageBackend> (std::make_unique<CoupledPowerBackend>()); } },
    };
    return list;
}
} // namespace

const std::deque<PowerStageBackendInfo>& PowerStageBackends::all() { return registry(); }

const PowerStageBackendInfo* PowerStageBackends::find (const std::string& id)
{
    const auto& list = registry();
    // The match is case-sensitive, and the returned pointer refers to the entry in the list
    // itself, not a copy.
    const auto found = std::find_if (list.begin(), list.end(), [&] (const auto& info) { return info.id == id; });
    return found != list.end() ? &*found : nullptr;
}

void PowerStageBackends::add (PowerStageBackendInfo info)
{
    // A repeated id is dropped silently and the first entry stays.
    if (find (info.id) == nullptr)
        registry().push_back (std::move (info));
}
} // namespace nq::ampsim
