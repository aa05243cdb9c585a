#include "nq/te/render/RenderStatus.h"

#include "nq/te/model/Edit.h"

#include "nq/te/core/MessageThreadCall.h"
#include "nq/te/playback/TransportControl.h"

namespace nq::te
{
ScopedRenderStatus::ScopedRenderStatus (Edit& e, bool reallocateOnDestruction)
    : edit (e), reallocate (reallocateOnDestruction)
{
    // a render whose thread is being stopped before this ran leaves the context alone
    if (edit.renderCount.fetch_add (1) == 0)
        callOnMessageThread (
            [this]
            {
                auto& transport = edit.getTransport();
                edit.contextBeforeRender = transport.isPlayContextActive();
                transport.freePlaybackContext();
            },
            IfAbandoned::skip, stopWhenThisThreadExits());
}

ScopedRenderStatus::~ScopedRenderStatus()
{
    // the context comes back even when this thread stops waiting: the edit outlives the post
    if (edit.renderCount.fetch_sub (1) == 1 && reallocate)
        callOnMessageThread (
            [e = &edit]
            {
                if (e->contextBeforeRender && e->renderCount.load() == 0)
                    e->getTransport().ensureContextAllocated (true);
            },
            IfAbandoned::runLater, stopWhenThisThreadExits());
}
} // namespace nq::te
