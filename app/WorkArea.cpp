/*
 * Takes the work-area height A as the screen height less two bars, then picks one of three cases:
 * the picture fits as it is, its height fills A, or its width fills the 320 points.
 */
#include "app/WorkArea.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIScreen.h"

CGRect fitPictureInWorkArea(const std::shared_ptr<UIImage>& image) {
    const float H = static_cast<float>(UIScreen::mainScreen()->bounds().size.height);
    NSLog("AdoptHeight %f,ADOPT_BOTTOM_HEIGHT %d", static_cast<double>(H - ADOPT_BOTTOM_HEIGHT), ADOPT_BOTTOM_HEIGHT);
    const float A = H - ADOPT_BOTTOM_HEIGHT - ADOPT_BOTTOM_HEIGHT;
    // A nil picture gives w = h = 0, which the first test takes before any division by h.
    const CGSize size = image ? image->size() : CGSizeZero;
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    const float top = static_cast<float>(ADOPT_BOTTOM_HEIGHT);
    const float W = static_cast<float>(kScreenWidth);

    if (w <= W && h <= A) return CGRectMake((W - w) * 0.5f, top + (A - h) * 0.5f, w, h);
    // Example with A = 480: a 640 x 480 picture has w/h = 1.33, above W/A = 0.67, so the width
    // fills and m = 0.75 × 320 = 240.
    if (w / h <= W / A) {
        const float l = (w / h) * A;  // the height fills the area
        return CGRectMake((W - l) * 0.5f, top, l, A);
    }
    const float m = (h / w) * W;  // the width fills the area
    return CGRectMake(0, top + (A - m) * 0.5f, W, m);
}
