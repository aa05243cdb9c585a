/*
 * Checks the update check from the version comparison up to a whole request over HTTP. The parsing
 * tests hand manifest text straight to parseManifest, while the check tests serve it from a local
 * server, so that status, size, nesting and a stop from another thread count too. The result of a
 * check has three outcomes: an error, success without a release, and success with a newer one.
 * Other tests cover the small file that switches the automatic check off, the language of the
 * error texts and the address the program asks.
 */
#include "nq/test/LocalHttpServer.h"
#include "nq/test/ScratchFolder.h"

#include "nq/app/ReleaseManifestAddress.h"
#include "nq/services/content/UpdateService.h"

#include <NqDawTranslations.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <optional>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

namespace
{
using nq::core::ErrorCode;
using nq::services::UpdateInfo;
using nq::services::UpdateService;

TEST (UpdateService, IsNewerComparesDottedNumbersPartByPart)
{
    struct Case
    {
        const char* candidate;
        const char* current;
        bool newer;
    };
    const Case cases[] = {
        { "1.10", "1.9", true },
        { "1.9", "1.10", false },
        { "1.0", "1.0.0", false },
        { "1.0.0", "1.0", false },
        { "1.0.1", "1.0", true },
        { "2.4", "2.3.7 (build 12, beta)", true },
        { "2.3.7", "2.3.7 (build 12)", false },
        { "v2", "1", false }, // "v2" reads as 0
        { "1.2.3", "1.2.3", false },
        { " 1.3 ", "1.2", true }, // the candidate is trimmed
        { "1..2", "1.0.1", true }, // an empty part counts 0
        { "1.2rc1", "1.1", true }, // only the leading integer counts
        { "1.-1", "1.0", false },
        { "0.2", "", true },
        { "99999999999999999999999", "1", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdateService::isNewer (c.candidate, c.current), c.newer) << c.candidate << " against " << c.current;
}

// One manifest and what parseManifest must make of it. When release is set, code and message are
// not looked at, so such cases leave them at their defaults.
struct ManifestCase
{
    const char* name;
    const char* manifest;
    std::optional<UpdateInfo> release; // else the error below
    ErrorCode code = ErrorCode::failed;
    const char* message = "";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would print the bytes of the struct.
void PrintTo (const ManifestCase& c, std::ostream* out) { *out << c.name; }

class ParseManifest : public testing::TestWithParam<ManifestCase>
{
};

TEST_P (ParseManifest, PicksTheReleaseOrFails)
{
    const auto& c = GetParam();
    // The part of the platform before the dash is the key looked for in a release list, here
    // "linux". An entry marked "linux-x64" is therefore passed over.
    const auto result = UpdateService::parseManifest (c.manifest, "linux-x64");
    if (c.release.has_value())
    {
        ASSERT_TRUE (result.has_value()) << result.error().message;
        EXPECT_EQ (result->version, c.release->version);
        EXPECT_EQ (result->url, c.release->url);
        EXPECT_EQ (result->date, c.release->date);
        EXPECT_EQ (result->channel, c.release->channel);
    }
    else
    {
        ASSERT_FALSE (result.has_value()) << result->version;
        EXPECT_EQ (result.error().code, c.code);
        EXPECT_EQ (result.error().message, c.message);
    }
}

// An array under "releases" makes the manifest a list; otherwise the top level is read as a single
// release. In a list, unusable entries are skipped and the highest version wins, so 1.10 is taken
// over 1.2, and the time of day is dropped from published_at. A single release has no other entry
// to fall back on, so a bad address there is an error of its own. The raw strings pass \t and \n
// on as JSON escapes, which become a real tab and line break only when parsed.
const ManifestCase manifestCases[] = {
    { "ReleaseListTakesOnlyThePlatformKey",
      R"({"releases":[
          {"platform":"windows","version":"9.0","url":"https://x/w.exe","published_at":"2026-12-01T10:00:00Z","file":"w.exe"},
          {"platform":"linux","version":"1.2","url":"https://x/l12.deb","published_at":"2026-11-01T10:00:00Z","file":"l12.deb"},
          {"platform":"linux","version":"1.10","url":"https://x/l110.deb","published_at":"2026-12-05T10:00:00Z","file":"l110.deb"},
          {"platform":"linux-x64","version":"8.0","url":"https://x/wrongkey","published_at":"","file":"a"},
          {"platform":"Linux","version":"7.0","url":"https://x/case","published_at":"","file":"a"}]})",
      UpdateInfo { "1.10", "https://x/l110.deb", "2026-12-05", "" } },
    { "AtEqualVersionsAnInstallerBeatsAZipAfterIt",
      R"({"releases":[
          {"platform":"linux","version":"2.0","url":"https://x/a.zip","published_at":"2026-12-01","file":"a.ZIP"},
          {"platform":"linux","version":"2.0","url":"https://x/a.tar.gz","published_at":"2026-12-02","file":"a.tar.gz"}]})",
      UpdateInfo { "2.0", "https://x/a.tar.gz", "2026-12-02", "" } },
    { "AtEqualVersionsAnInstallerBeatsAZipBeforeIt",
      R"({"releases":[
          {"platform":"linux","version":"2.0","url":"https://x/a.tar.gz","published_at":"2026-12-02","file":"a.tar.gz"},
          {"platform":"linux","version":"2.0","url":"https://x/a.zip","published_at":"2026-12-01","file":"a.zip"}]})",
      UpdateInfo { "2.0", "https://x/a.tar.gz", "2026-12-02", "" } },
    { "TiesKeepTheEarlierRelease",
      R"({"releases":[
          {"platform":"linux","version":"2.0","url":"https://x/first","file":"a.deb"},
          {"platform":"linux","version":"2.0.0","url":"https://x/second","file":"b.deb"}]})",
      UpdateInfo { "2.0", "https://x/first", "", "" } },
    { "ReleasesWithoutASafeHttpsAddressAreSkipped",
      R"({"releases":[
          {"platform":"linux","version":"5.0","url":"http://x/plain","file":"a"},
          {"platform":"linux","version":"5.0","url":"https://x/with blank","file":"a"},
          {"platform":"linux","version":"5.0","url":"https://x/tab\there","file":"a"},
          {"platform":"linux","version":"","url":"https://x/noversion","file":"a"},
          {"platform":"linux","version":"4.0","url":"HTTPS://x/ok","file":"a"}]})",
      UpdateInfo { "4.0", "HTTPS://x/ok", "", "" } },
    { "ReleaseListWithNothingForThePlatform",
      R"({"releases":[{"platform":"linux","version":"5.0","url":"http://x/plain","file":"a"},
                      {"platform":"windows","version":"5.0","url":"https://x/w","file":"a"}]})",
      std::nullopt, ErrorCode::notFound, "No version has been released for this platform yet." },
    { "EmptyReleaseList", R"({"releases":[]})", std::nullopt, ErrorCode::notFound,
      "No version has been released for this platform yet." },
    { "SingleRelease", R"({"version":"3.1","url":"https://x/t.deb","date":"2026-12-10","channel":"stable","extra":1})",
      UpdateInfo { "3.1", "https://x/t.deb", "2026-12-10", "stable" } },
    { "SingleReleaseWithReleasesNotAnArray", R"({"releases":"none","version":"3.1","url":"https://x/t.deb"})",
      UpdateInfo { "3.1", "https://x/t.deb", "", "" } },
    { "SingleReleaseOverPlainHttp", R"({"version":"3.1","url":"http://x/t.deb"})", std::nullopt,
      ErrorCode::invalidRequest, "Update manifest names no https download address." },
    { "SingleReleaseWithALineBreakInTheAddress", R"({"version":"3.1","url":"https://x/t.deb\nhttps://y"})",
      std::nullopt, ErrorCode::invalidRequest, "Update manifest names no https download address." },
    { "SingleReleaseWithoutUrl", R"({"version":"3.1"})", std::nullopt, ErrorCode::invalidRequest,
      "Update manifest incomplete (version and url expected)." },
    { "NotAnObject", R"(["3.1","https://x"])", std::nullopt, ErrorCode::invalidRequest,
      "Update manifest incomplete (version and url expected)." },
    { "NotJson", "<html>Gateway Timeout</html>", std::nullopt, ErrorCode::invalidRequest,
      "Update manifest incomplete (version and url expected)." },
};

