/*
 * Lays out the pick id ranges, first in its own table and, after `use`, in the view's, which must
 * then outlive this object's reads.
 */
#include "nq/wave/ui3d/WavePicks.h"

#include "nq/wave/engine/EngineSettings.h"

#include <tuple>

namespace nq::wave::ui3d
{
WavePicks::WavePicks() { addTo (own); }

void WavePicks::addTo (plugins::ui3d::PickRanges& r)
{
    // Controls own 0 to 999 and keys 1000 to 1127. The chain stops at the first range refused, so
    // later ones would be missing too.
    [[maybe_unused]] const bool added =
        r.add ("control", 0, keyIdBase) && r.add ("key", keyIdBase, 128) &&
        r.add ("jack", jackIdBase, static_cast<int> (engine::ModSource::numModSources)) &&
        r.add ("matrix button", matrixButtonId, 1) &&
        r.add ("cable", cableIdBase,
               static_cast<int> (std::tuple_size_v<decltype (engine::EngineSettings::modulations)>));
    jassert (added);
}

void WavePicks::use (plugins::ui3d::PickRanges& viewRanges)
{
    addTo (viewRanges);
    ranges = &viewRanges;
}
} // namespace nq::wave::ui3d
