/*
 * Keeps the selected panel's index and writes it to the scene in two steps: select reports whether
 * anything changed, and apply then updates the outline nodes.
 */
#include "nq/wave/ui3d/PanelOutlines.h"

#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/Textures.h"
#include "nq/wave/ui/WaveLookAndFeel.h"

namespace nq::wave::ui3d
{
bool PanelOutlines::select (int index) noexcept
{
    if (index == selectedPanel)
        return false;
    selectedPanel = index;
    return true;
}

void PanelOutlines::apply (plugins::ui3d::Scene& scene, const ui::PanelLayout& layout) const
{
    // The mask drops the alpha byte, leaving 0x49d9c9.
    const auto accent = plugins::ui3d::linearFromSrgb (ui::waveAccent.getARGB() & 0xffffffu);
    for (size_t j = 0; j < outlineNodes.size() && j < layout.panels.size(); ++j)
    {
        auto& node = scene.nodes[static_cast<size_t> (outlineNodes[j])];
        const auto selected = static_cast<int> (j) == selectedPanel;
        // Both values are set for each node, so a panel that loses the selection also loses its
        // glow.
        node.visible = selected || layout.panels[j].accent;
        node.material = plugins::ui3d::materials::light (accent, selected ? 2.4f : 0.5f);
    }
}
} // namespace nq::wave::ui3d