// GoogleTest allows only letters, digits and underscores in these names and wants each one unique,
// so the case names are written without blanks.
INSTANTIATE_TEST_SUITE_P (UpdateService, ParseManifest, testing::ValuesIn (manifestCases),
                          [] (const testing::TestParamInfo<ManifestCase>& param)
                          { return std::string (param.param.name); });

// A platform name with no dash is used whole. The entry has neither date nor file name, so both
// may be missing.
TEST (UpdateService, PlatformNameWithoutDashIsTheKeyItself)
{
    const auto result = UpdateService::parseManifest (
        R"({"releases":[{"platform":"linux","version":"1","url":"https://x"}]})", "linux");
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->url, "https://x");
}

TEST (UpdateService, AutomaticCheckSettingFileRules)
{
    struct Case
    {
        const char* content; // null: no file
        bool enabled;
    };
    // Only the exact lower-case word "aus", with blanks and line ends around it trimmed, switches
    // the check off. Anything else, including an empty or missing file, leaves it on.
    const Case cases[] = {
        { nullptr, true },  { "", true },         { "an", true },          { "aus", false },
        { "aus\n", false }, { "aus\r\n", false }, { "  aus ", false },     { "AUS", true },
        { "Aus", true },    { "off", true },      { "ausschalten", true },
    };

    nq::test::ScratchFolder temporary;
    const auto file = temporary / "Updates.txt";
    // One service serves all cases while the file changes beneath it, so the setting has to be
    // read from the file at each call and not kept from the construction.
    const UpdateService service ({}, "1.0", file, "linux-x64");
    for (const auto& c : cases)
    {
        // The file of the case before must go first, or the case without a file would read its
        // text.
        file.deleteFile();
        if (c.content != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }
        EXPECT_EQ (service.isAutomaticCheckEnabled(), c.enabled) << (c.content != nullptr ? c.content : "(no file)");
    }

    // A FIFO is not read: the check stays on, and the start does not wait for a writer.
    file.deleteFile();
    // mkfifo fails when the path exists, hence the delete before it. Opening a FIFO to read blocks
    // until someone opens it to write, so a service that tried would hang here.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (service.isAutomaticCheckEnabled());
}

