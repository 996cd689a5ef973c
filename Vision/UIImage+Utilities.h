#pragma once
// Picture utilities that extend UIImage: a zigzag split in two, a crop that fills a size (with
// rounded corners on request) and a line of text drawn onto a picture. No screen calls them.
// Stateless; any thread.
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/UIImage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class UIColor;

class UIImage_SplitImageIntoTwoParts {
public:
    UIImage_SplitImageIntoTwoParts() = delete;
    // Left and right part, each of the picture's point size at the main screen's scale and
    // transparent outside its part. The seam runs from top to bottom in ten equal steps, w / 20
    // to either side of the middle, starting left. Null pictures for a null or empty picture.
    static std::array<std::shared_ptr<UIImage>, 2> splitImageIntoTwoParts(const std::shared_ptr<UIImage>& image);
};

class UIImage_Cut {
public:
    UIImage_Cut() = delete;
    // A picture of `size` (points, scale 1) that the picture covers, aspect kept and centred;
    // what overflows is cut off. nullptr for a null picture or an empty size.
    static std::shared_ptr<UIImage> clipImageWithScaleWithsize(const std::shared_ptr<UIImage>& image, CGSize size);
    // The same, then rounded by the picture-utility component.
    static std::shared_ptr<UIImage> clipImageWithScaleWithsize_roundedCornerImage_borderSize(
        const std::shared_ptr<UIImage>& image, CGSize size, int32_t cornerSize, int32_t borderSize);
    // Where the picture is drawn inside `size` when it covers it (exposed for its arithmetic).
    static CGRect coverRect(CGSize picture, CGSize size);
};

class UIImage_Text {
public:
    UIImage_Text() = delete;
    // The picture (point size truncated, scale 1) with the text drawn at (x, y) in its own
    // coordinates (origin bottom-left, y up), the font chosen by name. Every byte of the text's
    // UTF-8 form is shown as a Mac Roman character, so only plain ASCII comes out as written.
    // nullptr for a null or empty picture.
    static std::shared_ptr<UIImage> addText_XPos_YPos_fontName_fontSize_fontColor(
        const std::shared_ptr<UIImage>& image, const std::string& text, int32_t x, int32_t y,
        const std::string& fontName, float fontSize, const std::shared_ptr<UIColor>& fontColor);
};
