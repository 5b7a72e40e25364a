#include "platform/system/ThreadPriority.h"

#include "platform/system/DebugLog.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

void LowerThisThreadsPriority()
{
    // On Linux a nice value belongs to a thread, named by its thread id.
    constexpr int kBackgroundNice = 10;
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNice) != 0)
        DebugLog(std::string("cannot lower a worker thread's priority: ") + std::strerror(errno));
}

} // namespace platform
