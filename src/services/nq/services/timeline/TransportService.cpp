/*
 * Drives the transport of the open edit and reports its changes, together with those of the punch,
 * roll and count-in settings, through one listener call. A project change moves the cached
 * transport pointer and the change subscription to the new edit, so the playback commands work on
 * that pointer while the settings ask the project for its edit. Recording with punch sets a stop
 * position that a timer compares with the playhead until the post-roll is over. Pre-roll and
 * post-roll live in a child node of the edit's state and are undoable.
 */
#include "nq/services/timeline/TransportService.h"

#include "nq/services/ServiceError.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/devices/InputDeviceInstance.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/devices/EditInputDevices.h"

#include <algorithm>

namespace nq::services
{
namespace
{
// These names are part of the saved edit: renaming one would make existing projects read their
// roll times as 0.
const juce::Identifier transportNode { "NQTRANSPORT" };
const juce::Identifier preRollProperty { "preRoll" };
const juce::Identifier postRollProperty { "postRoll" };
constexpr int postRollCheckHz = 30;
} // namespace

TransportService::TransportService (ProjectService& projectToUse) : project (projectToUse)
{
    project.addListener (this);
    // Called by hand because a project may already be open, in which case no change message would
    // come to set the transport.
    projectChanged();
}

TransportService::~TransportService()
{
    // Callbacks are cut off before the members go: first the timer, then the transport, then the
    // project.
    stopTimer();
    detach();
    project.removeListener (this);
}

void TransportService::detach()
{
    // The transport belongs to the edit and is just borrowed here. The subscription has to end
    // while the pointer is still known, and clearing it makes a second call harmless.
    if (transport != nullptr)
        transport->removeChangeListener (this);
    transport = nullptr;
}

void TransportService::projectChanged()
{
    // The stop position belongs to the previous edit; if the watch stayed on, it could stop
    // playback in the new one.
    watchingPostRoll = false;
    stopTimer();
    detach();
    if (auto* edit = project.getEdit())
    {
        transport = &edit->getTransport();
        transport->addChangeListener (this);
    }
    notifyListeners();
}

void TransportService::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (transport != nullptr && source == transport)
        notifyListeners();
}

void TransportService::addListener (Listener& l) { listeners.add (l); }

void TransportService::removeListener (Listener& l) { listeners.remove (l); }

void TransportService::notifyListeners() { listeners.notify(); }

//==============================================================================
void TransportService::play()
{
    if (transport != nullptr)
        transport->play (false);
}

void TransportService::stop()
{
    if (transport != nullptr)
        transport->stop (false, false, true);
}

void TransportService::togglePlay()
{
    if (isPlaying())
        stop();
    else
        play();
}

void TransportService::record()
{
    // A new recording cancels the watch of an earlier one, whose stop position may no longer fit.
    watchingPostRoll = false;
    if (transport == nullptr)
        return;

    const bool punch = isPunchEnabled();
    const auto punchRange = transport->getLoopRange();
    // The loop range doubles as the punch range. For a range of 10 to 14 s with 2 s pre-roll and 1
    // s post-roll, the playhead goes to 8 and the stop position is 15. If the pre-roll reaches
    // back past the start, the playhead goes to 0. While the transport is already playing, neither
    // the playhead nor the post-roll watch is set.
    if (punch && !transport->isPlaying())
    {
        transport->setPosition (std::max (0.0, punchRange.getStart() - getPreRollSeconds()));
        if (const double postRoll = getPostRollSeconds(); postRoll > 0.0)
        {
            postRollStopSeconds = punchRange.getEnd() + postRoll;
            watchingPostRoll = true;
            startTimerHz (postRollCheckHz);
        }
    }
    // With punch on, this is the start of the punch range, not the playhead, which may still be in
    // the pre-roll. It is read before recording starts, while the position is not yet moving.
    recordStartSeconds = punch ? punchRange.getStart() : transport->getPosition();
    transport->record (false, false);
}

void TransportService::timerCallback()
{
    // If playback ended some other way, for instance by the user, the watch ends too; otherwise it
    // would cut short the next playback that passes the stop position.
    if (transport == nullptr || !watchingPostRoll || !transport->isPlaying())
    {
        watchingPostRoll = false;
        stopTimer();
        return;
    }
    // Compared with >= because the playhead is sampled about 30 times a second and will rarely be
    // exactly on the stop position. The stop can therefore come some 33 ms late, or later if the
    // message thread is busy.
    if (transport->getPosition() >= postRollStopSeconds)
    {
        watchingPostRoll = false;
        stopTimer();
        stop();
    }
}

bool TransportService::isPlaying() const { return transport != nullptr && transport->isPlaying(); }
bool TransportService::isRecording() const { return transport != nullptr && transport->isRecording(); }
double TransportService::getPositionSeconds() const { return transport != nullptr ? transport->getPosition() : 0.0; }

