#include "nq/services/project/ProjectService.h"

#include "nq/services/ServiceError.h"

#include "nq/files/GuardedParse.h"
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

    const auto xml = files::readGuardedXml (file, { te::maxEditFileSize, "Project file", te::maxEditNesting });
    if (!xml)
    {
        if (xml.error().code != core::ErrorCode::unsupportedContent)
            return unreadable (file, "the file cannot be read");
        if (!core::isRegularFile (file.getFullPathName().toStdString()))
            return unreadable (file, "it is not a regular file");
        if (file.getSize() > te::maxEditFileSize)
            return unreadable (file, "the file is too large to be a project");
        return unreadable (file, "it holds no readable project data: it is not a project or it is damaged");
    }
    if (!(*xml)->hasTagName (te::IDs::EDIT.toString()))
        return unreadable (file, "it is not a Tolvane project");
    return {};
}
} // namespace nq::services
