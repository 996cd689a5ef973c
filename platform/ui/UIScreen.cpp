/*
 * Holds process-wide instances of the screen, the device and the accelerometer. The accelerometer
 * hands a host's sample to its delegate, stamped with the main run loop's current time.
 */
#include "platform/ui/UIScreen.h"

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
    // A function-local static gives one screen for the life of the process, so setMainScreenHeight
    // changes what every later mainScreen() caller sees.
    static const std::shared_ptr<UIScreen> screen = std::make_shared<UIScreen>();
    return screen;
}

void UIScreen::setMainScreenHeight(CGFloat height) {
    // Any value other than exactly 480 or 568, for example 567.5, throws and leaves the height as
    // it was.
    if (height != 480 && height != 568)
        throw NSException(NSInvalidArgumentException,
                          NSStringWithFormat("screen height must be 480 or 568 points, not %g", height));
    mainScreen()->height_ = height;
}

std::string UIScreen::description() const { return NSStringWithFormat("<UIScreen 320 x %g @2x>", height_); }

std::shared_ptr<UIDevice> UIDevice::currentDevice() {
    static const std::shared_ptr<UIDevice> device = std::make_shared<UIDevice>();
    return device;
}

std::string UIAcceleration::description() const {
    return NSStringWithFormat("<UIAcceleration x %g y %g z %g>", x_, y_, z_);
}

std::shared_ptr<UIAccelerometer> UIAccelerometer::sharedAccelerometer() {
    // Forgotten with the rest of the process state, so no listener outlives its run or test.
    static auto* accelerometer =
        new SharedInstance<UIAccelerometer>([] { return std::make_shared<UIAccelerometer>(); });
    return accelerometer->get();
}

void UIAccelerometer::deliverAcceleration(double x, double y, double z) {
    // The delegate is held weakly; once it is gone, a sample is dropped with no call.
    auto delegate = delegate_.lock();
    if (!delegate) return;
    auto self = std::static_pointer_cast<UIAccelerometer>(shared_from_this());
    delegate->accelerometer_didAccelerate(self,
                                          std::make_shared<UIAcceleration>(x, y, z, NSRunLoop::mainRunLoop().now()));
}
