/*
 * Detaches first, then registers on the kept `state`, because JUCE ties a listener to the
 * ValueTree object it was added to.
 */
#include "nq/services/project/EditTreeWatch.h"

#include "nq/te/model/Edit.h"

namespace nq::services
{
void EditTreeWatch::follow (te::Edit* edit)
{
    detach();
    if (edit != nullptr)
    {
        state = edit->state;
        state.addListener (&listener);
    }
}
} // namespace nq::services
