/*
 * Finds the guide with the same folder search that language files use.
 */
#include "main/logic/UserGuide.h"

#include "platform/system/SystemFolder.h"

std::string UserGuideFile(const std::string& systemFolder)
{
    return platform::FindSystemFile(platform::SystemFoldersFor(systemFolder), kUserGuideFileName);
}
