#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
class Edit;

/** Marks the edit as rendering while it lives. Live playback lets go of the edit's
    plug-ins meanwhile (its context is freed), so that the render alone runs them; when
    the last mark ends, a context that was there is made again (when asked). May live
    on any thread; the context work happens on the message thread. */
class ScopedRenderStatus
{
public:
    ScopedRenderStatus (Edit&, bool reallocateOnDestruction);
    ~ScopedRenderStatus();

private:
    Edit& edit;
    const bool reallocate;
    JUCE_DECLARE_NON_COPYABLE (ScopedRenderStatus)
};
} // namespace nq::te
