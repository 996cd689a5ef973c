#pragma once
// The styling delegate of the sharing component's own screens: gives their navigation bar a
// background picture chosen by device and orientation, and on iPad a title label of its own.
// The application delegate offers one as viewDelegate, which nothing assigns, so the component's
// screens keep their default look.
#include "platform/components/ShareContent.h"
#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>

class AGViewDelegate : public NSObject, public ShareViewDelegate {
public:
    void viewOnWillDisplay_shareType(const std::shared_ptr<UIViewController>& viewController, int32_t shareType) override;
    void view_autorotateToInterfaceOrientation_shareType(const std::shared_ptr<UIViewController>& viewController,
                                                         UIInterfaceOrientation orientation, int32_t shareType) override;

    // The bar's picture for the device, the screen's height and the orientation (landscape is 3
    // or 4; every other value counts as portrait).
    static std::string navigationBarBackgroundName(UIUserInterfaceIdiom idiom, CGFloat screenHeight,
                                                   UIInterfaceOrientation orientation);

    std::string description() const override { return "<AGViewDelegate>"; }
};
