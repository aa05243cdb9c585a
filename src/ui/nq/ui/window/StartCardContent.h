#pragma once

#include "nq/plugins/ui/StartCardInfo.h"

namespace nq::ui
{
/** What the application's start card shows, for a two-letter language code ("en", "de"): logo,
    name, version line, the four links with the website paths in that language, the suite's
    products and the texts. Reads only build constants, the translation table and the drawn
    artwork; no side effects. Message thread (it draws images). */
plugins::ui::StartCardInfo startCardInfo (const juce::String& languageCode);
} // namespace nq::ui
