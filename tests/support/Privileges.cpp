/*
 * Takes abilities away from the running test for the length of a scope: the capabilities that
 * bypass file permissions, or the ability to grow files past a limit. Constructors save the old
 * state and destructors put it back, so nested guards must end in reverse order.
 */
#include "tests/support/Privileges.h"

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr unsigned Bit(int cap) { return 1u << (cap % 32); }

bool Get(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool Set(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

ScopedFilePermissionsEnforced::ScopedFilePermissionsEnforced()
{
    __user_cap_data_struct data[2]{};
    if (!Get(data))
        return;
    m_savedEffective[0] = data[0].effective;
    m_savedEffective[1] = data[1].effective;
    // Only the effective set shrinks; the permitted set keeps these bits, which lets the
    // destructor raise them again.
    data[0].effective &= ~(Bit(CAP_DAC_OVERRIDE) | Bit(CAP_DAC_READ_SEARCH) | Bit(CAP_FOWNER));
    m_changed = Set(data);
}

ScopedFilePermissionsEnforced::~ScopedFilePermissionsEnforced()
{
    if (!m_changed)
        return;
    __user_cap_data_struct data[2]{};
    if (!Get(data))
        return;
    data[0].effective = m_savedEffective[0];
    data[1].effective = m_savedEffective[1];
    Set(data);
}

ScopedFileSizeLimit::ScopedFileSizeLimit(unsigned long long bytes)
{
    // Ignored before the limit drops, so an oversized write returns an error instead of killing
    // the test.
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_savedCurrent = limit.rlim_cur;
    m_savedMaximum = limit.rlim_max;
    // The hard limit stays, since an unprivileged process could not raise it again.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    const rlimit limit{m_savedCurrent, m_savedMaximum};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_savedHandler);
}

} // namespace testsupport