TEST (UpdateService, AutomaticCheckIsWrittenAsOneWordAndCreatesTheFolder)
{
    nq::test::ScratchFolder temporary;
    // The folder between the scratch folder and the file does not exist yet; the first write has
    // to create it.
    const auto file = (temporary / "Tolvane").getChildFile ("Updates.txt");
    UpdateService service ({}, "1.0", file, "linux-x64");

    service.setAutomaticCheckEnabled (false);
    EXPECT_EQ (file.loadFileAsString(), "aus");
    EXPECT_FALSE (service.isAutomaticCheckEnabled());

    service.setAutomaticCheckEnabled (true);
    EXPECT_EQ (file.loadFileAsString(), "an");
    EXPECT_TRUE (service.isAutomaticCheckEnabled());

    // With no file the choice has nowhere to be stored: switching off is accepted without an
    // error, and the check still reads as on.
    UpdateService withoutFile ({}, "1.0", {}, "linux-x64");
    withoutFile.setAutomaticCheckEnabled (false);
    EXPECT_TRUE (withoutFile.isAutomaticCheckEnabled());
}

// A missing address is an error and not an empty success, so a caller can tell "does not look for
// updates" from "nothing newer".
TEST (UpdateService, CheckWithoutAddressIsNotSupported)
{
    const auto result = UpdateService ({}, "1.0", {}, "linux-x64").check();
    ASSERT_FALSE (result.has_value());
    EXPECT_EQ (result.error().code, ErrorCode::unsupportedContent);
    EXPECT_EQ (result.error().message, "This build does not check for updates.");
}

