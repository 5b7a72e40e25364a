#pragma once
// An exclusive lock on a file in this user's private runtime folder, shared
// by every process of the user: the stand-in for a named mutex. The kernel
// drops it when its holder ends, crashed or not.

#include <optional>
#include <string_view>

namespace platform {

class RuntimeLock {
public:
    enum class Wait { UntilFree, No };

    // nullopt when the lock is held elsewhere and `wait` is No, or when the
    // lock file cannot be opened (no private runtime folder).
    static std::optional<RuntimeLock> Acquire(std::string_view name, Wait wait);

    RuntimeLock(RuntimeLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    RuntimeLock& operator=(RuntimeLock&&) = delete;
    RuntimeLock(const RuntimeLock&) = delete;
    RuntimeLock& operator=(const RuntimeLock&) = delete;
    ~RuntimeLock();

private:
    explicit RuntimeLock(int fd) : m_fd(fd) {}
    int m_fd;
};

} // namespace platform
