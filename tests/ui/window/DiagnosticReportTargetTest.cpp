/*
 * Checks which file a diagnostic report goes to: a name with another extension becomes a .zip, and
 * an existing zip is chosen only when it was itself the name given.
 */
#include "nq/test/ScratchFolder.h"
#include "nq/ui/window/ProjectComponent.h"

#include <gtest/gtest.h>

namespace
{
using nq::ui::diagnosticReportTarget;

TEST (DiagnosticReportTarget, TheZipNameNeverReplacesAFileTheDialogDidNotAskAbout)
{
    nq::test::ScratchFolder folder;
    const auto txt = folder.get().getChildFile ("report.txt");
    const auto zip = folder.get().getChildFile ("report.zip");

    EXPECT_EQ (diagnosticReportTarget (txt, txt), zip) << "report.txt is written as report.zip";

    ASSERT_TRUE (zip.replaceWithText ("an older report"));
    // report.zip is now taken, so the same call has to find another free .zip name and leave the
    // old file's text as it was.
    const auto sibling = diagnosticReportTarget (txt, txt);
    EXPECT_NE (sibling, zip);
    EXPECT_FALSE (sibling.exists());
    EXPECT_EQ (sibling.getFileExtension(), ".zip");
    EXPECT_EQ (zip.loadFileAsString(), "an older report");

    // The dialog asked about report.zip itself: the user agreed to replace it.
    EXPECT_EQ (diagnosticReportTarget (zip, zip), zip);
}
} // namespace
