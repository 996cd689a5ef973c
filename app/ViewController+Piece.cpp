// Done: the part of the cut result under cutRect becomes the piece overlay, placed where the
// object was on the screen, and its gray mask becomes the blend's weights.
#include "app/ViewController.h"

#include "Vision/CutWorkspace.h"
#include "Vision/UIImageCVMatConverter.h"
#include "platform/components/UIUserResizableView.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

CGRect ViewController::pieceFrameForCutRect(CGSize picture, CGRect imageViewFrame, cv::Rect cutRect, int32_t cols,
                                            int32_t rows) {
    const float sx = pixelsPerPoint(picture.width, imageViewFrame.size.width);
    const float sy = pixelsPerPoint(picture.height, imageViewFrame.size.height);
    const float x = static_cast<float>(imageViewFrame.origin.x) + static_cast<float>(cutRect.x) / sx;
    const float y = static_cast<float>(imageViewFrame.origin.y) + static_cast<float>(cutRect.y) / sy;
    const float width = static_cast<float>(std::min(cutRect.width, cols - cutRect.x)) / sx;
    const float height = static_cast<float>(std::min(cutRect.height, rows - cutRect.y)) / sy;
    return CGRectMake(x, y, width, height);
}

bool ViewController::hasCutResultOfCurrentPicture() const {
    const cv::Mat& source = cutWorkspace.cutSourceImage;
    const cv::Rect& rect = cutWorkspace.cutRect;
    // The result must come from the picture being cut now (a failed first pass leaves the
    // previous picture's result behind) and the rectangle must lie inside it.
    return !CurRes.empty() && !source.empty() && cutResultSource.data == source.data &&
           CurRes.size() == source.size() && rect.width > 0 && rect.height > 0 &&
           (rect & cv::Rect(0, 0, CurRes.cols, CurRes.rows)) == rect;
}

void ViewController::Done(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    applyButtonSet(ButtonSet::Piece);
    if (backimageView()) backimageView()->setHidden(false);
    if (drawView()) drawView()->setImage(nullptr);
    iSclickPopView = false;

    if (OperateState != OperateCut) {
        showWarningCut();
        return;
    }
    if (!hasCutResultOfCurrentPicture()) {
        // Nothing of this picture was cut: never crop a stale or missing result. The user stays
        // with the cut's buttons (undo among them) instead of the piece's.
        NSLog("Done: no cut result of the current picture to lift");
        applyButtonSet(ButtonSet::Cut);
        showWarningCut();
        return;
    }

    const cv::Rect& rect = cutWorkspace.cutRect;
    const cv::Mat piece = CurRes(rect).clone();
    const std::shared_ptr<UIImage> pieceImage = UIImageCVMatConverter::UIImageFromCVMat(piece);

    const std::shared_ptr<UIImageView> shown = imageView();
    const std::shared_ptr<UIImage> picture = shown ? shown->image() : nullptr;
    const CGRect frame = pieceFrameForCutRect(picture ? picture->size() : CGSizeZero,
                                              shown ? shown->frame() : CGRectZero, rect, CurRes.cols, CurRes.rows);

    imageResizableView = std::make_shared<UIUserResizableView>(frame);
    imageView1 = std::make_shared<UIImageView>(pieceImage);
    // The channels are R, G, B; the conversion weighs them as B, G, R. Only zero against non-zero
    // matters downstream: zero is the black around the object.
    cv::cvtColor(piece, grayMask, cv::COLOR_BGR2GRAY);

    imageResizableView->setContentView(imageView1);
    imageResizableView->setDelegate(std::static_pointer_cast<ViewController>(shared_from_this()));
    if (std::shared_ptr<UIView> root = view()) root->addSubview(imageResizableView);
    if (shown) shown->setHidden(true);
    OperateState = OperatePiece;
}
