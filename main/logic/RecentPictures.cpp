#include "main/logic/RecentPictures.h"

#include <algorithm>

void RecentPictures::Shown(const std::string& path)
{
    const auto found = std::find(m_paths.begin(), m_paths.end(), path);
    if (found != m_paths.end())
        m_paths.erase(found);
    else if (m_paths.size() == kCapacity)
        m_paths.pop_back();
    m_paths.insert(m_paths.begin(), path);
}

void RecentPictures::Restore(std::vector<std::string> paths)
{
    m_paths.clear();
    // Oldest first, so the newest ends up in front and doubles collapse.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        Shown(*it);
}
