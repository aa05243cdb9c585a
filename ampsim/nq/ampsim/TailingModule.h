#pragma once

namespace nq::ampsim
{
/** A module that keeps sounding after its input falls silent: echoes, reverberation, a room. */
class TailingModule
{
public:
    virtual ~TailingModule() = default;

    /** How long it keeps sounding at its current settings, in seconds; message thread. */
    virtual double getTailSeconds() const = 0;
};
} // namespace nq::ampsim
