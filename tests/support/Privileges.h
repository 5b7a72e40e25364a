#pragma once

namespace testsupport {

// Tests run as root in CI, and root writes into read-only folders. While one
// of these lives, the calling thread loses the capabilities that override
// file permissions, so a chmod 0555 folder really refuses writes.
class ScopedFilePermissionsEnforced {
public:
    ScopedFilePermissionsEnforced();
    ~ScopedFilePermissionsEnforced();
    ScopedFilePermissionsEnforced(const ScopedFilePermissionsEnforced&) = delete;
    ScopedFilePermissionsEnforced& operator=(const ScopedFilePermissionsEnforced&) = delete;

private:
    unsigned m_savedEffective[2] = {0, 0};
    bool m_changed = false;
};

// A full disk for writes that grow a file past `bytes`: while one lives, such
// a write fails with EFBIG ("File too large") instead of raising SIGXFSZ.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(unsigned long long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    unsigned long long m_savedCurrent = 0;
    unsigned long long m_savedMaximum = 0;
    void (*m_savedHandler)(int) = nullptr;
};

} // namespace testsupport
