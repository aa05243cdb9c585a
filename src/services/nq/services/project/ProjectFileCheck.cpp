#include "nq/services/project/ProjectService.h"

#include "nq/services/ServiceError.h"

#include "nq/core/GuardedRead.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/model/ModelIDs.h"

namespace nq::services
{
namespace
{
std::unexpected<core::Error> unreadable (const juce::File& file, const char* reason)
{
    return serviceError (core::ErrorCode::unsupportedContent, "Could not read the project file: {path} ({reason})",
                         { { "path", file.getFullPathName() }, { "reason", TRANS (reason) } });
}
} // namespace

core::Result<void> ProjectService::checkProjectFile (const juce::File& file)
{
    if (!file.exists())
        return serviceError (core::ErrorCode::notFound, "Project file not found: {path}",
                             { { "path", file.getFullPathName() } });

    auto bytes = core::readRegularFile (file.getFullPathName().toStdString(), te::maxEditFileSize, "Project file");
    if (!bytes)
    {
        if (bytes.error().code != core::ErrorCode::unsupportedContent)
            return unreadable (file, "the file cannot be read");
        return unreadable (file, file.getSize() > te::maxEditFileSize ? "the file is too large to be a project"
                                                                      : "it is not a regular file");
    }

    const auto text = juce::String::createStringFromData (bytes->data(), static_cast<int> (bytes->size()));
    bytes->clear();
    // The framework's parser recurses per element: the nesting is counted before it runs.
    if (!core::checkXmlNesting ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }, te::maxEditNesting, "Project file"))
        return unreadable (file, "it holds no readable project data: it is not a project or it is damaged");
    const auto xml = juce::XmlDocument (text).getDocumentElement();
    if (xml == nullptr)
        return unreadable (file, "it holds no readable project data: it is not a project or it is damaged");
    if (!xml->hasTagName (te::IDs::EDIT.toString()))
        return unreadable (file, "it is not a Tolvane project");
    return {};
}
} // namespace nq::services
