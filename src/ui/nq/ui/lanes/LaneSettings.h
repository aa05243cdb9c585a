#pragma once

#include "nq/services/timeline/TimelineTypes.h"
#include "nq/ui/arrange/TimeMapping.h"
#include "nq/ui/arrange/Tool.h"

namespace nq::ui
{
/** Everything a lane needs to draw and to read the mouse, handed by the arrangement to all
    its rows. The defaults are what a row holds until the arrangement first hands it these. */
struct LaneSettings
{
    TimeMapping mapping;
    Tool tool = Tool::select;
    /** The snap grid: beats by default (its note value 1/16 plain, used only by the note-value kind). */
    services::GridResolution grid { services::GridResolution::Type::beat, services::NoteValue { 16, 0 } };
    /** Mouse times snap through the timeline service with `grid` while this is on. */
    bool snapEnabled = true;
};
} // namespace nq::ui
