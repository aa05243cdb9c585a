#pragma once

#include "nq/products/ViewSettings.h"

namespace nq::piano::ui3d
{
struct SostavoView
{
    static constexpr const char* applicationName = "Sostavo 3D";
};

/** Whether the user last chose Sostavo's 3D studio: "~/.Sostavo 3D/Sostavo 3D.settings", key "enabled". */
using ViewSettings = products::ViewSettings<SostavoView>;
} // namespace nq::piano::ui3d
