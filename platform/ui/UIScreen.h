#pragma once
// The phone's screen, its device and the shared accelerometer.
#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <string>

// 320 x H points at scale 2, H being 480 or 568 (the default).
class UIScreen : public NSObject {
public:
    static std::shared_ptr<UIScreen> mainScreen();

    CGRect bounds() const { return {{0, 0}, {320, height_}}; }
    // No status bar takes room in this program's window.
    CGRect applicationFrame() const { return bounds(); }
    CGFloat scale() const { return 2; }

    // For hosts and tests: 480 or 568; anything else throws NSException.
    static void setMainScreenHeight(CGFloat height);

    std::string description() const override;

private:
    CGFloat height_ = 568;
};

enum UIUserInterfaceIdiom : int32_t { UIUserInterfaceIdiomPhone = 0, UIUserInterfaceIdiomPad = 1 };

class UIDevice : public NSObject {
public:
    static std::shared_ptr<UIDevice> currentDevice();

    UIUserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    // "7.0" unless a host sets another.
    const std::string& systemVersion() const { return systemVersion_; }
    std::string model() const { return "iPhone"; }

    // For hosts and tests.
    void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
    void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { idiom_ = idiom; }

    std::string description() const override { return "<UIDevice>"; }

private:
    UIUserInterfaceIdiom idiom_ = UIUserInterfaceIdiomPhone;
    std::string systemVersion_ = "7.0";
};

inline UIUserInterfaceIdiom UI_USER_INTERFACE_IDIOM() { return UIDevice::currentDevice()->userInterfaceIdiom(); }

class UIAcceleration : public NSObject {
public:
    UIAcceleration(double x, double y, double z, double timestamp) : x_(x), y_(y), z_(z), timestamp_(timestamp) {}
    // In units of g.
    double x() const { return x_; }
    double y() const { return y_; }
    double z() const { return z_; }
    double timestamp() const { return timestamp_; }
    std::string description() const override;

private:
    double x_, y_, z_, timestamp_;
};

class UIAccelerometer;

class UIAccelerometerDelegate {
public:
    virtual ~UIAccelerometerDelegate() = default;
    virtual void accelerometer_didAccelerate(const std::shared_ptr<UIAccelerometer>& accelerometer,
                                             const std::shared_ptr<UIAcceleration>& acceleration) = 0;
};

// There is no motion sensor on this machine: samples come only from a host or a test.
class UIAccelerometer : public NSObject {
public:
    static std::shared_ptr<UIAccelerometer> sharedAccelerometer();

    std::shared_ptr<UIAccelerometerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIAccelerometerDelegate>& delegate) { delegate_ = delegate; }
    double updateInterval() const { return updateInterval_; }
    void setUpdateInterval(double seconds) { updateInterval_ = seconds; }

    // Hands one sample to the delegate, on the main thread.
    void deliverAcceleration(double x, double y, double z);

    std::string description() const override { return "<UIAccelerometer>"; }

private:
    std::weak_ptr<UIAccelerometerDelegate> delegate_;
    double updateInterval_ = 0;
};
