#pragma once
// The primary screen's size in physical pixels, as the wallpaper is prepared
// for it: asked afresh each time (screens come and go).

#include "common/Settings.h"

// {0, 0} when there is no screen.
Settings::ScreenSize PrimaryScreenSize();
