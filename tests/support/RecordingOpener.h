#pragma once
// A stand-in xdg-open, first on PATH while one of these lives, that records
// its arguments (one NUL-terminated string each), so a test sees exactly what
// the desktop's opener would have been given.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class RecordingOpener {
public:
    RecordingOpener();
    ~RecordingOpener();
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    const std::string& Path() const { return m_opener; }
    // The arguments of the next run, waiting up to `timeout`; nullopt when
    // it did not run in that time.
    std::optional<std::vector<std::string>> NextRun(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    std::string m_opener;
    std::string m_record;
    std::string m_savedPath;
};

} // namespace testsupport
