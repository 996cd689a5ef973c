#pragma once
// The application delegate: registers the application with its outside components at launch,
// marks the first launch in the user defaults and shows the window (its root screen comes from
// the main storyboard). Afterwards it hands URLs that other applications open in this one to the
// sharing component, and the device token and arriving pushes to the push client.
#include "platform/components/RemoteNotifications.h"
#include "platform/components/SocialSharing.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIResponder.h"

#include <cstdint>
#include <memory>
#include <string>

class AGViewDelegate;
class UIWindow;
class ViewController;

// User-defaults keys of the first launch.
inline constexpr const char* kEverLaunchedKey = "everLauncheda";
inline constexpr const char* kFirstLaunchKey = "firstLauncha";

class AppDelegate : public UIResponder,
                    public UIApplicationDelegate,
                    public UIRemoteNotificationDelegate,
                    public WeChatCallbackReceiver {
public:
    // The name the process entry hands to UIApplicationMain.
    static constexpr const char* className() { return "AppDelegate"; }

    ~AppDelegate() override;

    // ---- Properties ----
    std::shared_ptr<UIWindow> window() const override { return window_; }
    void setWindow(std::shared_ptr<UIWindow> window) override { window_ = std::move(window); }
    // Never assigned: stays nil.
    const std::shared_ptr<ViewController>& viewController() const { return viewController_; }
    void setViewController(std::shared_ptr<ViewController> controller) { viewController_ = std::move(controller); }
    // All four orientations after launch; read by nothing.
    int32_t interfaceOrientationMask() const { return interfaceOrientationMask_; }
    void setInterfaceOrientationMask(int32_t mask) { interfaceOrientationMask_ = mask; }
    // The sharing views' styling delegate; never assigned, so the component gets none.
    std::shared_ptr<AGViewDelegate> viewDelegate() const { return nullptr; }

    // ---- Launch ----
    // The launch options are not consulted. Always YES.
    bool application_didFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>& application,
                                                   const std::shared_ptr<NSDictionary>& launchOptions) override;
    // Connects the sharing component to its twelve networks; called by the launch only.
    void initializePlat();

    // ---- Notifications ----
    void onlineConfigCallBack(const NSNotificationPtr& notification);
    // Keeps the authorised share account in authListCachePath(): one entry, whose nickname
    // follows the latest notification.
    void userInfoUpdateHandler(const NSNotificationPtr& notification);
    static std::string authListCachePath();

    // ---- URLs opened by other applications: the sharing component's answer ----
    bool application_handleOpenURL(const std::shared_ptr<UIApplication>& application,
                                   const std::shared_ptr<NSURL>& url) override;
    bool application_openURL_sourceApplication_annotation(const std::shared_ptr<UIApplication>& application,
                                                          const std::shared_ptr<NSURL>& url, const std::string& sourceApplication,
                                                          const std::shared_ptr<NSObject>& annotation) override;

    // ---- Remote notifications ----
    void application_didRegisterForRemoteNotificationsWithDeviceToken(
        const std::shared_ptr<UIApplication>& application, const std::shared_ptr<NSData>& deviceToken) override;
    void application_didReceiveRemoteNotification(const std::shared_ptr<UIApplication>& application,
                                                  const std::shared_ptr<NSDictionary>& userInfo) override;

    // ---- WeChat's requests and responses: nothing to do ----
    void onReq(const std::shared_ptr<NSObject>& request) override { (void)request; }
    void onResp(const std::shared_ptr<NSObject>& response) override { (void)response; }

    std::string description() const override { return "<AppDelegate>"; }

private:
    std::shared_ptr<WeChatCallbackReceiver> selfAsWeChatReceiver();

    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<ViewController> viewController_;
    int32_t interfaceOrientationMask_ = 0;
};
