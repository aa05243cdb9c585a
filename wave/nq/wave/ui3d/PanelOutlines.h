#pragma once

#include "nq/plugins/ui3d/Scene.h"
#include "nq/wave/ui/PanelLayout.h"

#include <vector>

namespace nq::wave::ui3d
{
/** The accent outlines of the layout's panels and which panel is selected: the chosen one glows,
    panels with an accent keep a faint outline, the others show none. */
class PanelOutlines
{
public:
    void clear() noexcept { outlineNodes.clear(); }
    /** Records the outline node of the next panel, in panel order. */
    void add (int node) { outlineNodes.push_back (node); }
    /** True when the selection changed; -1 selects none. */
    bool select (int index) noexcept;
    /** Shows the selection on the outline nodes. */
    void apply (plugins::ui3d::Scene& scene, const ui::PanelLayout& layout) const;

    int getSelected() const noexcept { return selectedPanel; }
    const std::vector<int>& getOutlineNodes() const noexcept { return outlineNodes; }

private:
    std::vector<int> outlineNodes;
    int selectedPanel = -1;
};
} // namespace nq::wave::ui3d
