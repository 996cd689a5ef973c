#pragma once
// The application object, its delegate protocol and the key window.
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSTypes.h"
#include "platform/foundation/NSURL.h"
#include "platform/ui/UIResponder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIApplication;
class UIWindow;

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    // Launch options are not used on this machine; nullptr is passed.
    virtual bool application_didFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>& application,
                                                           const std::shared_ptr<NSDictionary>& launchOptions) {
        (void)application;
        (void)launchOptions;
        return true;
    }
    virtual void applicationWillResignActive(const std::shared_ptr<UIApplication>&) {}
    virtual void applicationDidEnterBackground(const std::shared_ptr<UIApplication>&) {}
    virtual void applicationWillEnterForeground(const std::shared_ptr<UIApplication>&) {}
    virtual void applicationDidBecomeActive(const std::shared_ptr<UIApplication>&) {}
    virtual void applicationWillTerminate(const std::shared_ptr<UIApplication>&) {}
    virtual bool application_handleOpenURL(const std::shared_ptr<UIApplication>&, const std::shared_ptr<NSURL>& url) {
        (void)url;
        return false;
    }
    virtual bool application_openURL_sourceApplication_annotation(const std::shared_ptr<UIApplication>&,
                                                                  const std::shared_ptr<NSURL>& url,
                                                                  const std::string& sourceApplication,
                                                                  const std::shared_ptr<NSObject>& annotation) {
        (void)url;
        (void)sourceApplication;
        (void)annotation;
        return false;
    }
    // The window the storyboard's root screen goes into; hosts set it before the launch.
    virtual std::shared_ptr<UIWindow> window() const = 0;
    virtual void setWindow(std::shared_ptr<UIWindow> window) = 0;
};

class UIApplication : public UIResponder {
public:
    static std::shared_ptr<UIApplication> sharedApplication();

    // The application keeps its delegate for the whole run.
    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }
    std::vector<std::shared_ptr<UIWindow>> windows() const;

    // Hands the link to the handler a host or component installed; without one the link is
    // only logged and the answer is NO.
    using OpenURLHandler = std::function<bool(const std::shared_ptr<NSURL>& url)>;
    bool openURL(const std::shared_ptr<NSURL>& url);
    void setOpenURLHandler(OpenURLHandler handler) { openURLHandler_ = std::move(handler); }

    // The status bar's orientation, as a UIInterfaceOrientation value (1 portrait). The window
    // never turns, so it stays portrait unless a host or test sets another.
    int32_t statusBarOrientation() const { return statusBarOrientation_; }
    void setStatusBarOrientation(int32_t orientation) { statusBarOrientation_ = orientation; }

    // The delegate, when it is a responder.
    std::shared_ptr<UIResponder> nextResponder() const override;
    std::string description() const override { return "<UIApplication>"; }

    // For hosts: forget delegate, windows and handler, back to portrait (between runs in one
    // process).
    void reset();

private:
    friend class UIWindow;
    std::shared_ptr<UIApplicationDelegate> delegate_;
    std::weak_ptr<UIWindow> keyWindow_;
    std::vector<std::weak_ptr<UIWindow>> windows_;
    OpenURLHandler openURLHandler_;
    int32_t statusBarOrientation_ = 1;
};
