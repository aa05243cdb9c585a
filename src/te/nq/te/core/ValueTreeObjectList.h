#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace nq::te
{
/** Keeps one object per suitable child of a node, in the children's order.
    Objects are created and destroyed from the tree's callbacks, so anything that
    changes the tree (an edit, undo, redo, loading) rebuilds exactly the objects
    that belong to it. ObjectType must have a public `juce::ValueTree state`.

    A derived class implements the three virtual functions, calls rebuildObjects()
    at the end of its constructor and freeObjects() at the start of its destructor. */
template <typename ObjectType>
class ValueTreeObjectList : private juce::ValueTree::Listener
{
public:
    explicit ValueTreeObjectList (const juce::ValueTree& parentTree) : parent (parentTree)
    {
        parent.addListener (this);
    }

    ~ValueTreeObjectList() override
    {
        jassert (objects.empty()); // the derived class must call freeObjects()
    }

    ValueTreeObjectList (const ValueTreeObjectList&) = delete;
    ValueTreeObjectList& operator= (const ValueTreeObjectList&) = delete;

    virtual bool isSuitableType (const juce::ValueTree&) const = 0;
    virtual std::unique_ptr<ObjectType> createNewObject (const juce::ValueTree&) = 0;

    /** Called after an object was added, before one is destroyed, and after the order changed. */
    virtual void objectAdded (ObjectType&) {}
    virtual void objectRemoved (ObjectType&) {}
    virtual void objectOrderChanged() {}

    /** Lets a derived class hand over an object that leaves this list instead of
        destroying it (moves between lists keep the object alive). */
    virtual void objectDetached (std::unique_ptr<ObjectType>) {}
    virtual bool shouldDetach (const juce::ValueTree&) const { return false; }
    /** Lets a derived class supply an already existing object for a new child. */
    virtual std::unique_ptr<ObjectType> adoptObject (const juce::ValueTree&) { return {}; }

    void rebuildObjects()
    {
        jassert (objects.empty());
        for (auto child : parent)
            if (isSuitableType (child))
                if (auto o = createNewObject (child))
                    objects.push_back (std::move (o));
    }

    void freeObjects()
    {
        parent.removeListener (this);
        objects.clear();
    }

    int size() const noexcept { return (int)objects.size(); }
    ObjectType* operator[] (int index) const noexcept
    {
        return index >= 0 && index < size() ? objects[(size_t)index].get() : nullptr;
    }

    template <typename Fn>
    void forEach (Fn&& fn) const
    {
        for (auto& o : objects)
            fn (*o);
    }

    ObjectType* findObjectFor (const juce::ValueTree& v) const
    {
        // From the back: what was just added is found at once.
        for (auto o = objects.rbegin(); o != objects.rend(); ++o)
            if ((*o)->state == v)
                return o->get();
        return nullptr;
    }

    juce::ValueTree parent;

private:
    std::vector<std::unique_ptr<ObjectType>> objects;

    int indexOf (const juce::ValueTree& v) const
    {
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->state == v)
                return (int)i;
        return -1;
    }

    void sortByTreeOrder()
    {
        std::vector<std::pair<int, std::unique_ptr<ObjectType>>> keyed;
        keyed.reserve (objects.size());
        for (auto& o : objects)
        {
            auto index = parent.indexOf (o->state);
            keyed.emplace_back (index, std::move (o));
        }
        std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            objects[i] = std::move (keyed[i].second);
    }

    void valueTreeChildAdded (juce::ValueTree& p, juce::ValueTree& child) override
    {
        if (p != parent || !isSuitableType (child))
            return;
        // A child appended last is the last object: no search, so a list filled in order (a MIDI
        // file's notes) grows in linear time.
        if (const auto last = parent.getNumChildren() - 1; last >= 0 && parent.getChild (last) == child)
        {
            if (!objects.empty() && objects.back()->state == child)
                return;
            auto o = adoptObject (child);
            if (o == nullptr)
                o = createNewObject (child);
            if (o == nullptr)
                return;
            auto* raw = o.get();
            objects.push_back (std::move (o));
            objectAdded (*raw);
            return;
        }
        if (indexOf (child) >= 0)
            return;

        auto o = adoptObject (child);
        if (o == nullptr)
            o = createNewObject (child);
        if (o == nullptr)
            return;

        // objects are in tree order: walk both together to find the slot
        size_t insertAt = 0;
        for (auto sibling : parent)
        {
            if (sibling == child)
                break;
            if (insertAt < objects.size() && objects[insertAt]->state == sibling)
                ++insertAt;
        }

        auto* raw = o.get();
        objects.insert (objects.begin() + (std::ptrdiff_t)std::min (insertAt, objects.size()), std::move (o));
        objectAdded (*raw);
    }

    void valueTreeChildRemoved (juce::ValueTree& p, juce::ValueTree& child, int) override
    {
        if (p != parent)
            return;
        auto index = indexOf (child);
        if (index < 0)
            return;

        auto it = objects.begin() + index;
        auto o = std::move (*it);
        objects.erase (it);
        objectRemoved (*o);
        if (shouldDetach (child))
            objectDetached (std::move (o));
    }

    void valueTreeChildOrderChanged (juce::ValueTree& p, int, int) override
    {
        if (p != parent)
            return;
        sortByTreeOrder();
        objectOrderChanged();
    }

    void valueTreeRedirected (juce::ValueTree&) override { jassertfalse; }
};
} // namespace nq::te
