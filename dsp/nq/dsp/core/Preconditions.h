#pragma once

// A caller's broken promise (a span too short, a class not prepared) is
// reported in debug builds, as JUCE's jassert does: a line on stderr and a
// stop when a debugger is attached; processing then goes on as the class
// documents. Release builds compile the checks away, so the audio thread
// pays nothing for them.

namespace nq::dsp::detail
{
/** Reports one broken precondition; debug builds only. */
void reportBrokenPrecondition (const char* condition, const char* file, int line) noexcept;
} // namespace nq::dsp::detail

#ifdef NDEBUG
#define NQ_DSP_EXPECTS(condition) static_cast<void> (0)
#else
#define NQ_DSP_EXPECTS(condition) \
    ((condition) ? static_cast<void> (0) : ::nq::dsp::detail::reportBrokenPrecondition (#condition, __FILE__, __LINE__))
#endif
