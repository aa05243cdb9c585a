#include "nq/te/model/AutomationRecordManager.h"

#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/model/Edit.h"
#include "nq/te/playback/TransportControl.h"

// Where the recorder's passes are: read from the edit's transport, which lives here.
namespace nq::te
{
double AutomationRecordManager::now() const { return edit.getTransport().getPosition(); }

juce::uint32 AutomationRecordManager::loopWrapsNow() const
{
    auto* context = edit.getTransport().getCurrentPlaybackContext();
    return context != nullptr ? context->getNumLoopWraps() : 0;
}

TimeRange AutomationRecordManager::loopRangeNow() const { return edit.getTransport().getLoopRange(); }
} // namespace nq::te
