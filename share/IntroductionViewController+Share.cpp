// The share screen's paths through the social-sharing component.
#include "share/IntroductionViewController.h"

#include "platform/foundation/NSLog.h"

void IntroductionViewController::shareToSinaWeiboClickHandler() {
    NSLog("Share: Sina Weibo through the sharing component is not available in this build");
}

void IntroductionViewController::shareToTencentWeiboClickHandler() {
    NSLog("Share: Tencent Weibo through the sharing component is not available in this build");
}

void IntroductionViewController::shareToWeixinSessionClickHandler() {
    NSLog("Share: WeChat through the sharing component is not available in this build");
}

void IntroductionViewController::shareToFacebookClickHandler() {
    NSLog("Share: Facebook through the sharing component is not available in this build");
}

void IntroductionViewController::noneUIShareAllButtonClickHandler() {
    NSLog("Share: the more-networks picker is not available in this build");
}

void IntroductionViewController::MoreShareButton(const std::shared_ptr<NSObject>&) { noneUIShareAllButtonClickHandler(); }
