#pragma once

#include "nq/services/ServiceListeners.h"
#include "nq/services/project/EditTreeWatch.h"
#include "nq/services/project/ProjectService.h"

#include <juce_events/juce_events.h>

namespace nq::services
{
/** The part every service that watches the open project's edit tree shares: it registers the
    service with the project, keeps the service's tree listener on the open edit, and holds the
    service's own listeners. The service stays a `ProjectService::Listener`, a tree listener and a
    `juce::AsyncUpdater`: its `projectChanged` calls `follow`, its changes call
    `triggerAsyncUpdate` as before, and its `handleAsyncUpdate` calls `notify`, so any number of
    changes in one turn of the message loop make one notice.

    A service holds it as its last member (after the project it names), so it stops listening
    before anything else of the service goes. Message thread only. */
template <typename ListenerType>
class EditTreeNotifier
{
public:
    using Notice = typename ServiceListeners<ListenerType>::Notice;

    /** Registers the service and starts following the edit already open. */
    EditTreeNotifier (ProjectService& projectToFollow, ProjectService::Listener& service,
                      juce::ValueTree::Listener& treeListener, juce::AsyncUpdater& updates, Notice notice)
        : project (projectToFollow), projectListener (service), updater (updates), editTree (treeListener),
          listeners (notice)
    {
        project.addListener (&projectListener);
        editTree.follow (project.getEdit());
    }

    ~EditTreeNotifier()
    {
        updater.cancelPendingUpdate();
        editTree.detach();
        project.removeListener (&projectListener);
    }

    void add (ListenerType& listener) { listeners.add (listener); }
    void remove (ListenerType& listener) { listeners.remove (listener); }

    /** Another project opened or the open one closed: moves to its edit, drops a notice still
        pending and tells the listeners at once. */
    void follow()
    {
        editTree.follow (project.getEdit());
        updater.cancelPendingUpdate();
        listeners.notify();
    }

    /** Tells the listeners; the service's asynchronous update calls it. */
    void notify() const { listeners.notify(); }

private:
    ProjectService& project;
    ProjectService::Listener& projectListener;
    juce::AsyncUpdater& updater;
    EditTreeWatch editTree;
    ServiceListeners<ListenerType> listeners;

    JUCE_DECLARE_NON_COPYABLE (EditTreeNotifier)
};
} // namespace nq::services
