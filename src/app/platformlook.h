// What the window takes from the platform: its font and the scroll-bar colour of
// the "Combine" blend mode.
#pragma once

#include <QFont>

#include "core/base/types.h"

// Tahoma 8 pt where the platform has it, else the platform's sans of that size.
QFont WindowFont();

// The system's scroll-bar colour on Windows, the core's light grey elsewhere; opaque.
velmora::Rgba32 ScrollBarColor();