void TransportService::setPositionSeconds (double seconds)
{
    if (transport != nullptr && std::isfinite (seconds))
        transport->setPosition (seconds);
}

void TransportService::returnToStart() { setPositionSeconds (0.0); }

//==============================================================================
bool TransportService::isPunchEnabled() const
{
    auto* edit = project.getEdit();
    return edit != nullptr && edit->isPunchInOutEnabled();
}

void TransportService::setPunchEnabled (bool enabled)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return;
    // Looping and punch share one range, so looping has to go off before punch goes on. Switching
    // punch off does not bring looping back.
    if (enabled)
        edit->getTransport().setLooping (false);
    edit->setPunchInOutEnabled (enabled);
    notifyListeners();
}

double TransportService::getRollSetting (const juce::Identifier& property) const
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return 0.0;
    // If the node doesn't exist, getChildWithName() gives an invalid tree whose getProperty()
    // returns the default, so reading creates nothing. Negative or non-finite values from a saved
    // edit read as 0.
    const double value = edit->state.getChildWithName (transportNode).getProperty (property, 0.0);
    return value > 0.0 && std::isfinite (value) ? value : 0.0;
}

void TransportService::setRollSetting (const juce::Identifier& property, double seconds, const juce::String& undoName)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return;
    project.beginUndoStep (undoName);
    // The node is created through the same undo manager as the property, so undoing the first roll
    // setting also takes the node away again.
    auto node = edit->state.getOrCreateChildWithName (transportNode, edit->getUndoManagerPtr());
    node.setProperty (property, seconds > 0.0 && std::isfinite (seconds) ? seconds : 0.0, edit->getUndoManagerPtr());
    notifyListeners();
}

double TransportService::getPreRollSeconds() const { return getRollSetting (preRollProperty); }
void TransportService::setPreRollSeconds (double seconds)
{
    setRollSetting (preRollProperty, seconds, TRANS ("Pre-roll"));
}
double TransportService::getPostRollSeconds() const { return getRollSetting (postRollProperty); }
void TransportService::setPostRollSeconds (double seconds)
{
    setRollSetting (postRollProperty, seconds, TRANS ("Post-roll"));
}

TransportService::CountIn TransportService::getCountIn() const
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return CountIn::none;
    // An engine mode with no counterpart here reads as no count-in.
    switch (edit->getCountInMode())
    {
        case te::Edit::CountIn::oneBar: return CountIn::oneBar;
        case te::Edit::CountIn::twoBar: return CountIn::twoBars;
        default: return CountIn::none;
    }
}

void TransportService::setCountIn (CountIn countIn)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return;
    switch (countIn)
    {
        case CountIn::none: edit->setCountInMode (te::Edit::CountIn::none); break;
        case CountIn::oneBar: edit->setCountInMode (te::Edit::CountIn::oneBar); break;
        case CountIn::twoBars: edit->setCountInMode (te::Edit::CountIn::twoBar); break;
    }
    notifyListeners();
}

juce::String TransportService::getCountInName (CountIn countIn)
{
    switch (countIn)
    {
        case CountIn::none: return TRANS ("No count-in");
        case CountIn::oneBar: return TRANS ("1 bar");
        case CountIn::twoBars: return TRANS ("2 bars");
    }
    // Reached just when a number outside the enum was cast to CountIn.
    return {};
}

float TransportService::getDspLoad() const
{
    auto* edit = project.getEdit();
    return edit != nullptr ? (float)te::getEngine (*edit).getDeviceManager().getCpuUsage() : 0.0f;
}

core::Result<int> TransportService::captureRetrospective()
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    const auto inputs = edit->getEditInputDevices().getAllInputDevices();
    // With no input recording there is nothing to capture. Leaving here comes before the undo
    // step, so the history gets no entry for it.
    if (std::none_of (inputs.begin(), inputs.end(), [] (auto* i) { return i->isRecordingActive(); }))
        return 0;

    // The number of new clips is found by counting the clips on the audio tracks before and after:
    // 7 before and 9 after gives 2. Nothing else may add or remove clips between the two counts.
    const auto countClips = [edit]
    {
        int count = 0;
        for (auto* track : te::getAudioTracks (*edit))
            count += track->getClips().size();
        return count;
    };
    const int before = countClips();
    project.beginUndoStep (TRANS ("Retrospective recording"));
    if (auto applied = edit->getTransport().applyRetrospectiveRecord (true); applied.failed())
        return serviceError (core::ErrorCode::failed, "Retrospective recording: {error}",
                             { { "error", applied.getErrorMessage() } });
    return countClips() - before;
}
} // namespace nq::services
