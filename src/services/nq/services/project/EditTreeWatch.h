#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
class Edit;
}

namespace nq::services
{
/** Keeps one value-tree listener on the open project's edit tree and moves it
    when another project opens; a service holds one and calls `follow` from
    its project callback. Message thread only. */
class EditTreeWatch
{
public:
    explicit EditTreeWatch (juce::ValueTree::Listener& listenerToAttach) : listener (listenerToAttach) {}
    ~EditTreeWatch() { detach(); }

    /** Listens to the edit's tree, or to nothing when there is no edit. */
    void follow (te::Edit* edit);

    void detach()
    {
        if (state.isValid())
            state.removeListener (&listener);
        state = {};
    }

private:
    juce::ValueTree::Listener& listener;
    juce::ValueTree state;

    JUCE_DECLARE_NON_COPYABLE (EditTreeWatch)
};
} // namespace nq::services
