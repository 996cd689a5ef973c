#include "app/ViewController.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSTypes.h"

void ViewController::alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alertView,
                                                    int32_t buttonIndex) {
    (void)alertView;
    NSString msg(NSStringWithFormat("您点击的是第%d个按钮!", buttonIndex));
    NSLog("msg:%@", &msg);
    if (buttonIndex != 1) return;
    // The undo steps for index 1 belong with restore: and showRestore.
}
