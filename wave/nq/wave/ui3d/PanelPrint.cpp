/*
 * Remembers what the pictures were drawn from, so that a caller redraws one when its signature
 * differs.
 */
#include "nq/wave/ui3d/PanelPrint.h"

namespace nq::wave::ui3d
{
// Node indices and macro names are kept; a new build has to set the indices again if they moved.
void PanelPrint::clear()
{
    displayNodes.clear();
    printImage.reset();
    printSignature.clear();
    matrixSignature.clear();
}

bool PanelPrint::printChanged (const juce::String& signature)
{
    // Without a node the signature is not stored, so the same one still counts as changed once a
    // node is set.
    if (signature == printSignature || printNode < 0)
        return false;
    printSignature = signature;
    return true;
}

bool PanelPrint::setMacroNames (const std::array<juce::String, 4>& names)
{
    if (names == macroNames)
        return false;
    macroNames = names;
    return true;
}

bool PanelPrint::matrixChanged (const juce::String& key)
{
    if (key == matrixSignature || matrixButtonNode < 0)
        return false;
    matrixSignature = key;
    return true;
}

std::shared_ptr<const plugins::ui3d::ImageData>
PanelPrint::getDisplayImage (const plugins::ui3d::Scene& shown, ui::LayoutDisplay::Kind kind, int index) const
{
    for (const auto& display : displayNodes)
        if (display.display.kind == kind && display.display.index == index)
            return shown.nodes[static_cast<size_t> (display.node)].material.image;
    return {};
}
} // namespace nq::wave::ui3d
