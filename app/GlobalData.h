#pragma once
// The one process-wide object through which the screens hand things to each other: the picture
// to share and whether the picture-source screen works for the foreground. Screens fetch it with
// shareData() at the moment of use and keep no reference. Main thread only.
#include "platform/foundation/NSObject.h"

#include <memory>

class UIImage;

class GlobalData : public NSObject {
public:
    // The single instance, created with its starting values on the first call (and again on the
    // first call after ProcessStateReset).
    static std::shared_ptr<GlobalData> shareData();

    bool isFrontCamera() const { return isFrontCamera_; }
    void setIsFrontCamera(bool v) { isFrontCamera_ = v; }
    bool iSEnterShare() const { return iSEnterShare_; }
    void setISEnterShare(bool v) { iSEnterShare_ = v; }
    // YES: the picture-source screen obtains the foreground picture; NO: the background.
    bool iSBackorFore() const { return iSBackorFore_; }
    void setISBackorFore(bool v) { iSBackorFore_ = v; }
    bool iSCut() const { return iSCut_; }
    void setISCut(bool v) { iSCut_ = v; }
    bool isTouchBackground() const { return isTouchBackground_; }
    void setIsTouchBackground(bool v) { isTouchBackground_ = v; }
    bool isBackDetect() const { return isBackDetect_; }
    void setIsBackDetect(bool v) { isBackDetect_ = v; }
    bool iSForeDetect() const { return iSForeDetect_; }
    void setISForeDetect(bool v) { iSForeDetect_ = v; }
    bool capturePaused() const { return capturePaused_; }
    void setCapturePaused(bool v) { capturePaused_ = v; }
    // The picture every share path saves or sends; nil until the first Blend.
    const std::shared_ptr<UIImage>& shareImage() const { return shareImage_; }
    void setShareImage(std::shared_ptr<UIImage> v) { shareImage_ = std::move(v); }
    const std::shared_ptr<UIImage>& Imagepicker() const { return Imagepicker_; }
    void setImagepicker(std::shared_ptr<UIImage> v) { Imagepicker_ = std::move(v); }

    std::string description() const override { return "<GlobalData>"; }

private:
    bool isFrontCamera_ = false;
    bool iSEnterShare_ = false;
    bool iSBackorFore_ = false;
    bool iSCut_ = false;
    bool isTouchBackground_ = false;
    bool isBackDetect_ = false;
    bool iSForeDetect_ = false;
    bool capturePaused_ = false;
    std::shared_ptr<UIImage> shareImage_;
    std::shared_ptr<UIImage> Imagepicker_;
};

// Same pattern with a single flag; no screen uses it.
class GlobalPool : public NSObject {
public:
    static std::shared_ptr<GlobalPool> shareData();

    bool capturePaused() const { return capturePaused_; }
    void setCapturePaused(bool v) { capturePaused_ = v; }

    std::string description() const override { return "<GlobalPool>"; }

private:
    bool capturePaused_ = false;
};
