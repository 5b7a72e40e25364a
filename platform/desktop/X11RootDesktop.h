#pragma once
// Plain X11 sessions: the picture becomes the root window's background
// pixmap, announced through _XROOTPMAP_ID and ESETROOT_PMAP_ID so that
// compositors and terminals see it too.
//
// Each change uses a connection of its own that ends with the change, its
// pixmap kept by RetainPermanent: the next setter (ours or another program)
// frees it by killing that connection's resources, which never touches a
// connection of a running program. The previous setter's pixmap is freed
// only when both root atoms name it; one named by _XROOTPMAP_ID alone may
// belong to a live program.

#include "platform/desktop/Desktop.h"

#include <string>
#include <vector>

namespace platform {

class X11RootDesktop : public Desktop {
public:
    // `display` as in $DISPLAY; empty means the default.
    explicit X11RootDesktop(std::string display) : m_display(std::move(display)) {}
    // Draws the picture (request.Picture, else the file decoded) on every
    // monitor, stretched to fill it or centred on black. Throws DesktopError
    // for a picture that does not decode, without a usable X server, or when
    // the server refused the pixmap.
    void SetWallpaper(const WallpaperRequest& request) override;

private:
    std::string m_display;
};

// The connectors (e.g. "HDMI-1") of the connected outputs that show a
// picture, as RandR names them; empty when there is no X server or no RandR.
std::vector<std::string> ConnectedOutputNames(const std::string& display);

} // namespace platform
