#pragma once

#include "nq/te/model/Plugin.h"
#include "nq/te/model/RackInstance.h"

#include <vector>

namespace nq::te
{
class RackRenderer;

/** What a rack instance does in one plan: made when the plan is built, owned by the plan. */
struct PlannedRackBinding final : RackInstanceBinding
{
    void render (const PluginRenderContext&) const noexcept override;

    RackRenderer* rack = nullptr;
    std::vector<int> inputs, outputs;
    float dry = 0.0f, wet = 1.0f;
    bool reads = false;
};

/** A plug-in as a plan runs it, made by the builder on the message thread. The audio thread
    reaches the plug-in's processing through it alone, and what it needs per plan (a rack
    instance's binding) is kept here in the plan, so it writes nothing into the plug-in's
    model object. */
class PlannedPlugin
{
public:
    /** The plan's heldPlugins keeps the plug-in alive as long as the plan. */
    explicit PlannedPlugin (Plugin& p) noexcept : plugin (&p) {}

    /** Message thread, while the plan is built. */
    Plugin& getPlugin() const noexcept { return *plugin; }

    /** Audio thread: processes the context's part of its buffer in place. */
    void process (PluginRenderContext& rc) const noexcept
    {
        rc.rackBinding = rackBinding;
        plugin->applyToBuffer (rc);
    }

    /** Set by the plan's racks when the plug-in is a rack instance. */
    const RackInstanceBinding* rackBinding = nullptr;

private:
    Plugin* plugin;
};
} // namespace nq::te
