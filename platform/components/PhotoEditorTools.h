#pragma once
// The pixel work of the photo editor's tools, on 8-bit R, G, B matrices. Each edit is a value
// (PhotoEdit) so that an editing session can record what the user did on the shown picture and
// replay it on a larger copy of the same picture: crop rectangles are therefore fractions of the
// picture they cut, not pixels.
#include <opencv2/core.hpp>

#include <string>

struct PhotoEdit {
    enum class Kind { TurnLeft, TurnRight, Mirror, Crop, AutoLevels, Adjust };
    Kind kind = Kind::AutoLevels;
    cv::Rect2d crop;         // Crop: x, y, width, height as fractions (0..1) of the picture
    double brightness = 0;   // Adjust: added to every channel, -255..255
    double contrast = 1;     // Adjust: gain around mid-grey, 0..4

    static PhotoEdit of(Kind kind) {
        PhotoEdit edit;
        edit.kind = kind;
        return edit;
    }
    static PhotoEdit turnLeft() { return of(Kind::TurnLeft); }
    static PhotoEdit turnRight() { return of(Kind::TurnRight); }
    static PhotoEdit mirror() { return of(Kind::Mirror); }
    static PhotoEdit autoLevels() { return of(Kind::AutoLevels); }
    static PhotoEdit cropTo(cv::Rect2d fraction) {
        PhotoEdit edit = of(Kind::Crop);
        edit.crop = fraction;
        return edit;
    }
    static PhotoEdit adjust(double brightness, double contrast) {
        PhotoEdit edit = of(Kind::Adjust);
        edit.brightness = brightness;
        edit.contrast = contrast;
        return edit;
    }
};

// The edit applied to an 8-bit picture of 1 or 3 channels; the input is left alone. An empty
// input gives an empty result; a crop is clipped to the picture and keeps at least one pixel.
cv::Mat applyPhotoEdit(const cv::Mat& picture, const PhotoEdit& edit);

// The largest rectangle of the proportions width : height centred in a picture of the size, as
// fractions of it (the whole picture for proportions that are not positive and finite).
cv::Rect2d centredCropForProportions(cv::Size picture, double width, double height);

// The pixel rectangle a fractional one covers in a picture of the size: rounded to whole pixels,
// clipped to the picture, at least one pixel wide and high.
cv::Rect pixelRectForFraction(cv::Size picture, const cv::Rect2d& fraction);

// How much of each end of a channel's histogram automatic levels leave out: a few stray pixels
// should not stop a stretch.
inline constexpr double kAutoLevelsClipFraction = 0.005;