// One answer of the server, the version that is running and the expected outcome. The status and
// body are served as given, so a case can pair an error status with a valid manifest.
struct CheckCase
{
    const char* name;
    int status;
    const char* body;
    const char* runningVersion;
    std::optional<const char*> newerVersion; // nullopt: an error of `code`; "" means: no update
    ErrorCode code = ErrorCode::failed;
};

void PrintTo (const CheckCase& c, std::ostream* out) { *out << c.name; }

class CheckAgainstServer : public testing::TestWithParam<CheckCase>
{
};

constexpr const char* releaseList = R"({"releases":[
    {"platform":"linux","version":"1.4.0","url":"https://x/t.deb","published_at":"2026-12-12T08:00:00Z","file":"t.deb"},
    {"platform":"windows","version":"2.0","url":"https://x/t.exe","published_at":"2026-12-12","file":"t.exe"}]})";

TEST_P (CheckAgainstServer, AsksTheReleasePathAndComparesVersions)
{
    const auto& c = GetParam();
    // The server must be up before the service is made, since urlFor gives the address to ask. It
    // lives to the end of the test, past the check.
    nq::test::LocalHttpServer server (c.status, c.body);
    const UpdateService service (server.urlFor ("/v1/releases/?product=tolvane"), c.runningVersion, {}, "linux-x64");

    const auto result = service.check();

    // Compares the whole list, so exactly one request was made, with path and query unchanged. It
    // stands before the branch so that it holds for the failing cases too.
    EXPECT_EQ (server.requestLines(), juce::StringArray ("GET /v1/releases/?product=tolvane HTTP/1.1"));
    if (!c.newerVersion.has_value())
    {
        ASSERT_FALSE (result.has_value());
        EXPECT_EQ (result.error().code, c.code);
        return;
    }
    ASSERT_TRUE (result.has_value()) << result.error().message;
    if (juce::String (*c.newerVersion).isEmpty())
    {
        EXPECT_FALSE (result->has_value());
    }
    else
    {
        ASSERT_TRUE (result->has_value());
        EXPECT_EQ ((*result)->version, *c.newerVersion);
        // The date is the same for every case that reports a release; a new case of that kind
        // needs a body whose chosen release has this day.
        EXPECT_EQ ((*result)->date, "2026-12-12");
    }
}

// Running 1.3.9 is older than 1.4.0 because 3 is less than 4, while 1.4 equals it and 1.10 is
// beyond it. A list with no usable entry for the platform counts as no update, but a single
// release with a bad address stays an error. The last case sends a good manifest with status 500:
// the status decides and the body is not used.
const CheckCase checkCases[] = {
    { "NewerReleaseIsReported", 200, releaseList, "1.3.9 (beta, abc123)", "1.4.0" },
    { "CurrentBuildHasNoUpdate", 200, releaseList, "1.4", "" },
    { "NewerBuildHasNoUpdate", 200, releaseList, "1.10", "" },
    { "NothingForThePlatformIsNoUpdate", 200, R"({"releases":[{"platform":"linux","version":"9","url":"http://x"}]})",
      "1.0", "" },
    { "BadSingleReleaseIsAnError", 200, R"({"version":"9","url":"http://x"})", "1.0", std::nullopt,
      ErrorCode::invalidRequest },
    { "NotFoundStatusMeansUnreachable", 404, "{}", "1.0", std::nullopt, ErrorCode::fileAccess },
    { "ServerErrorMeansUnreachable", 500, releaseList, "1.0", std::nullopt, ErrorCode::fileAccess },
};

INSTANTIATE_TEST_SUITE_P (UpdateService, CheckAgainstServer, testing::ValuesIn (checkCases),
                          [] (const testing::TestParamInfo<CheckCase>& param)
                          { return std::string (param.param.name); });

