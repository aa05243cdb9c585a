#pragma once

#include <memory>
#include <utility>

namespace nq::te
{
/** Owns an object of a layer above the edit model (an edit's transport, its input devices).
    The model only names such a type, so the layer that made the object hands over the deleter
    with it; the owner frees it without seeing the type. */
template <typename T>
using UpperLayerPtr = std::unique_ptr<T, void (*) (T*)>;

/** For the layer that defines T: a new object with a deleter that sees its type. */
template <typename T, typename... Args>
UpperLayerPtr<T> makeUpperLayerPtr (Args&&... args)
{
    return UpperLayerPtr<T> (new T (std::forward<Args> (args)...), [] (T* object) { delete object; });
}
} // namespace nq::te
