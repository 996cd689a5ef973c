// Blend: the piece overlay's frame becomes a rectangle of background pixels; the piece's own
// pixels and its weights are scaled to it and blended into the background through Laplacian
// pyramids. The result is what the share screen and the photo editor work on.
#include "app/ViewController.h"

#include "app/GlobalData.h"
#include "Vision/CutWorkspace.h"
#include "Vision/ImageBlend.h"
#include "Vision/UIImageCVMatConverter.h"
#include "platform/components/UIUserResizableView.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"

#include <opencv2/imgproc.hpp>

cv::Rect ViewController::blendTargetForOverlay(CGSize picture, CGRect backViewFrame, CGRect overlay, int32_t cols,
                                               int32_t rows) {
    const float sx = pixelsPerPoint(picture.width, backViewFrame.size.width);
    const float sy = pixelsPerPoint(picture.height, backViewFrame.size.height);

    // Past the left or top edge the piece is placed at that edge with its full size.
    const float xs = pixelStartInFrame(sx, overlay.origin.x, backViewFrame.origin.x);
    const float ys = pixelStartInFrame(sy, overlay.origin.y, backViewFrame.origin.y);

    // Past the right or bottom edge it is cut there.
    const float w = pixelExtentWithin(sx, overlay.size.width, xs, cols);
    const float h = pixelExtentWithin(sy, overlay.size.height, ys, rows);
    return {truncToInt32(xs), truncToInt32(ys), truncToInt32(w), truncToInt32(h)};
}

bool ViewController::blendPiece(const cv::Rect& target) {
    cv::Mat& background = cutWorkspace.cutBackgroundImage;
    const cv::Mat& source = cutWorkspace.cutSourceImage;
    const cv::Rect& rect = cutWorkspace.cutRect;
    const bool placeable = target.width > 0 && target.height > 0 && !background.empty() &&
                           (target & cv::Rect(0, 0, background.cols, background.rows)) == target;
    const bool pieceReady = rect.width > 0 && rect.height > 0 && !source.empty() &&
                            (rect & cv::Rect(0, 0, source.cols, source.rows)) == rect &&
                            grayMask.size() == rect.size() && grayMask.type() == CV_8UC1;
    if (!placeable || !pieceReady) return false;

    // The piece's colours come from the foreground picture itself, not from the black-framed
    // overlay; the weights come from the piece's gray mask made binary.
    cv::Mat fore;
    cv::resize(source(rect), fore, target.size(), 0, 0, cv::INTER_LINEAR);
    cv::threshold(grayMask, grayMask, 0, 255, cv::THRESH_BINARY);
    cv::Mat weights;
    cv::resize(grayMask, weights, target.size(), 0, 0, cv::INTER_LINEAR);

    cv::Mat fgCanvas = cv::Mat::zeros(background.size(), CV_8UC3);
    fore.copyTo(fgCanvas(target));
    cv::Mat maskCanvas = cv::Mat::zeros(background.size(), CV_8UC1);
    weights.copyTo(maskCanvas(target));
    pyramidBlend(fgCanvas, background, maskCanvas);
    return true;
}

void ViewController::blend(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    applyButtonSet(ButtonSet::Blend);

    if (TemplateMat().empty()) {
        showWarningchoiceback();
    } else if (OperateState != OperateBackground) {
        showWarningDone();
    } else {
        const std::shared_ptr<UIImageView> back = backimageView();
        const std::shared_ptr<UIImage> picture = back ? back->image() : nullptr;
        const CGRect overlay = imageResizableView ? imageResizableView->frame() : CGRectZero;
        const cv::Mat& background = cutWorkspace.cutBackgroundImage;
        const cv::Rect target = blendTargetForOverlay(picture ? picture->size() : CGSizeZero,
                                                      back ? back->frame() : CGRectZero, overlay, background.cols,
                                                      background.rows);
        if (blendPiece(target)) {
            OperateState = OperateBlended;
            if (back) back->setImage(UIImageCVMatConverter::UIImageFromCVMat(cutWorkspace.cutBackgroundImage));
            if (imageResizableView) imageResizableView->setHidden(true);
            imageView1 = nullptr;
        } else {
            // The piece lies wholly off the background: nothing to blend. Stay where the user
            // was, with the same buttons, so the piece can be moved onto the picture.
            NSLog("Blend: the piece (%d, %d, %d, %d) lies outside the background picture", target.x, target.y,
                  target.width, target.height);
            applyButtonSet(ButtonSet::Piece);
            applyButtonSet(ButtonSet::Background);
            showWarningPlace();
        }
    }

    // Every press hands on what the background view shows now, refused ones included.
    const std::shared_ptr<UIImage> shown = backimageView() ? backimageView()->image() : nullptr;
    GlobalData::shareData()->setShareImage(shown);
    if (std::shared_ptr<ViewControllerDelegate> receiver = delegate())
        receiver->ShareImage_share(std::static_pointer_cast<ViewController>(shared_from_this()), shown);
}

void ViewController::showWarningPlace() { showEditorAlert("messagePlace"); }
