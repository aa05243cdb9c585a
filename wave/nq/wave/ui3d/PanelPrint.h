#pragma once

#include "nq/plugins/ui3d/Scene.h"
#include "nq/wave/ui/PanelLayout.h"

#include <array>
#include <memory>
#include <vector>

namespace nq::wave::ui3d
{
/** What the plate shows as pictures: the printed panel (plates, captions, scales), the picture of
    the modulation-matrix button and the screens showing the play view's displays. The scene draws
    them; this keeps the nodes, the pictures and what they were drawn from, and says when a picture
    is out of date. */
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

    /** Forgets the pictures and what they were drawn from, so a new build draws them all. */
    void clear();

    // The printed panel.
    void setPrintNode (int node) noexcept { printNode = node; }
    /** True (and remembered) when the panel drawn from `signature` differs from the one shown. */
    bool printChanged (const juce::String& signature);
    void setPrintImage (std::shared_ptr<const plugins::ui3d::ImageData> image) { printImage = std::move (image); }
    /** The macro captions printed; true when they changed. */
    bool setMacroNames (const std::array<juce::String, 4>& names);
    const std::array<juce::String, 4>& getMacroNames() const noexcept { return macroNames; }

    // The matrix button.
    void setMatrixButtonNode (int node) noexcept { matrixButtonNode = node; }
    /** True (and remembered) when the button drawn from `key` differs from the one shown. */
    bool matrixChanged (const juce::String& key);

    // The screens.
    void addDisplay (const DisplayNode& display) { displayNodes.push_back (display); }
    /** The screens, for the scene to draw and show. */
    std::vector<DisplayNode>& displays() noexcept { return displayNodes; }

    int getPrintNode() const noexcept { return printNode; }
    std::shared_ptr<const plugins::ui3d::ImageData> getPrintImage() const noexcept { return printImage; }
    int getMatrixButtonNode() const noexcept { return matrixButtonNode; }
    const std::vector<DisplayNode>& getDisplayNodes() const noexcept { return displayNodes; }
    /** The picture of the first screen of that kind and index in the scene; empty when there is none. */
    std::shared_ptr<const plugins::ui3d::ImageData> getDisplayImage (const plugins::ui3d::Scene& scene,
                                                                     ui::LayoutDisplay::Kind kind, int index) const;

private:
    int printNode = -1;
    std::shared_ptr<const plugins::ui3d::ImageData> printImage;
    juce::String printSignature;
    std::array<juce::String, 4> macroNames;
    int matrixButtonNode = -1;
    juce::String matrixSignature;
    std::vector<DisplayNode> displayNodes;
};
} // namespace nq::wave::ui3d
