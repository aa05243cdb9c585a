#pragma once

#include <set>
#include <string>

namespace nq::sfz
{
/** The log lines of one load: at most 20 reach the application log, then a
    count of the rest; each unsupported opcode is named once. Message thread. */
class LoadLog
{
public:
    static constexpr int maxLines = 20;

    void write (const std::string& line);

    /** Logs "SFZ: unsupported opcode <name>" the first time a name comes up. */
    void unsupportedOpcode (const std::string& name);

    /** Writes the count of suppressed lines, if any; call once at the end of the load. */
    void finish();

    int getLinesWritten() const noexcept { return written; }

private:
    std::set<std::string> namedOpcodes;
    int written = 0;
    int suppressed = 0;
};
} // namespace nq::sfz
