#pragma once

#include <QIcon>

// The application's artwork, rendered by the build from the SVG drawings the
// icon theme installs and built into the program, so no file can be missing.
// The window and the about box show the coloured icon.
QIcon ApplicationIcon();
// The notification area's monochrome variant: a light shape with a dark rim
// that reads on light and dark panels.
QIcon TrayIcon();
