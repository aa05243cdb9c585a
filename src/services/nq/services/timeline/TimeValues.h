#pragma once

namespace nq::services
{
/** A time or beat position clamped to the start of the timeline (NaN lands there too). */
inline double notNegative (double position) { return position > 0.0 ? position : 0.0; }
} // namespace nq::services
