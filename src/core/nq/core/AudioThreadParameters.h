#pragma once

namespace nq::core
{
/** A processor whose parameters the audio thread may set directly, as automation plays them:
    the value reaches its processing at once, without a lock or an allocation. A processor that
    reads its values through a framework's listeners (which a plain set does not call) offers
    this so that a host's automation is heard. */
class AudioThreadParameters
{
public:
    virtual ~AudioThreadParameters() = default;

    /** Audio thread. `index` as in the processor's parameter list, `normalised` from 0 to 1;
        other indexes are ignored. */
    virtual void setParameterFromAudioThread (int index, float normalised) noexcept = 0;
};
} // namespace nq::core
