#pragma once
// Internal to the image core: a picture drawn into a rectangle of an otherwise transparent image
// context (scale 1). nullptr for a null picture or a size that gives no context.
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/UIImage.h"

#include <memory>

std::shared_ptr<UIImage> drawOnTransparentCanvas(const std::shared_ptr<UIImage>& image, CGSize canvas, CGRect rect);
