#pragma once

#include "nq/plugins/ui/PluginLookAndFeel.h"

namespace nq::ui
{

/** The program's look: the plug-ins' look, made the default at start-up. */
class NqLookAndFeel : public nq::plugins::ui::PluginLookAndFeel
{
};

} // namespace nq::ui
