#include "platform/system/DebugLog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace platform {

bool DebugLogEnabled() noexcept
{
    static const bool enabled = [] {
        const char* value = std::getenv("VISTRELLO_DEBUG");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

void DebugLog(std::string_view line) noexcept
{
    if (!DebugLogEnabled())
        return;
    try {
        std::string text = program_invocation_short_name;
        text.append(": ").append(line).push_back('\n');
        // stderr may be closed or a full pipe: the program goes on regardless.
        [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    } catch (const std::bad_alloc&) {
    }
}

} // namespace platform
