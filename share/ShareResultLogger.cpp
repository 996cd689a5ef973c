/*
 * Builds the result callback for share calls. The wording family is captured by value. Each call
 * prints that family's success line on success, or its failure line with the error's code (0 when
 * there is no error) and description. Any other state prints nothing.
 */
#include "share/ShareResultLogger.h"

#include "platform/foundation/NSLog.h"

ShareResultHandler shareResultLogger(ShareResultTexts texts) {
    return [texts](int32_t shareType, int32_t state, const NSObjectPtr& statusInfo, const std::shared_ptr<ShareError>& error,
                   bool end) {
        (void)shareType;
        (void)statusInfo;
        (void)end;
        const bool familyA = texts == ShareResultTexts::FamilyA;
        if (state == ShareResponseStateSuccess) {
            NSLog(familyA ? "发表成功" : "分享成功");
        } else if (state == ShareResponseStateFail) {
            // The error prints as its description.
            NSLog(familyA ? "发布失败!error code == %d, error code == %@" : "分享失败,错误码:%d,错误描述:%@",
                  error ? error->errorCode() : 0, error.get());
        }
    };
}
