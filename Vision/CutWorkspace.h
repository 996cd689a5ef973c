#pragma once
// The process-wide graph-cut state over one foreground picture, and the operations around it.
//
// There is exactly one workspace, `cutWorkspace`. The editor calls the operations and also reads
// and writes some fields directly. There is no lock: the editor keeps every access on the main
// thread except nextCutPass and getBinMask, which run on the Cut's worker while an activity
// overlay keeps all input away.
#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

enum : uint8_t { SelectionNone = 0, SelectionStarted = 1, SelectionFixed = 2 };
enum : uint8_t { StrokeIdle = 0, StrokeActive = 1 };

struct CutWorkspace {
    bool backgroundBrush = false;
    bool foregroundBrush = false;
    bool probableBackgroundBrush = false;
    bool probableForegroundBrush = false;
    cv::Mat cutSourceImage;        // 8-bit R, G, B; the editor's own deep copy
    cv::Mat cutBackgroundImage;    // 8-bit R, G, B; the blend writes into it in place
    cv::Mat mask;                  // 8-bit labels: 0 bgd, 1 fgd, 2 probable bgd, 3 probable fgd
    cv::Mat backgroundColorModel;  // kept by the graph cut between passes
    cv::Mat foregroundColorModel;
    uint8_t selectionState = SelectionNone;
    uint8_t strokeState = StrokeIdle;
    uint8_t probableStrokeState = StrokeIdle;
    bool modelsReady = false;
    cv::Rect cutRect;  // in pixels of cutSourceImage
    std::vector<cv::Point> fgdPxls;
    std::vector<cv::Point> bgdPxls;
    std::vector<cv::Point> prFgdPxls;
    std::vector<cv::Point> prBgdPxls;
    int32_t passCount = 0;

    bool anyBrushChosen() const {
        return backgroundBrush || foregroundBrush || probableBackgroundBrush || probableForegroundBrush;
    }
    void clearBrushes() {
        backgroundBrush = foregroundBrush = probableBackgroundBrush = probableForegroundBrush = false;
    }
};

extern CutWorkspace cutWorkspace;

// Puts the workspace back to its state at program start: empty matrices, zero rectangle, empty
// lists, every flag, state and counter 0.
void initCutWorkspace();

// Clears the labels (keeping the mask's size), the point lists, the states, the pass counter and
// cutRect. Pictures, colour models and brush flags stay.
void resetCutState();

// Clamps cutRect onto cutSourceImage and labels the mask: 3 inside the rectangle, 0 elsewhere.
// Throws cv::Exception when the mask is empty or the clamped rectangle has a negative extent.
void setRectInMask();

// Records a stroke point for the chosen brush and paints a small spot of its label into the mask.
void markPointInMask(cv::Point point, bool probable);

// Runs one graph-cut pass: two iterations from cutRect for the first pass of a picture, one
// evaluation iteration afterwards. Returns passCount after the call; a result greater than the
// count before tells that a pass ran. Graph-cut failures propagate as cv::Exception.
int32_t nextCutPass();

// binMask = 1 where comMask holds a foreground label (1 or 3), else 0.
void getBinMask(const cv::Mat& comMask, cv::Mat& binMask);
