#include "nq/ampsim/builders/BuilderFiles.h"

#include "nq/core/GuardedRead.h"
#include "nq/files/FileWrite.h"
#include "nq/plugins/i18n/Format.h"

namespace nq::ampsim::builders
{
namespace
{
// The graph loader's own bound: larger files are not ours.
constexpr std::int64_t maximumFileBytes = 16 * 1024 * 1024;
} // namespace

juce::String fileExtensionFor (const plugins::graph::GraphDocument& document)
{
    return document.getSchema() == "nq.pedal-circuit" ? ".nqpedal" : ".nqamp";
}

core::Result<juce::String> saveBuilderFile (const plugins::graph::GraphDocument& document, const juce::File& chosen)
{
    const auto target = chosen.withFileExtension (fileExtensionFor (document));
    // A folder of that name is never replaced: the writer refuses it with its reason.
    if (auto written = files::writeText (target, document.toJson(), files::LineEnds::windows); !written)
        return core::fail (
            core::ErrorCode::fileAccess,
            files::withReason (juce::translate ("Could not save the file."), written.error()).toStdString());
    return plugins::i18n::format (juce::translate ("Saved: {file}"), { { "file", target.getFileName() } });
}

core::Result<void> openBuilderFile (plugins::graph::GraphDocument& document, const juce::File& file)
{
    const auto bytes = core::readRegularFile (file.getFullPathName().toStdString(), maximumFileBytes, "Circuit file");
    if (!bytes)
        return std::unexpected (bytes.error());
    // Text that is not UTF-8 is not JSON either: the loader refuses the empty text with its own words.
    const bool utf8 = juce::CharPointer_UTF8::isValidString (bytes->data(), (int)bytes->size());
    return document.loadJson (utf8 ? juce::String::fromUTF8 (bytes->data(), (int)bytes->size()) : juce::String());
}
} // namespace nq::ampsim::builders
