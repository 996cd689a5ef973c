// Touches on the work area: brush strokes into the cut workspace's mask, the magnifier at the
// top of the screen, the stroke dots, and which resizable view the user is editing.
#include "app/ViewController.h"

#include "Vision/CutWorkspace.h"
#include "platform/components/UIUserResizableView.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

namespace {

// Size of the magnifier's picture and of its crop, in pixels.
constexpr CGFloat kMagnifierSide = 70;

}  // namespace

// Each axis is scaled by picture size over frame size: a 640-pixel-wide picture in a 320-point
// frame gives sx 2, so x 100 becomes pixel 200. With no picture the size is zero and every point
// maps to 0, unless the frame is also zero-size, in which case the scale is NaN.
CGPoint ViewController::picturePointForImageViewPoint(CGPoint point) const {
    const std::shared_ptr<UIImageView> shown = imageView();
    const std::shared_ptr<UIImage> picture = shown ? shown->image() : nullptr;
    const CGSize size = picture ? picture->size() : CGSizeZero;
    const CGRect frame = shown ? shown->frame() : CGRectZero;
    const float sx = pixelsPerPoint(size.width, frame.size.width);
    const float sy = pixelsPerPoint(size.height, frame.size.height);
    return CGPointMake(static_cast<float>(point.x) * sx, static_cast<float>(point.y) * sy);
}

// Nothing is marked until the selection is fixed. The coordinates are truncated toward zero, and
// when both stroke states are active the point is marked twice, once as definite and once as
// probable.
void ViewController::markStrokePoint(CGPoint picturePoint) {
    if (cutWorkspace.selectionState != SelectionFixed) return;
    const cv::Point p(truncToInt32(static_cast<float>(picturePoint.x)), truncToInt32(static_cast<float>(picturePoint.y)));
    if (cutWorkspace.strokeState == StrokeActive) markPointInMask(p, false);
    if (cutWorkspace.probableStrokeState == StrokeActive) markPointInMask(p, true);
}

// The maskview layer mask and masksToBounds clip the magnified crop to the mask's shape.
void ViewController::showMagnifierAt(CGPoint picturePoint) {
    const std::shared_ptr<UIImageView> magnifier = thumImageView();
    if (!magnifier) return;
    magnifier->setImage(getImageInPoint(picturePoint));
    magnifier->layer()->setMask(maskview);
    magnifier->layer()->setMasksToBounds(true);
}

// The dot layer is rebuilt on every call: the previous image is drawn into a new screen-sized
// context at scale 1, and then one 4 x 4 dot centred on drawPoint is added. Dots therefore pile up
// until drawView's image is set to nil.
void ViewController::drawStrokeDot() {
    const std::shared_ptr<UIImageView> dots = drawView();
    if (!dots) return;
    const CGFloat H = UIScreen::mainScreen()->bounds().size.height;
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(kScreenWidth, H), false, 1);
    if (const std::shared_ptr<UIImage>& earlier = dots->image()) earlier->drawInRect(CGRectMake(0, 0, kScreenWidth, H));
    CGContextRef context = UIGraphicsGetCurrentContext();
    // The components are 0 or 255; the drawing clamps them, so the dot is pure blue or red.
    CGContextSetRGBFillColor(context, red, green, blude, 1);
    // drawView starts a bar's height down the editor's view.
    CGContextFillEllipseInRect(context, CGRectMake(drawPoint.x - 2, drawPoint.y - 2 - kBarHeight, 4, 4));
    dots->setImage(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
}

// OperateState values above OperatePiece ignore touches, which relies on the order of the state
// values.
void ViewController::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    (void)touches;
    if (OperateState > OperatePiece) return;

    // Only a single-finger touch updates touch1 and the stored locations; with more fingers, the
    // stroke and magnifier use the previous location1.
    if (event && event->allTouches().size() == 1) {
        touch1 = event->allTouches().front();
        drawPoint = touch1->locationInView(view());
        location1 = touch1->locationInView(imageView());
    }

    const bool definiteBrush = cutWorkspace.foregroundBrush || cutWorkspace.backgroundBrush;
    const bool probableBrush = cutWorkspace.probableBackgroundBrush || cutWorkspace.probableForegroundBrush;
    // A touch with no definite brush starts the selection, and a probable brush alone does not
    // count. Strokes become active only once the selection is fixed.
    if (cutWorkspace.selectionState == SelectionNone && !definiteBrush) {
        cutWorkspace.selectionState = SelectionStarted;
    } else {
        if (definiteBrush && cutWorkspace.selectionState == SelectionFixed) cutWorkspace.strokeState = StrokeActive;
        if (probableBrush && cutWorkspace.selectionState == SelectionFixed)
            cutWorkspace.probableStrokeState = StrokeActive;
    }

    // location1 is in imageView coordinates and is converted to picture pixels for the mask and
    // the magnifier.
    const CGPoint p = picturePointForImageViewPoint(location1);
    markStrokePoint(p);

    // The magnifier and dots appear only after a brush is picked from the list, while the editor
    // is in the cut state.
    if (OperateState == OperateCut && iSclickPopView) {
        applyButtonSet(ButtonSet::StrokeRule);
        if (const std::shared_ptr<UIImageView> magnifier = thumImageView()) {
            magnifier->setHidden(false);
            magnifier->setImage(nullptr);
        }
        showMagnifierAt(p);
        drawStrokeDot();
    }
}

