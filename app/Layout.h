#pragma once
// The screens' layout numbers, in points: the screens are made for a portrait phone 320 points
// wide, with a 44-point bar at the top and another at the bottom; H, the screen's height, is the
// main screen's (480 or 568).
#include "platform/graphics/CGGeometry.h"

inline constexpr CGFloat kScreenWidth = 320;
inline constexpr CGFloat kBarHeight = 44;
// Both bars together: what the work area leaves of the screen's height.
inline constexpr CGFloat kBarsHeight = 2 * kBarHeight;

// The area between the two bars of a screen H points high.
inline CGRect workAreaFrame(CGFloat H) { return CGRectMake(0, kBarHeight, kScreenWidth, H - kBarsHeight); }
