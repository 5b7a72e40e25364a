#pragma once

#include <QIcon>

// The application's icon: a framed landscape, drawn so that no file can be missing.
QIcon ApplicationIcon();
