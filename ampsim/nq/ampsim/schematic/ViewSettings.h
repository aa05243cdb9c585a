#pragma once

namespace nq::ampsim::ui3d
{
/** The rig's remembered 3D-view choice "enabled" ("~/.Brasko 3D/Brasko 3D.settings"), shared by every
    editor of the process. */
struct ViewSettings
{
    static bool isEnabled();
    static void setEnabled (bool enabled);
};
} // namespace nq::ampsim::ui3d
