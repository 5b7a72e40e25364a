/*
 * Puts a shell script named xdg-open ahead of the real one on PATH and hands its runs to the test.
 * The script writes its arguments to a side file and renames it, so NextRun sees a complete record
 * or none; NextRun then deletes it, so the next wait is for a new run.
 */
#include "tests/support/RecordingOpener.h"

#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

RecordingOpener::RecordingOpener()
{
    const std::string bin = MakeFolder("opener-bin");
    m_opener = bin + "xdg-open";
    m_record = TestRoot() + "/opened";
    WriteFile(m_opener,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + m_record + ".part'\n"
        "mv '" + m_record + ".part' '" + m_record + "'\n");
    ::chmod(m_opener.c_str(), 0755);
    const char* path = std::getenv("PATH");
    m_savedPath = path ? path : "";
    ::setenv("PATH", (bin.substr(0, bin.size() - 1) + ":" + m_savedPath).c_str(), 1);
}

RecordingOpener::~RecordingOpener()
{
    ::setenv("PATH", m_savedPath.c_str(), 1);
}

std::optional<std::vector<std::string>> RecordingOpener::NextRun(std::chrono::milliseconds timeout)
{
    if (!WaitUntil([&] { return ::access(m_record.c_str(), F_OK) == 0; }, timeout))
        return std::nullopt;
    const std::string bytes = ReadFile(m_record);
    ::unlink(m_record.c_str());
    std::vector<std::string> arguments;
    // Splits at the NUL that ends each argument: "a\0\0" gives "a" and an empty string, so empty
    // arguments are kept.
    for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(bytes.substr(start, end - start));
    return arguments;
}

} // namespace testsupport
