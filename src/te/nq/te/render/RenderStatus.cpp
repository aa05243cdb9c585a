#include "nq/te/model/Edit.h"

#include "nq/te/core/MessageThreadCall.h"
#include "nq/te/playback/TransportControl.h"

namespace nq::te
{
Edit::ScopedRenderStatus::ScopedRenderStatus (Edit& e, bool reallocateOnDestruction)
    : edit (e), reallocate (reallocateOnDestruction)
{
    if (edit.renderCount.fetch_add (1) == 0)
        callOnMessageThread ([this]
                             {
                                 auto& transport = edit.getTransport();
                                 edit.contextBeforeRender = transport.isPlayContextActive();
                                 transport.freePlaybackContext(); });
}

Edit::ScopedRenderStatus::~ScopedRenderStatus()
{
    if (edit.renderCount.fetch_sub (1) == 1 && reallocate)
        callOnMessageThread ([this]
                             {
                                 if (edit.contextBeforeRender && edit.renderCount.load() == 0)
                                     edit.getTransport().ensureContextAllocated (true); });
}
} // namespace nq::te
