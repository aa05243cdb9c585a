#pragma once

#include "nq/plugins/ui3d/Scene.h"
#include "nq/wave/ui/PanelLayout.h"

#include <array>
#include <memory>
#include <vector>

namespace nq::wave::ui3d
{
class WaveScene;

/** What the plate shows as pictures: the printed panel (plates, captions, scales), the picture of
    the modulation-matrix button and the screens showing the play view's displays. The scene draws
    them when what they show changed; this keeps the nodes, the pictures and what they were drawn
    from. */
class PanelPrint
{
public:
    /** A screen showing the picture the play view draws for one display. */
    struct DisplayNode
    {
        ui::LayoutDisplay display;
        int node = -1;
        /** The display state of the last picture; -1e300 asks for a new one. */
        double lastState = -1e300;
        bool shown = true;
    };

    int getPrintNode() const noexcept { return printNode; }
    std::shared_ptr<const plugins::ui3d::ImageData> getPrintImage() const noexcept { return printImage; }
    int getMatrixButtonNode() const noexcept { return matrixButtonNode; }
    const std::vector<DisplayNode>& getDisplayNodes() const noexcept { return displayNodes; }
    /** The picture of the first screen of that kind and index in the scene; empty when there is none. */
    std::shared_ptr<const plugins::ui3d::ImageData> getDisplayImage (const plugins::ui3d::Scene& scene, ui::LayoutDisplay::Kind kind, int index) const;

private:
    friend class WaveScene;

    int printNode = -1;
    std::shared_ptr<const plugins::ui3d::ImageData> printImage;
    juce::String printSignature;
    std::array<juce::String, 4> macroNames;
    int matrixButtonNode = -1;
    juce::String matrixSignature;
    std::vector<DisplayNode> displayNodes;
};
} // namespace nq::wave::ui3d
