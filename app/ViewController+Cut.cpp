// The Cut: the selection rectangle becomes a rectangle of picture pixels, the first Cut of a
// picture labels the mask from it, and one graph-cut pass runs on a worker thread while the
// activity overlay keeps every touch away from the cut workspace.
#include "app/ViewController.h"

#include "app/UIViewShowActivity.h"
#include "Vision/CutWorkspace.h"
#include "Vision/UIImageCVMatConverter.h"
#include "platform/components/UIUserResizableView.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

int32_t ViewController::truncToInt32(float value) {
    // Conversion toward zero; values the integer cannot hold (NaN from a zero-size view
    // included) are pinned instead of being undefined.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

float ViewController::pixelsPerPoint(CGFloat pictureSize, CGFloat frameSize) {
    return static_cast<float>(pictureSize) / static_cast<float>(frameSize);
}

float ViewController::pixelStartInFrame(float scale, CGFloat origin, CGFloat frameOrigin) {
    const float o = static_cast<float>(origin);
    const float f = static_cast<float>(frameOrigin);
    return scale * static_cast<float>(o > f ? truncToInt32(o - f) : 0);
}

float ViewController::pixelExtentWithin(float scale, CGFloat size, float start, int32_t limit) {
    const float extent = scale * static_cast<float>(size);
    return start + extent > static_cast<float>(limit) ? static_cast<float>(limit) - start : extent;
}

cv::Rect ViewController::cutRectForSelection(CGSize picture, CGRect imageViewFrame, CGRect selection, int32_t cols,
                                             int32_t rows) {
    const float sx = pixelsPerPoint(picture.width, imageViewFrame.size.width);
    const float sy = pixelsPerPoint(picture.height, imageViewFrame.size.height);

    // x keeps its sign here; the clamp below moves a rectangle left of the picture onto it.
    const float xf = sx * (static_cast<float>(selection.origin.x) - static_cast<float>(imageViewFrame.origin.x));
    int32_t x = truncToInt32(xf);
    // The point offset is truncated before it is scaled; above the picture means row 0.
    const float yf = pixelStartInFrame(sy, selection.origin.y, imageViewFrame.origin.y);
    int32_t y = truncToInt32(yf);

    int32_t width = truncToInt32(pixelExtentWithin(sx, selection.size.width, xf, cols));
    int32_t height = truncToInt32(pixelExtentWithin(sy, selection.size.height, yf, rows));

    x = std::max(x, 0);
    y = std::max(y, 0);
    width = std::min(width, cols - x);
    height = std::min(height, rows - y);
    return {x, y, width, height};
}

void ViewController::graphcut(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    const std::shared_ptr<UIImageView> shown = imageView();
    const std::shared_ptr<UIImage> picture = shown ? shown->image() : nullptr;
    const CGSize pictureSize = picture ? picture->size() : CGSizeZero;
    const CGRect iv = shown ? shown->frame() : CGRectZero;
    const std::shared_ptr<UIUserResizableView> selectionView = isResize ? currentlyEditingView : userResizableViewa;
    const CGRect r = selectionView ? selectionView->frame() : CGRectZero;
    const cv::Mat& source = cutWorkspace.cutSourceImage;

    const cv::Rect rect = cutRectForSelection(pictureSize, iv, r, source.cols, source.rows);
    if (rect.width <= 0 || rect.height <= 0) {
        // The selection lies right of or below the picture (or there is no picture): the graph
        // cut has nothing to start from. Leave everything as it is, the rectangle still on
        // screen to be moved, and say what is wrong.
        NSLog("Cut: the selection (%d, %d, %d, %d) holds no picture pixels", rect.x, rect.y, rect.width,
              rect.height);
        showWarningROI();
        return;
    }
    cutWorkspace.cutRect = rect;

    if (!inputMat().empty() && OperateState == OperateForeground) {
        OperateState = OperateRectangle;
        iSValid = 1;
        setRectInMask();
    }
    if (userResizableViewa) userResizableViewa->setHidden(true);
    GraphCutImage();
}

void ViewController::GraphCutImage() {
    if (!iSValid) return;
    iSclickPopView = false;
    if (drawView()) drawView()->setImage(nullptr);
    if (OperateState != OperateRectangle && !cutWorkspace.anyBrushChosen()) {
        showWarningROI();
        return;
    }
    cutWorkspace.selectionState = SelectionFixed;

    // From here until Processing hands back, the overlay takes every touch: nothing else keeps
    // strokes, brush choices and buttons away from the workspace the worker is using.
    showActivity(view(), NSLocalizedString("ProcessSymbol"));
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    NSThread::detachNewThread([self] { self->Processing(); });

    OperateState = OperateCut;
    applyButtonSet(ButtonSet::Cut);
}

void ViewController::Processing() {
    const int32_t before = cutWorkspace.passCount;
    const bool firstPass = !cutWorkspace.modelsReady;
    std::printf("<%d... ", before);
    std::fflush(stdout);

    bool ran = false;
    cv::Mat res;
    try {
        const int32_t after = nextCutPass();
        if (after > before) {
            binMask.release();
            getBinMask(cutWorkspace.mask, binMask);
            res = cv::Mat::zeros(cutWorkspace.cutSourceImage.size(), cutWorkspace.cutSourceImage.type());
            cutWorkspace.cutSourceImage.copyTo(res, binMask);
            CurRes = res.clone();
            cutResultSource = cutWorkspace.cutSourceImage;
            std::printf("%d>\n", before);
            std::fflush(stdout);
            cutWorkspace.clearBrushes();
            ran = true;
        }
    } catch (const std::exception& e) {
        // A graph cut that cannot work (a first pass whose rectangle leaves no background
        // samples, for one) is a pass without progress, never the end of the program.
        NSLog("Cut: the graph-cut pass failed: %s", e.what());
        res.release();
    }

    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    const bool firstPassFailed = !ran && firstPass;
    performOnMainThread(
        [self, ran, firstPassFailed, res] {
            if (ran && self->imageView()) self->imageView()->setImage(UIImageCVMatConverter::UIImageFromCVMat(res));
            removeActivity(self->view());
            if (firstPassFailed) self->cutDidFailOnFirstPass();
        },
        true);
}

void ViewController::cutDidFailOnFirstPass() {
    // Nothing was cut, so there is nothing to refine or lift: back to the picture with its
    // selection rectangle, as after an undo, so the user can change the rectangle and Cut again.
    resetCutState();
    OperateState = OperateForeground;
    applyButtonSet(ButtonSet::Foreground);
    if (userResizableViewa) userResizableViewa->setHidden(false);
    showWarningROI();
}