void ViewController::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    (void)event;
    if (OperateState > OperatePiece) return;

    // Only the tracked finger moves the stroke; another finger leaves the magnifier as it is.
    bool moved = false;
    CGPoint p{};
    // The touch set is searched for the tracked finger, so a second finger's move does not extend
    // the stroke.
    const auto tracked = std::find(touches.begin(), touches.end(), touch1);
    if (touch1 && tracked != touches.end()) {
        location2 = touch1->locationInView(imageView());
        drawPoint = touch1->locationInView(view());
        p = picturePointForImageViewPoint(location2);
        markStrokePoint(p);
        moved = true;
    }

    // A dot is drawn even when the tracked finger did not move, at the last drawPoint.
    if (OperateState == OperateCut && iSclickPopView) {
        if (moved) showMagnifierAt(p);
        drawStrokeDot();
    }
}

void ViewController::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    (void)touches;
    (void)event;
    if (OperateState > OperatePiece) return;

    // Without a tracked touch, location2 keeps its previous value and that point is marked again.
    if (touch1) location2 = touch1->locationInView(imageView());
    // iSValid is set on every lifted touch, and GraphCutImage requires it before it will run.
    iSValid = 1;
    if (cutWorkspace.selectionState == SelectionFixed) {
        const CGPoint p = picturePointForImageViewPoint(location2);
        const cv::Point point(truncToInt32(static_cast<float>(p.x)), truncToInt32(static_cast<float>(p.y)));
        // Unlike markStrokePoint, only one mark is made here, and the definite stroke wins over
        // the probable one.
        if (cutWorkspace.strokeState == StrokeActive) markPointInMask(point, false);
        else if (cutWorkspace.probableStrokeState == StrokeActive) markPointInMask(point, true);
    }
    if (const std::shared_ptr<UIImageView> magnifier = thumImageView()) magnifier->setHidden(true);
}

void ViewController::touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    (void)touches;
    (void)event;
    if (OperateState > OperatePiece) return;
    // Clearing touch1 makes touchesMoved ignore moves until a new single-finger touch begins.
    touch1 = nullptr;
    touch2 = nullptr;
}

// The point is in picture pixels, and the crop is the 70-pixel square centred on it.
std::shared_ptr<UIImage> ViewController::getImageInPoint(CGPoint point) {
    const std::shared_ptr<UIImageView> shown = imageView();
    const std::shared_ptr<UIImage> picture = shown ? shown->image() : nullptr;
    if (!picture) return nullptr;
    const CGRect cropRect = CGRectMake(point.x - kMagnifierSide / 2, point.y - kMagnifierSide / 2, kMagnifierSide,
                                       kMagnifierSide);
    // Clipped to the picture: near an edge the crop is smaller, wholly outside there is none.
    const CGImageRef crop = CGImageCreateWithImageInRect(picture->CGImage(), cropRect);
    if (!crop) return nullptr;

    const size_t width = CGImageGetWidth(crop);
    const size_t height = CGImageGetHeight(crop);
    // The bitmap uses the crop's own width and height, with 4 bytes per pixel per row.
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 4 * width, CGColorSpaceCreateDeviceRGB(),
                                                 kCGImageAlphaPremultipliedFirst);
    if (!context) return nullptr;
    CGContextSetRGBStrokeColor(context, 1, 0, 0, 1);
    CGContextSetLineWidth(context, 3);
    CGContextSetAlpha(context, 1);
    CGContextDrawImage(context, CGRectMake(0, 0, kMagnifierSide, kMagnifierSide), crop);
    // The cross-hair at the centre of the 70 x 70 square.
    CGContextMoveToPoint(context, 35, 25);
    CGContextAddLineToPoint(context, 35, 45);
    CGContextMoveToPoint(context, 25, 35);
    CGContextAddLineToPoint(context, 45, 35);
    CGContextStrokePath(context);
    // A null crop or context returns no image, and the magnifier is then left empty.
    return UIImage::imageWithCGImage(CGBitmapContextCreateImage(context));
}

// Only one view shows editing handles at a time; the previous view's handles are hidden first.
void ViewController::userResizableViewDidBeginEditing(const std::shared_ptr<UIUserResizableView>& userResizableView) {
    if (currentlyEditingView) currentlyEditingView->hideEditingHandles();
    currentlyEditingView = userResizableView;
}

void ViewController::userResizableViewDidEndEditing(const std::shared_ptr<UIUserResizableView>& userResizableView) {
    // Setting isResize makes graphcut take the cut rectangle from currentlyEditingView's frame
    // instead of userResizableViewa's.
    isResize = 1;
    lastEditedView = userResizableView;
    if (!lastEditedView) return;
    const CGRect content = lastEditedView->contentView() ? lastEditedView->contentView()->frame() : CGRectZero;
    NSLog("sssssss%f  %f  %f %f", content.origin.x, content.origin.y, content.size.width, content.size.height);
    const CGRect frame = lastEditedView->frame();
    NSLog("%f %f %f %f ", frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
}

void ViewController::hideEditingHandles() {
    if (lastEditedView) lastEditedView->hideEditingHandles();
}

bool ViewController::gestureRecognizer_shouldReceiveTouch(const std::shared_ptr<NSObject>& gestureRecognizer,
                                                          const std::shared_ptr<UITouch>& touch) {
    (void)gestureRecognizer;
    if (!currentlyEditingView || !touch) return true;
    // A gesture recognizer gets the touch only when it falls outside the view being edited, and
    // every touch passes when no view is being edited.
    return !currentlyEditingView->hitTest_withEvent(touch->locationInView(currentlyEditingView), nullptr);
}

std::shared_ptr<UIView> ViewController::viewForZoomingInScrollView(const std::shared_ptr<NSObject>& scrollView) {
    (void)scrollView;
    // Zooming always acts on imageView, whichever scroll view asks.
    return imageView();
}