TEST (UpdateService, AnAnswerTooLargeOrNestedTooDeeplyFailsTheCheck)
{
    // Each answer names a newer release: one that is read in spite of its size or depth reports it.
    const juce::String release = R"({"releases":[{"platform":"linux","version":"9.0","url":"https://x/t.deb",)"
                                 R"("published_at":"2026-12-12","file":"t.deb"}])";
    // Blanks before the closing brace are harmless to JSON, so only the size changes. The text is
    // ASCII, so characters are bytes: the release, then totalBytes less its length less 1 blanks,
    // then 1 brace make exactly totalBytes.
    const auto padded = [&] (int totalBytes)
    { return release + juce::String::repeatedString (" ", totalBytes - release.length() - 1) + "}"; };
    // The outer object is the first level, so depth - 1 arrays go inside it: nested (32) is one
    // object and 31 arrays. The release list itself is only three levels deep and never sets the
    // maximum.
    const auto nested = [&] (int depth)
    {
        return release + R"(,"notes":)" + juce::String::repeatedString ("[", depth - 1) +
               juce::String::repeatedString ("]", depth - 1) + "}";
    };
    struct Case
    {
        const char* name;
        juce::String body;
        const char* error; // nullptr: the release is reported
    };
    // The limits are met exactly and then passed by one: 1048576 bytes and 32 levels are read,
    // 1048577 bytes and 33 levels are not. The deepest case is about 400000 bytes, well under the
    // size limit, so it is the depth that turns it down.
    const Case cases[] = {
        { "as large as a manifest may be", padded (1024 * 1024), nullptr },
        { "one byte larger", padded (1024 * 1024 + 1), "Update manifest too large." },
        { "far larger", padded (8 * 1024 * 1024), "Update manifest too large." },
        { "as deep as a manifest may be", nested (32), nullptr },
        { "one level deeper", nested (33), "Update manifest nested too deeply." },
        { "deep enough to overflow the parser's stack", nested (200000), "Update manifest nested too deeply." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        nq::test::LocalHttpServer server (200, c.body);
        const auto result =
            UpdateService (server.urlFor ("/v1/releases/?product=tolvane"), "1.0", {}, "linux-x64").check();
        if (c.error == nullptr)
        {
            ASSERT_TRUE (result.has_value()) << result.error().message;
            ASSERT_TRUE (result->has_value());
            EXPECT_EQ ((*result)->version, "9.0");
            continue;
        }
        ASSERT_FALSE (result.has_value());
        // Both limits give the same code, so only the message tells which one was hit.
        EXPECT_EQ (result.error().code, ErrorCode::unsupportedContent);
        EXPECT_EQ (result.error().message, c.error);
    }
}

TEST (UpdateService, UnreachableServerIsAFileAccessError)
{
    // A port bound but never listened on refuses every connection, and no test running beside this one
    // can take it while it is held (a port merely closed again could be handed to another server).
    struct HeldSocket
    {
        // Closed by the destructor, so the port stays held until the test ends, also when an
        // assertion returns early.
        int fd;
        ~HeldSocket() { ::close (fd); }
    } const held { ::socket (AF_INET, SOCK_STREAM, 0) };
    const int refusing = held.fd;
    ASSERT_GE (refusing, 0);
    sockaddr_in where {};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t size = sizeof (where);
    // The port in the zeroed address is 0, so the system picks a free one. getsockname then writes
    // the chosen port back into the same struct, in network byte order, which is why ntohs is
    // needed for the address text.
    ASSERT_EQ (::bind (refusing, reinterpret_cast<const sockaddr*> (&where), sizeof (where)), 0);
    ASSERT_EQ (::getsockname (refusing, reinterpret_cast<sockaddr*> (&where), &size), 0);
    const auto address = "http://127.0.0.1:" + juce::String (ntohs (where.sin_port)) + "/v1/releases/?product=tolvane";
    const auto result = UpdateService (address, "1.0", {}, "linux-x64").check();
    ASSERT_FALSE (result.has_value());
    EXPECT_EQ (result.error().code, ErrorCode::fileAccess);
    EXPECT_EQ (result.error().message, "Update server not reachable.");
}

TEST (UpdateService, ACheckWaitingForASilentServerStopsWhenAskedAndFailsAsUnreachable)
{
    static constexpr const char* newerRelease =
        R"({"releases":[{"platform":"linux","version":"9.0","url":"https://x/t.deb","published_at":"2026-12-12","file":"t.deb"}]})";
    // A server that takes the connection and never answers: the check waits until it is stopped.
    juce::StreamingSocket listener;
    // Port 0 asks for any free port, and getBoundPort tells which one it became.
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    const auto address = "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/v1/releases/";

    // Shared by both threads: the check watches it while this thread sets it. It is declared
    // before the thread so that it outlives the check.
    nq::services::UpdateCheckStop stop;
    // Three layers: the outer optional is empty until the thread has stored something, the Result
    // is the error or success of the check, and the inner optional is the newer release, if there
    // is one. The thread writes it without a lock, so it may be read only after the join.
    std::optional<nq::core::Result<std::optional<UpdateInfo>>> result;
    std::thread checking ([&] { result = UpdateService (address, "1.0", {}, "linux-x64").check (&stop); });
    // Returns once the check has connected, so the stop reaches a check that is under way and not
    // one that has yet to begin.
    const std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
    ASSERT_NE (connection, nullptr);
    stop.stop();
    // The answer comes after the stop: a stopped check has dropped its connection and never reads it.
    std::signal (SIGPIPE, SIG_IGN);
    // The answer is complete and names 9.0, newer than the running 1.0. A check that still read it
    // would succeed and fail the test below.
    const auto answer = juce::String ("HTTP/1.1 200 OK\r\nContent-Length: ") +
                        juce::String ((int)std::strlen (newerRelease)) + "\r\n\r\n" + newerRelease;
    // The result is not looked at, because the write may succeed or fail depending on how far the
    // check has closed its side.
    connection->write (answer.toRawUTF8(), (int)answer.getNumBytesAsUTF8());
    checking.join();
    ASSERT_TRUE (result.has_value());
    ASSERT_FALSE (result->has_value());
    EXPECT_EQ (result->error().message, "Update server not reachable.");

    // Stopped before it starts, a check fails at once.
    const auto early = UpdateService (address, "1.0", {}, "linux-x64").check (&stop);
    // The listener is still open and still silent, so this failure comes from the stop, which
    // stays in force after the first check, and not from a refused connection.
    ASSERT_FALSE (early.has_value());
    EXPECT_EQ (early.error().code, ErrorCode::fileAccess);
}
} // namespace

