#pragma once

#include "nq/products/ViewSettings.h"

namespace nq::wave::ui3d
{
struct OndrelView
{
    static constexpr const char* applicationName = "Ondrel 3D";
};

/** Whether the user last chose Ondrel's 3D view: "~/.Ondrel 3D/Ondrel 3D.settings", key "enabled". */
using ViewSettings = products::ViewSettings<OndrelView>;
} // namespace nq::wave::ui3d
