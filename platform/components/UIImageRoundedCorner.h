#pragma once
// The picture-utility component's rounded-corner operation: a copy of the picture, of the same
// size and scale, with its corners rounded and a transparent border around it.
#include "platform/graphics/UIImage.h"

#include <cstdint>
#include <memory>

// cornerSize is the corner radius and borderSize the width of the transparent margin, both in
// points; negative values count as 0 and the radius is cut to half the shorter inner side.
// nullptr for a null or empty picture.
std::shared_ptr<UIImage> roundedCornerImage_borderSize(const std::shared_ptr<UIImage>& image, int32_t cornerSize,
                                                       int32_t borderSize);