namespace
{
TEST (UpdateService, ErrorTextsFollowTheInterfaceLanguage)
{
    // setCurrentMappings takes ownership of the new object, so nothing is deleted here. The
    // mappings are global to the process.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        juce::String::fromUTF8 (NqDawTranslations::de_txt, NqDawTranslations::de_txtSize), false));
    const auto result = UpdateService ({}, "1.0", {}, "linux-x64").check();
    // Put back before the assertions, because a failing ASSERT returns at once and would leave the
    // other tests comparing English texts with German ones. The error already holds its translated
    // text, so it can still be compared afterwards.
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    ASSERT_FALSE (result.has_value());
    EXPECT_EQ (result.error().message, "Dieser Build sucht nicht nach Updates.");
}
} // namespace

namespace
{
// Looks only at the address built into the program and sends no request. juce::URL splits the
// query from the path, so the sub path has no leading slash and no question mark, and the
// parameter names and values come as two lists. The host is only required to be there, so it can
// change without touching this test.
TEST (UpdateService, TheProgramAsksItsReleaseHostOverHttpsForTolvane)
{
    const juce::URL address (nq::app::releaseManifestAddress());
    EXPECT_EQ (address.getScheme(), "https");
    EXPECT_TRUE (address.getDomain().isNotEmpty());
    EXPECT_EQ (address.getSubPath(), "v1/releases/");
    EXPECT_EQ (address.getParameterNames(), juce::StringArray ("product"));
    EXPECT_EQ (address.getParameterValues(), juce::StringArray ("tolvane"));
}
} // namespace
