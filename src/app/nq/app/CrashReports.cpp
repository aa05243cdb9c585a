#include "nq/app/CrashReports.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace nq::app
{
namespace
{
constexpr int maxFrames = 128;

// Filled once at installation; the handler only reads it.
struct CrashSetup
{
    char reportFolder[PATH_MAX] {};
    char logFile[PATH_MAX] {};
    long utcOffsetSeconds = 0; // local time = UTC + offset, taken at start (a DST change later is not followed)
    bool ready = false;
};

CrashSetup setup;
char reportPath[PATH_MAX + 64];
std::atomic<pid_t> crashingThread { 0 };

bool copyPath (char (&target)[PATH_MAX], const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto* utf8 = path.toRawUTF8();
    const auto length = std::strlen (utf8);
    if (length + 1 > sizeof (target))
        return false;
    std::memcpy (target, utf8, length + 1);
    return true;
}

void writeAll (int fd, const char* data, size_t length)
{
    while (length > 0)
    {
        const auto written = ::write (fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= (size_t)written;
    }
}

void writeText (int fd, const char* text) { writeAll (fd, text, std::strlen (text)); }

// Appends a number with at least `digits` digits to `out` at `pos`.
void appendNumber (char* out, size_t& pos, long value, int digits)
{
    char reversed[24];
    int count = 0;
    do
    {
        reversed[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < (int)sizeof (reversed));
    while (count < digits)
        reversed[count++] = '0';
    while (count > 0)
        out[pos++] = reversed[--count];
}

// "%Y-%m-%d %H-%M-%S" of a local time given as seconds since the epoch; no library call (localtime locks).
void formatTimeStamp (long long localSeconds, char* out)
{
    long long days = localSeconds / 86400;
    long long secondsOfDay = localSeconds % 86400;
    if (secondsOfDay < 0)
    {
        secondsOfDay += 86400;
        --days;
    }

    // Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shiftedMonth = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const long long month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    size_t pos = 0;
    appendNumber (out, pos, (long)year, 4);
    out[pos++] = '-';
    appendNumber (out, pos, (long)month, 2);
    out[pos++] = '-';
    appendNumber (out, pos, (long)day, 2);
    out[pos++] = ' ';
    appendNumber (out, pos, (long)(secondsOfDay / 3600), 2);
    out[pos++] = '-';
    appendNumber (out, pos, (long)(secondsOfDay / 60 % 60), 2);
    out[pos++] = '-';
    appendNumber (out, pos, (long)(secondsOfDay % 60), 2);
    out[pos] = '\0';
}

// Creates the folder and any missing parents.
void makeFolders (const char* path)
{
    char partial[PATH_MAX];
    const auto length = std::strlen (path);
    for (size_t i = 1; i <= length; ++i)
    {
        if (path[i] == '/' || path[i] == '\0')
        {
            std::memcpy (partial, path, i);
            partial[i] = '\0';
            ::mkdir (partial, 0755);
        }
    }
}

// Copies what is waiting in the pipe to the file, with CR LF line ends.
void copyWithCrLf (int pipeRead, int fd)
{
    char in[512];
    char out[1024];
    for (;;)
    {
        const auto got = ::read (pipeRead, in, sizeof (in));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;

        size_t pos = 0;
        for (ssize_t i = 0; i < got; ++i)
        {
            if (in[i] == '\n')
                out[pos++] = '\r';
            out[pos++] = in[i];
        }
        writeAll (fd, out, pos);
    }
}

// backtrace_symbols_fd writes LF line ends: each frame passes through a pipe to gain its CR.
void writeBacktrace (int fd)
{
    void* frames[maxFrames];
    const int count = ::backtrace (frames, maxFrames);

    int pipeEnds[2];
    if (::pipe2 (pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0)
    {
        ::backtrace_symbols_fd (frames, count, fd);
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        ::backtrace_symbols_fd (frames + i, 1, pipeEnds[1]);
        copyWithCrLf (pipeEnds[0], fd);
    }

    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}
} // namespace

void installCrashHandler (const juce::File& reportFolder, const juce::File& logFile)
{
    setup.ready = false;

    const auto now = ::time (nullptr);
    std::tm local {};
    ::localtime_r (&now, &local);
    setup.utcOffsetSeconds = local.tm_gmtoff;

    const bool pathsFit = copyPath (setup.reportFolder, reportFolder) && copyPath (setup.logFile, logFile);

    // The first backtrace loads the unwinder (and allocates); inside the handler it must not.
    void* warmUp[4];
    ::backtrace (warmUp, 4);

    setup.ready = pathsFit;
    juce::SystemStats::setApplicationCrashHandler (writeCrashReport);
}

void writeCrashReport (void*)
{
    // A second crashing thread waits here; the framework kills the process once the first is done.
    // A fault inside the handler itself returns at once, so the process still gets killed.
    const auto self = (pid_t)::syscall (SYS_gettid);
    pid_t first = 0;
    if (!crashingThread.compare_exchange_strong (first, self))
    {
        if (first == self)
            return;
        for (;;)
            ::pause();
    }

    if (!setup.ready)
        return;

    char stamp[40];
    formatTimeStamp ((long long)::time (nullptr) + setup.utcOffsetSeconds, stamp);

    size_t pos = 0;
    const auto append = [&pos] (const char* text)
    {
        const auto length = std::strlen (text);
        if (pos + length < sizeof (reportPath))
        {
            std::memcpy (reportPath + pos, text, length);
            pos += length;
        }
    };
    append (setup.reportFolder);
    append ("/Absturz ");
    append (stamp);
    append (".txt");
    reportPath[pos] = '\0';

    makeFolders (setup.reportFolder);

    const int report = ::open (reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (report >= 0)
    {
        writeBacktrace (report);
        ::close (report);
    }

    if (setup.logFile[0] != '\0')
    {
        const int log = ::open (setup.logFile, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (log >= 0)
        {
            writeText (log, "Absturz, Bericht: ");
            writeText (log, reportPath);
            writeText (log, "\r\n");
            ::close (log);
        }
    }
}
} // namespace nq::app
