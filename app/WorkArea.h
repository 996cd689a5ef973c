#pragma once
// The work area both the editor and the picture-source screen show pictures in: 320 points
// wide between a top and a bottom bar of ADOPT_BOTTOM_HEIGHT points each.
#include "app/Layout.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>

class UIImage;

// Height of each bar; the work area lies between them.
inline constexpr int32_t ADOPT_BOTTOM_HEIGHT = static_cast<int32_t>(kBarHeight);

// The frame that shows the picture in the work area of the main screen: fitted without
// enlarging, aspect kept, centred, computed in single precision in a fixed order so both screens
// place a picture on the same points. A nil picture gets a zero-size frame at the centre. Logs
// the work area's bottom edge and the bar height.
CGRect fitPictureInWorkArea(const std::shared_ptr<UIImage>& image);
