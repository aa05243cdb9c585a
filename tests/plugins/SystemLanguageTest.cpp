/*
 * Checks which language is read from the locale variables of the environment, and that reading it
 * leaves the C locale of the process as it was. LocaleEnvironment sets the variables for one scope
 * and restores them at its end, so the cases do not affect each other.
 */
#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/i18n/SystemLanguage.h"

#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace nq::plugins::i18n;

namespace
{
/** Sets the three locale variables for one case and puts back what was there. */
class LocaleEnvironment
{
public:
    LocaleEnvironment (const char* all, const char* messages, const char* lang)
    {
        set ("LC_ALL", all);
        set ("LC_MESSAGES", messages);
        set ("LANG", lang);
    }

    ~LocaleEnvironment()
    {
        for (auto& [name, value] : saved)
            if (value)
                ::setenv (name, value->c_str(), 1);
            else
                ::unsetenv (name);
    }

private:
    void set (const char* name, const char* value)
    {
        const char* old = std::getenv (name);
        // The old value is copied because setenv may invalidate the pointer from getenv. An empty
        // optional means the variable was not set, which the destructor must tell apart from an
        // empty value.
        saved.emplace_back (name, old != nullptr ? std::optional<std::string> (old) : std::nullopt);
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};
} // namespace

TEST (SystemLanguage, IsTheMessagesLocaleOfTheEnvironment)
{
    struct Case
    {
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    };
    // LC_ALL wins over LC_MESSAGES, and that over LANG. Encoding and modifier are cut off, and C
    // or POSIX gives no language, even if a weaker variable names one.
    const Case cases[] = {
        { nullptr, nullptr, "de_DE.UTF-8", "de_DE" },
        { nullptr, "de_AT.UTF-8@euro", "en_US.UTF-8", "de_AT" },
        { "en_GB", "de_DE", "de_DE", "en_GB" },
        { "", "", "de_CH.ISO-8859-1", "de_CH" }, // empty variables count as unset
        { nullptr, nullptr, "C.UTF-8", "" },
        { "POSIX", nullptr, "de_DE", "" },
        { nullptr, nullptr, nullptr, "" },
    };

    for (const auto& c : cases)
    {
        const LocaleEnvironment environment (c.all, c.messages, c.lang);
        EXPECT_EQ (systemLanguage(), juce::String (c.expected))
            << (c.all ? c.all : "-") << " / " << (c.messages ? c.messages : "-") << " / " << (c.lang ? c.lang : "-");
    }
}

// Inside a host the process's locale is the host's: resolving the language must not change it.
TEST (SystemLanguage, ResolvingLeavesTheProcessLocaleAlone)
{
    const nq::test::ScratchFolder folder;
    const LanguageSetting setting { SharedSettings (folder / "common.json") };
    // With nullptr setlocale only reports the name. It is copied because later calls may overwrite
    // that string.
    const std::string programLocale = std::setlocale (LC_ALL, nullptr);
    // A host keeps the C locale while its environment names another one.
    ASSERT_NE (std::setlocale (LC_ALL, "C"), nullptr);
    const LocaleEnvironment environment (nullptr, nullptr, "C.UTF-8");

    EXPECT_EQ (setting.resolve(), Language::English);
    EXPECT_STREQ (std::setlocale (LC_ALL, nullptr), "C");

    // Nested in the first environment: it is destroyed first and puts back C.UTF-8, then the outer
    // one restores the original values.
    const LocaleEnvironment german (nullptr, nullptr, "de_DE.UTF-8");
    EXPECT_EQ (setting.resolve(), Language::German);
    EXPECT_STREQ (std::setlocale (LC_ALL, nullptr), "C");
    std::setlocale (LC_ALL, programLocale.c_str());
}
