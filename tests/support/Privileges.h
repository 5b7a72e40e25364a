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

} // namespace testsupport
