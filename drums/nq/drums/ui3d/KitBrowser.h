#pragma once

#include "nq/plugins/ui/GearBrowser.h"

namespace nq::drums::ui3d
{
/** The model browser under the 3D studio: the shared card strip, whose cards cannot be dragged out
    (the studio takes no drops); a sideways drag of more than 5 pixels scrolls the row. */
class KitBrowser : public plugins::ui::GearBrowser
{
public:
    void mouseDrag (const juce::MouseEvent&) override;
};
} // namespace nq::drums::ui3d
