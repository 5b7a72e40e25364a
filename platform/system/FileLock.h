#pragma once
// Stand-in for a named mutex: an exclusive lock on "<name>.lock" in this
// user's private runtime folder, shared by every process of the user. The
// kernel drops it when its holder ends, crashed or not; the descriptor is
// closed on exec, so a program the holder starts never keeps it. Two locks of
// one process on the same name exclude each other as two processes do.

#include <optional>
#include <string_view>

namespace platform {

class FileLock {
public:
    enum class Wait { UntilFree, No };

    // Takes the lock on `name`, a plain name: not empty, no '/', no NUL.
    // UntilFree waits, through signals, until the holder lets go; No tries
    // once. nullopt when the lock is held elsewhere and `wait` is No, when
    // the name is refused, or when the runtime folder or the lock file cannot
    // be had.
    static std::optional<FileLock> Acquire(std::string_view name, Wait wait);

    // Whether someone holds the lock on `name` at this moment, asked without
    // taking it, so a concurrent Acquire is never turned away by the
    // question. The answer can be out of date as soon as it is given.
    static bool IsHeld(std::string_view name);

    FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : m_fd(fd) {}
    int m_fd;
};

} // namespace platform
