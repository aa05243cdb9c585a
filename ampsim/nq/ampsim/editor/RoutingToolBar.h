#pragma once

#include "nq/plugins/ui/IconButton.h"
#include "nq/plugins/ui/IconTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace nq::ampsim
{
/**
    The row of tools along the top of the routing graph: ten icon buttons, then "2 Amps" and
    "Parallel". It lays them out and leaves the rest of its band to the view below, which paints
    the band and receives the clicks between the buttons; the view gives the tools their actions and
    states. Message thread.
*/
class RoutingToolBar : public juce::Component
{
public:
    enum Tool
    {
        addTool,
        duplicateTool,
        removeTool,
        undoTool,
        redoTool,
        arrangeTool,
        fitTool,
        zoomInTool,
        zoomOutTool,
        simpleChainTool,
        toolCount
    };

    /** The bar's height in the view. */
    static constexpr int height = 30;

    /** The tools with their icons and tooltips; a tool's click runs its action. */
    explicit RoutingToolBar (std::array<std::function<void()>, toolCount> actions);

    plugins::ui::IconButton& get (Tool tool) noexcept { return *tools[(size_t)tool]; }
    plugins::ui::IconTextButton& getTwoAmpsButton() noexcept { return twoAmpsButton; }
    plugins::ui::IconTextButton& getParallelButton() noexcept { return parallelButton; }

    void resized() override;

private:
    std::array<std::unique_ptr<plugins::ui::IconButton>, toolCount> tools;
    plugins::ui::IconTextButton twoAmpsButton, parallelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingToolBar)
};
} // namespace nq::ampsim
