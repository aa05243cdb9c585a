/*
 * Presents the rig as a flat row of items and turns edits of that row back into routing. The order
 * comes from the two effect lists around amp and cab while the routing is a simple chain, and from
 * the live plan otherwise. Adding, removing and moving rewrite those lists through setStomps and
 * setPost. A move's index counts the slot items too, so the row layout and the move's arithmetic
 * must change together.
 */
#include "nq/ampsim/chain/RigChain.h"

#include "nq/ampsim/routing/SimpleChain.h"

namespace nq::ampsim
{
using plugins::ui::ChainItem;
using plugins::ui::ChainOption;

// Ids without a module are left out, and a routing that is not simple gives an empty list while
// there is no live plan.
std::vector<Module*> RigChain::orderedModules() const
{
    std::vector<Module*> ordered;
    if (isSimpleChain())
    {
        juce::StringArray ids { "input" };
        ids.addArray (getStomps());
        ids.addArray (juce::StringArray { "amp", "cab" });
        ids.addArray (getPost());
        ids.add ("output");
        for (auto& id : ids)
            if (auto* module = findModule (id))
                ordered.push_back (module);
    }
    else if (const auto* plan = executor.getLivePlan())
        ordered.assign (plan->modules.begin(), plan->modules.begin() + plan->moduleCount);
    return ordered;
}

// With one stomp and one post effect the simple row is input 0, stomp 1, +stomps 2, amp 3, cab 4,
// post effect 5, +post 6, output 7. moveChainItem relies on these positions.
std::vector<ChainItem> RigChain::getChainItems() const
{
    const bool simple = isSimpleChain();
    const auto slot = [] (const char* id)
    {
        ChainItem item;
        item.id = id;
        item.slot = true;
        return item;
    };

    std::vector<ChainItem> items;
    for (auto* module : orderedModules())
    {
        const auto& info = module->getInfo();
        if (simple && info.type == ModuleInfo::Type::amp)
            items.push_back (slot ("+stomps"));
        if (simple && info.type == ModuleInfo::Type::output)
            items.push_back (slot ("+post"));

        ChainItem item;
        item.id = info.id;
        item.name = info.name;
        item.description = info.description;
        item.bypass = getBypassParameter (info.id);
        const bool effect = info.type == ModuleInfo::Type::effect || info.type == ModuleInfo::Type::postEffect;
        item.removable = item.movable = simple && effect;
        item.selected = info.id == selectedId;
        if (paintModuleIcon != nullptr)
            // Looked up at paint time: the editor may clear the painter while the row lives on.
            item.paintIcon = [this, id = info.id] (juce::Graphics& g, juce::Rectangle<float> area)
            {
                if (paintModuleIcon != nullptr)
                    paintModuleIcon (id, g, area);
            };
        items.push_back (std::move (item));
    }
    return items;
}

std::vector<ChainOption> RigChain::getChainOptions (const juce::String& slotId) const
{
    const bool post = slotId == "+post";
    const auto stomps = getStomps(), posts = getPost();
    std::vector<ChainOption> options;
    for (auto& module : modules)
    {
        const auto& info = module->getInfo();
        // A module has one place in the row, so one already in either list is not offered again.
        if (fitsList (info, post) && !stomps.contains (info.id) && !posts.contains (info.id))
            options.push_back ({ info.id, info.name });
    }
    return options;
}

void RigChain::addChainItem (const juce::String& slotId, const juce::String& moduleId)
{
    if (slotId == "+post")
    {
        auto list = getPost();
        list.add (moduleId);
        setPost (list);
    }
    else
    {
        auto list = getStomps();
        list.add (moduleId);
        setStomps (list);
    }
    if (findModule (moduleId) != nullptr)
        selectChainItem (moduleId);
}

void RigChain::removeChainItem (const juce::String& moduleId)
{
    auto stomps = getStomps(), post = getPost();
    stomps.removeString (moduleId);
    post.removeString (moduleId);
    {
        Batch batch (*this);
        setStomps (stomps);
        setPost (post);
    }
    if (selectedId == moduleId)
        selectChainItem ("amp");
}

void RigChain::moveChainItem (const juce::String& moduleId, int index)
{
    auto stomps = getStomps(), post = getPost();
    if (stomps.contains (moduleId))
    {
        stomps.removeString (moduleId);
        // The row index counts the input in front, so index 2 becomes list position 1. The limit
        // uses the size after removal, which lets the item land at the end.
        stomps.insert (juce::jlimit (0, stomps.size(), index - 1), moduleId);
        setStomps (stomps);
    }
    else if (post.contains (moduleId))
    {
        post.removeString (moduleId);
        // In front of the post list stand input, the stomps, +stomps, amp and cab: with one stomp,
        // index 6 gives 6 - 5 = 1, the second post place.
        post.insert (juce::jlimit (0, post.size(), index - (stomps.size() + 4)), moduleId);
        setPost (post);
    }
}

void RigChain::selectChainItem (const juce::String& moduleId)
{
    if (findModule (moduleId) == nullptr || moduleId == selectedId)
        return;
    // Set before the callback, so a listener that reads the selection finds the new one.
    selectedId = moduleId;
    if (onSelectionChanged != nullptr)
        onSelectionChanged();
}
} // namespace nq::ampsim
