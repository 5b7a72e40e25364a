#include "common/VslTools.h"

#include "platform/shell/ShellOpen.h"

namespace VslTools {

void ShellOpen(std::string_view target, std::string_view parameters, std::string_view folder, int /*showCommand*/)
{
    platform::ShellOpen(std::string(target), std::string(parameters), std::string(folder));
}

} // namespace VslTools
