#pragma once

#include "nq/engine/TaskProgressPresenter.h"

namespace nq::ui
{
/** Runs an engine job (render, bake) on its own thread under a modal progress window with
    a cancel button; cancelling ends the job between two of its steps. Message thread only. */
class TaskProgressWindow : public engine::TaskProgressPresenter
{
public:
    bool runWithProgress (te::ThreadPoolJobWithProgress& job, const juce::String& title) override;
};
} // namespace nq::ui
