#pragma once

#include "nq/services/timeline/SignatureService.h"

#include "nq/te/model/Scale.h"

namespace nq::services
{
/** The engine's scale type for a scale kind (major for unknown kinds), and back. */
te::Scale::ScaleType engineScaleType (ScaleKind);
ScaleKind scaleKindOf (te::Scale::ScaleType);
/** ((n mod 12) + 12) mod 12. */
int pitchClassOf (int n);
} // namespace nq::services
