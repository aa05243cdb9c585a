/*
 * Hands out the edit's live tree, not a copy: a caller that alters it must copy it first.
 */
#include "nq/services/project/EditState.h"

#include "nq/te/model/Edit.h"
#include "nq/te/devices/ParameterControlMappings.h"

namespace nq::services
{
juce::ValueTree upToDateState (te::Edit& edit)
{
    edit.getParameterControlMappings().saveToEdit();
    edit.flushState();
    return edit.state;
}
} // namespace nq::services
