#pragma once

#include "nq/te/model/UpperLayerPtr.h"

namespace nq::te
{
class ClipAudioCache;
class Edit;
class EditInputDevices;
class ParameterControlMappings;
class TransportControl;

/** Makes the parts of an edit that belong to the layers above the edit model, while the edit is
    built (message thread); the edit owns them. The model only names their types, as Edit.h does:
    the engine layer, which sees every layer, implements this. */
class EditPartFactory
{
public:
    virtual ~EditPartFactory() = default;

    virtual UpperLayerPtr<ClipAudioCache> createClipAudioCache() = 0;
    virtual UpperLayerPtr<EditInputDevices> createEditInputDevices (Edit&) = 0;
    virtual UpperLayerPtr<TransportControl> createTransport (Edit&) = 0;
    virtual UpperLayerPtr<ParameterControlMappings> createParameterControlMappings (Edit&) = 0;
};
} // namespace nq::te
