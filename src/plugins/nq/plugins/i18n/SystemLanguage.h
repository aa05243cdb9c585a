#pragma once

#include <juce_core/juce_core.h>

namespace nq::plugins::i18n
{

/** The user's language as the environment names the locale of messages: LC_ALL, else LC_MESSAGES,
    else LANG, without encoding or modifier ("de_DE" of "de_DE.UTF-8@euro"); empty for the C locale.

    Read from the environment alone: the framework's way sets the process's locale to the
    environment's and leaves it there, which inside a host changes how every thread of the host
    writes numbers, while those threads run. Any thread. */
juce::String systemLanguage();

} // namespace nq::plugins::i18n
