#include "nq/ui/window/CommandKeyRouting.h"

namespace nq::ui
{
CommandKeyRouting::CommandKeyRouting (std::function<bool (const juce::Component&)> coversFocus,
                                      std::function<bool (const juce::KeyPress&)> performKey)
    : covers (std::move (coversFocus)), perform (std::move (performKey))
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

CommandKeyRouting::~CommandKeyRouting()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopListening();
}

void CommandKeyRouting::stopListening()
{
    if (listenedTo != nullptr)
        listenedTo->removeKeyListener (this);
    listenedTo = nullptr;
}

void CommandKeyRouting::globalFocusChanged (juce::Component* focused)
{
    stopListening();
    if (focused == nullptr || !covers (*focused))
        return;
    // Key listeners hear a key before their component does: on the focused control's parent,
    // the control itself answers first and everything around it after the command table.
    auto* parent = focused->getParentComponent();
    listenedTo = parent != nullptr ? parent : focused;
    listenedTo->addKeyListener (this);
}

bool CommandKeyRouting::keyPressed (const juce::KeyPress& key, juce::Component*) { return perform (key); }
} // namespace nq::ui
