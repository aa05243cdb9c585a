#pragma once

#include "nq/services/ServiceListeners.h"
#include "nq/services/project/EditTreeWatch.h"
#include "nq/services/project/ProjectService.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace nq::services
{
/** The base of every service that watches the open project's edit tree and tells its own
    listeners. It registers with the project, keeps the tree listener on the open edit (and
    moves it when another project opens or the open one closes), and holds the listeners, told in
    the order they were added. A service overrides the tree callbacks it cares about and calls
    `triggerAsyncUpdate` from them, so any number of changes in one turn of the message loop make
    one notice, sent on the message thread. Message thread only. */
template <typename ListenerType>
class EditTreeService
    : private ProjectService::Listener
    , private juce::ValueTree::Listener
    , protected juce::AsyncUpdater
{
public:
    using Listener = ListenerType;
    using Notice = typename ServiceListeners<ListenerType>::Notice;

    void addListener (Listener& listener) { listeners.add (listener); }
    void removeListener (Listener& listener) { listeners.remove (listener); }

protected:
    /** Registers with the project and starts following the edit already open; `notice` is the
        listener method each notice calls. */
    EditTreeService (ProjectService& projectToFollow, Notice notice) : project (projectToFollow), listeners (notice)
    {
        project.addListener (this);
        editTree.follow (project.getEdit());
    }

    ~EditTreeService() override
    {
        cancelPendingUpdate();
        editTree.detach();
        project.removeListener (this);
    }

    /** Another project opened or the open one closed: moves to its edit, drops a notice still
        pending and tells the listeners at once. A service that keeps something of the old edit
        overrides it, lets that go and then calls this one. */
    void projectChanged() override
    {
        editTree.follow (project.getEdit());
        cancelPendingUpdate();
        listeners.notify();
    }

    ProjectService& project;

private:
    void handleAsyncUpdate() final { listeners.notify(); }

    EditTreeWatch editTree { *this };
    ServiceListeners<ListenerType> listeners;

    JUCE_DECLARE_NON_COPYABLE (EditTreeService)
};
} // namespace nq::services
