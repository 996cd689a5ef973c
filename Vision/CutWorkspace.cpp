#include "Vision/CutWorkspace.h"

#include "platform/foundation/ProcessState.h"

#include <opencv2/imgproc.hpp>

CutWorkspace cutWorkspace;

namespace {

// Error locations are fixed so that the failure texts read the same in every build.
constexpr const char* kErrorSource = "ViewController";

constexpr int kSpotRadius = 2;
constexpr int kSpotThickness = 5;

void clearPoints(CutWorkspace& w) {
    w.fgdPxls.clear();
    w.bgdPxls.clear();
    w.prFgdPxls.clear();
    w.prBgdPxls.clear();
}

// The workspace is process state like the shared instances: a reset empties it.
[[maybe_unused]] const bool resetRegistered = (ProcessStateAddReset(initCutWorkspace), true);

} // namespace

void initCutWorkspace() {
    cutWorkspace = CutWorkspace{};
}

void resetCutState() {
    CutWorkspace& w = cutWorkspace;
    if (!w.mask.empty()) w.mask.setTo(cv::Scalar::all(cv::GC_BGD));
    clearPoints(w);
    w.selectionState = SelectionNone;
    w.strokeState = StrokeIdle;
    w.probableStrokeState = StrokeIdle;
    w.modelsReady = false;
    w.passCount = 0;
    w.cutRect = cv::Rect(0, 0, 0, 0);
}

void setRectInMask() {
    CutWorkspace& w = cutWorkspace;
    if (w.mask.empty()) cv::error(cv::Error::StsAssert, "!mask.empty()", "setRectInMask", kErrorSource, 164);
    w.mask.setTo(cv::Scalar::all(cv::GC_BGD));

    // Move the rectangle onto the picture at the left and top, cut it at the right and bottom;
    // each step uses the values already clamped.
    cv::Rect& r = w.cutRect;
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    r.width = std::min(r.width, w.cutSourceImage.cols - r.x);
    r.height = std::min(r.height, w.cutSourceImage.rows - r.y);

    // A negative extent is refused here by the region constructor.
    w.mask(r).setTo(cv::Scalar::all(cv::GC_PR_FGD));
}

void markPointInMask(cv::Point point, bool probable) {
    CutWorkspace& w = cutWorkspace;
    auto paint = [&](int label) {
        // The drawing clips to the mask, so points at or past the edge need no check.
        cv::circle(w.mask, point, kSpotRadius, cv::Scalar::all(label), kSpotThickness, cv::LINE_8, 0);
    };
    if (w.backgroundBrush) {
        (probable ? w.prBgdPxls : w.bgdPxls).push_back(point);
        paint(probable ? cv::GC_PR_BGD : cv::GC_BGD);
    }
    if (w.foregroundBrush) {
        (probable ? w.prFgdPxls : w.fgdPxls).push_back(point);
        paint(probable ? cv::GC_PR_FGD : cv::GC_FGD);
    }
}

int32_t nextCutPass() {
    CutWorkspace& w = cutWorkspace;
    if (w.modelsReady) {
        cv::grabCut(w.cutSourceImage, w.mask, w.cutRect, w.backgroundColorModel, w.foregroundColorModel, 1,
                    cv::GC_EVAL);
    } else if (w.selectionState != SelectionFixed) {
        return w.passCount;
    } else {
        cv::grabCut(w.cutSourceImage, w.mask, w.cutRect, w.backgroundColorModel, w.foregroundColorModel, 2,
                    cv::GC_INIT_WITH_RECT);
        w.modelsReady = true;
    }
    ++w.passCount;
    clearPoints(w);
    return w.passCount;
}

void getBinMask(const cv::Mat& comMask, cv::Mat& binMask) {
    if (comMask.empty() || comMask.type() != CV_8UC1)
        cv::error(cv::Error::StsBadArg, "comMask is empty or has incorrect type (not CV_8UC1)", "getBinMask",
                  kErrorSource, 137);
    if (binMask.empty() || binMask.rows != comMask.rows || binMask.cols != comMask.cols)
        binMask.create(comMask.size(), CV_8UC1);
    cv::bitwise_and(comMask, cv::Scalar::all(1), binMask);
}
