#pragma once
// The editor: the application's first screen. It shows the foreground picture with the selection
// rectangle, the cut result, the piece over the background picture and the blend result between
// a top and a bottom bar, and walks the user along one road:
//   foreground picture -> selection -> Cut (and brush strokes, further Cuts) -> Done (lift the
//   piece) -> background picture -> place the piece -> Blend.
// OperateState records how far along the road the editor is; each step enables its own set of
// bar buttons (applyButtonSet).
//
// The graph-cut state is not a member: it is the process-wide `cutWorkspace`.
//
// Fields that the other editor files read and write are public members with their own names;
// properties have name() / setName(value) accessors.
#include "app/WorkArea.h"
#include "app/ImagePickerViewControllerDelegate.h"
#include "platform/components/PhotoEditor.h"
#include "platform/components/UIPagedIntroView.h"
#include "platform/components/UIUserResizableView.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIViewController.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CALayer;
class UIBarButtonItem;
class UIImage;
class UIImageView;
class UILabel;
class UIStoryboardSegue;
class UIToolbar;
class UITouch;
class ViewController;

// Receiver of the blended picture. Nothing in the application sets it; kept for an embedding
// screen that wants each result.
class ViewControllerDelegate {
public:
    virtual ~ViewControllerDelegate() = default;
    virtual void ShareImage_share(const std::shared_ptr<ViewController>& controller,
                                  const std::shared_ptr<UIImage>& image) = 0;
};

// The workflow step.
enum : uint8_t {
    OperateForeground = 0,  // a foreground picture is shown with the selection (or none yet)
    OperateRectangle = 1,   // the first Cut accepted the selection; lives only inside that Cut
    OperateCut = 2,         // a pass was started; strokes and further Cuts refine it
    OperatePiece = 3,       // the piece was lifted into the piece overlay
    OperateBackground = 4,  // a background picture lies under the piece
    OperateBlended = 5,     // the piece was blended into the background
};

// The bar-button sets of the workflow, by the moment they are applied.
enum class ButtonSet : uint8_t {
    Initial,     // viewDidLoad
    Foreground,  // foreground hand-over
    Cut,         // a Cut starts a pass
    StrokeRule,  // a touch begins in OperateCut with a brush chosen: only Cut is enabled
    Piece,       // Done:, before its check
    Background,  // background hand-over
    Blend,       // blend:, before its checks
    UndoEmpty,   // undo in OperateForeground or OperateRectangle
    UndoCut,     // undo in OperateCut or OperatePiece
    UndoBlend,   // undo in OperateBlended
    UndoBlendWithoutPiece,  // the same after the piece went (a new foreground was being chosen)
};

class ViewController : public UIViewController,
                       public ImagePickerViewControllerDelegate,
                       public UIAlertViewDelegate,
                       public UIUserResizableViewDelegate,
                       public UIPagedIntroViewDelegate,
                       public PhotoEditorControllerDelegate {
public:
    ViewController();
    ~ViewController() override;

    // ---- Fields, in declaration order (all start zeroed, nil or empty) ----
    int8_t iSValid = 0;                      // a Cut may start
    std::shared_ptr<UITouch> touch1;         // the touch tracked for strokes
    std::shared_ptr<UITouch> touch2;         // cleared on cancel; nothing else uses it
    CGPoint touchLocation{};                 // written only
    CGPoint location1{};                     // where the tracked touch began, imageView coordinates
    CGPoint location2{};                     // where it last moved or ended, imageView coordinates
    std::shared_ptr<UIUserResizableView> currentlyEditingView;  // the resizable view being edited
    std::shared_ptr<UIUserResizableView> lastEditedView;        // the one whose last edit ended
    std::shared_ptr<UIUserResizableView> imageResizableView;    // the piece overlay
    std::shared_ptr<UIUserResizableView> userResizableViewa;    // the selection rectangle
    cv::Mat CurRes;                          // last cut result, black outside the object
    std::shared_ptr<UIImageView> imageView1; // content view of the piece overlay
    uint8_t OperateState = OperateForeground;
    std::shared_ptr<CALayer> maskview;       // the magnifier's mask
    bool iSclickPopView = false;             // a brush was chosen since the last pass
    float red = 0;                           // stroke-dot colour, each 0 or 255
    float blude = 0;
    float green = 0;
    bool iSEdit = false;                     // the photo editor returned an edited picture
    int8_t isResize = 0;                     // a resizable view was edited since the last foreground
    CGPoint drawPoint{};                     // the tracked touch in the editor view's coordinates
    cv::Mat copyResize_mask;                 // scratch of the blend
    cv::Mat binMask;                         // last foreground mask, 1 on the object, 0 elsewhere
    cv::Mat grayMask;                        // gray version of the lifted piece: the blend's weights
    std::shared_ptr<UIImage> copyforeUIImage;  // the foreground picture as handed over (for undo)

    // ---- Properties ----
    const std::shared_ptr<UIImage>& Template_UIImage() const { return Template_UIImage_; }
    void setTemplate_UIImage(std::shared_ptr<UIImage> v) { Template_UIImage_ = std::move(v); }
    const std::shared_ptr<UIToolbar>& toolbar() const { return toolbar_; }
    void setToolbar(std::shared_ptr<UIToolbar> v) { toolbar_ = std::move(v); }
    const std::shared_ptr<UIToolbar>& topbar() const { return topbar_; }
    void setTopbar(std::shared_ptr<UIToolbar> v) { topbar_ = std::move(v); }
    const std::shared_ptr<UIImageView>& drawView() const { return drawView_; }
    void setDrawView(std::shared_ptr<UIImageView> v) { drawView_ = std::move(v); }
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
    void setImageView(std::shared_ptr<UIImageView> v) { imageView_ = std::move(v); }
    const std::shared_ptr<UIImageView>& thumImageView() const { return thumImageView_; }
    void setThumImageView(std::shared_ptr<UIImageView> v) { thumImageView_ = std::move(v); }
    const std::shared_ptr<UIImageView>& backimageView() const { return backimageView_; }
    void setBackimageView(std::shared_ptr<UIImageView> v) { backimageView_ = std::move(v); }
    std::shared_ptr<ViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ViewControllerDelegate>& v) { delegate_ = v; }

    // The ten bar-button outlets (weak: the bars own their items).
    std::shared_ptr<UIBarButtonItem> imageOneButton() const { return imageOneButton_.lock(); }
    void setImageOneButton(const std::shared_ptr<UIBarButtonItem>& v) { imageOneButton_ = v; }
    std::shared_ptr<UIBarButtonItem> cutImageButton() const { return cutImageButton_.lock(); }
    void setCutImageButton(const std::shared_ptr<UIBarButtonItem>& v) { cutImageButton_ = v; }
    std::shared_ptr<UIBarButtonItem> settingButton() const { return settingButton_.lock(); }
    void setSettingButton(const std::shared_ptr<UIBarButtonItem>& v) { settingButton_ = v; }
    std::shared_ptr<UIBarButtonItem> imageTwoButton() const { return imageTwoButton_.lock(); }
    void setImageTwoButton(const std::shared_ptr<UIBarButtonItem>& v) { imageTwoButton_ = v; }
    std::shared_ptr<UIBarButtonItem> blendImageButton() const { return blendImageButton_.lock(); }
    void setBlendImageButton(const std::shared_ptr<UIBarButtonItem>& v) { blendImageButton_ = v; }
    std::shared_ptr<UIBarButtonItem> EditImageButton() const { return EditImageButton_.lock(); }
    void setEditImageButton(const std::shared_ptr<UIBarButtonItem>& v) { EditImageButton_ = v; }
    std::shared_ptr<UIBarButtonItem> doneButton() const { return doneButton_.lock(); }
    void setDoneButton(const std::shared_ptr<UIBarButtonItem>& v) { doneButton_ = v; }
    std::shared_ptr<UIBarButtonItem> restoreButton() const { return restoreButton_.lock(); }
    void setRestoreButton(const std::shared_ptr<UIBarButtonItem>& v) { restoreButton_ = v; }
    std::shared_ptr<UIBarButtonItem> helpButton() const { return helpButton_.lock(); }
    void setHelpButton(const std::shared_ptr<UIBarButtonItem>& v) { helpButton_ = v; }
    std::shared_ptr<UIBarButtonItem> shareButton() const { return shareButton_.lock(); }
    void setShareButton(const std::shared_ptr<UIBarButtonItem>& v) { shareButton_ = v; }

    // The two pictures as R, G, B matrices. Getters and setters share the pixel buffer (the
    // reference count goes up); pixels are never copied here.
    cv::Mat inputMat() const { return inputMat_; }
    void setInputMat(const cv::Mat& v) { inputMat_ = v; }
    cv::Mat TemplateMat() const { return TemplateMat_; }
    void setTemplateMat(const cv::Mat& v) { TemplateMat_ = v; }

    // ---- Screen lifecycle ----
    void viewDidLoad() override;
    void viewDidUnload() override;
    void didReceiveMemoryWarning() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation interfaceOrientation) override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- First-launch intro ----
    void showIntroWithCrossDissolve();
    // The paged intro's callback when the user has finished with it.
    void introDidFinish() override;

    // ---- Work area ----
    // The frame that shows the picture in the work area: fitted without enlarging, centred,
    // computed in single precision. Logs the work area's bottom edge and the bar height.
    CGRect adoptRectForImage(const std::shared_ptr<UIImage>& image);

    // ---- Workflow ----
    // Sends the enabled flag of the set to each button it names, in the table's column order.
    void applyButtonSet(ButtonSet set);

    // ---- Alerts: a one-button alert with title "Title", button "buttonTitle" and a message
    // key each; the editor is the delegate. ----
    void showWarningROI();
    void showWarningCut();
    void showWarningDone();
    void showWarningchoiceback();
    void showWarningshezhi();
    void showButtonForbid();
    void showWarningchoicefront();
    void showFaceforbid();
    void showchangepicture();
    void showFaceback();
    void showFacefront();

    // ---- Pictures in, and the way to the picture sources ----
    // The picture-source screen's answer: picture nullptr changes nothing; tag 0 foreground,
    // 1 background, any other only the steps common to both.
    void addItemViewController_didFinishEnteringItem_buttonTag(
        const std::shared_ptr<ImagePickerViewController>& controller, const std::shared_ptr<UIImage>& item,
        int32_t buttonTag) override;
    void prepareForSegue_sender(const std::shared_ptr<UIStoryboardSegue>& segue,
                                const std::shared_ptr<NSObject>& sender) override;

    std::string description() const override { return "<ViewController>"; }

private:
    std::shared_ptr<UIImage> Template_UIImage_;  // the last background picture; written only
    std::shared_ptr<UIToolbar> toolbar_;         // bottom bar
    std::shared_ptr<UIToolbar> topbar_;          // top bar
    std::shared_ptr<UIImageView> drawView_;      // carries the stroke dots
    std::shared_ptr<UIImageView> imageView_;     // the foreground picture and cut results
    std::shared_ptr<UIImageView> thumImageView_; // the magnifier
    std::weak_ptr<ViewControllerDelegate> delegate_;
    std::shared_ptr<UIImageView> backimageView_; // the background picture and blend result
    std::weak_ptr<UIBarButtonItem> imageOneButton_;
    std::weak_ptr<UIBarButtonItem> cutImageButton_;
    std::weak_ptr<UIBarButtonItem> settingButton_;
    std::weak_ptr<UIBarButtonItem> imageTwoButton_;
    std::weak_ptr<UIBarButtonItem> blendImageButton_;
    std::weak_ptr<UIBarButtonItem> EditImageButton_;
    std::weak_ptr<UIBarButtonItem> doneButton_;
    std::weak_ptr<UIBarButtonItem> restoreButton_;
    std::weak_ptr<UIBarButtonItem> helpButton_;
    std::weak_ptr<UIBarButtonItem> shareButton_;
    cv::Mat inputMat_;     // foreground picture, 8-bit R, G, B
    cv::Mat TemplateMat_;  // background picture, 8-bit R, G, B

    void showEditorAlert(const char* messageKey);

public:
    // ---- Cut, strokes, brushes, piece, blend and undo ----
    // (Implemented in ViewController+Cut.cpp and the files beside it.)

    // Cut (ViewController+Cut.cpp). graphcut maps the selection rectangle onto the picture
    // (cutRect) and sets the mask up on the first Cut of a picture; GraphCutImage covers the
    // editor with the activity overlay and starts Processing, one graph-cut pass on a worker
    // thread that has the main thread show the result and remove the overlay, and waits.
    void graphcut(const std::shared_ptr<NSObject>& sender);
    void GraphCutImage();
    void Processing();

    // Strokes, magnifier and resizable-view tracking (ViewController+Strokes.cpp). In
    // OperateBackground and OperateBlended the touch handlers do nothing.
    void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    // The magnifier's picture: 70 x 70 pixels of the shown picture around the point (picture
    // pixels), clipped to the picture, with a red cross-hair; nullptr when nothing is under it.
    std::shared_ptr<UIImage> getImageInPoint(CGPoint point);
    void userResizableViewDidBeginEditing(const std::shared_ptr<UIUserResizableView>& userResizableView) override;
    void userResizableViewDidEndEditing(const std::shared_ptr<UIUserResizableView>& userResizableView) override;
    void hideEditingHandles();
    // Nothing attaches a gesture recognizer or makes the editor a scroll view's delegate; kept
    // for a screen that does. YES when the touch lies outside the view being edited.
    bool gestureRecognizer_shouldReceiveTouch(const std::shared_ptr<NSObject>& gestureRecognizer,
                                              const std::shared_ptr<UITouch>& touch);
    std::shared_ptr<UIView> viewForZoomingInScrollView(const std::shared_ptr<NSObject>& scrollView);

    // Brush list (ViewController+Brushes.cpp): two rows, background and foreground brush.
    // The editor answers the list as its data source and delegate.
    void PopView(const std::shared_ptr<NSObject>& sender);
    void popClickAction(const std::shared_ptr<NSObject>& sender);
    int32_t popoverListView_numberOfRowsInSection(const std::shared_ptr<class UIPopoverListView>& popoverListView,
                                                  int32_t section);
    CGFloat popoverListView_heightForRowAtIndexPath(const std::shared_ptr<class UIPopoverListView>& popoverListView,
                                                   const std::shared_ptr<class NSIndexPath>& indexPath);
    std::shared_ptr<class UITableViewCell> popoverListView_cellForIndexPath(
        const std::shared_ptr<class UIPopoverListView>& popoverListView,
        const std::shared_ptr<class NSIndexPath>& indexPath);
    void popoverListView_didSelectIndexPath(const std::shared_ptr<class UIPopoverListView>& popoverListView,
                                            const std::shared_ptr<class NSIndexPath>& indexPath);

    // Done (ViewController+Piece.cpp): lifts the piece into the piece overlay.
    void Done(const std::shared_ptr<NSObject>& sender);

    // Blend (ViewController+Blend.cpp): blends the piece into the background where the overlay
    // lies; every press stores what the background view shows in GlobalData's shareImage.
    void blend(const std::shared_ptr<NSObject>& sender);

    // Undo (ViewController+Undo.cpp): restore asks with the undo alert (showRestore).
    void restore(const std::shared_ptr<NSObject>& sender);
    void showRestore();
    // The editor answers all its alerts here (the one-button ones report index 0); the undo
    // question acts on index 1.
    void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alertView, int32_t buttonIndex) override;

    // The screen-to-picture mappings, in 32-bit floats with truncation toward zero:
    // the selection (points) to cutRect, clamped onto a picture of cols x rows pixels;
    static cv::Rect cutRectForSelection(CGSize picture, CGRect imageViewFrame, CGRect selection, int32_t cols,
                                        int32_t rows);
    // cutRect back to the piece overlay's frame (points);
    static CGRect pieceFrameForCutRect(CGSize picture, CGRect imageViewFrame, cv::Rect cutRect, int32_t cols,
                                       int32_t rows);
    // the piece overlay's frame to the blend target in background pixels (no area: no blend).
    static cv::Rect blendTargetForOverlay(CGSize picture, CGRect backViewFrame, CGRect overlay, int32_t cols,
                                          int32_t rows);

    // The cutSourceImage that CurRes was cut from (its pixels shared), so that Done never lifts
    // a result left from an earlier picture.
    cv::Mat cutResultSource;

    // Refusal of a Blend whose piece lies wholly off the background picture ("messagePlace").
    void showWarningPlace();

    // Photo editor (ViewController+Edit.cpp). Edit opens the background view's picture in the
    // photo-editing component, configured once per run before its first editor.
    void ImageEdit(const std::shared_ptr<NSObject>& sender);
    // NO, after the "Oops!" alert, when the component's key entry still holds the placeholder.
    bool hasValidAPIKey();
    void launchEditorWithSampleImage();
    void launchPhotoEditorWithImage_highResolutionImage(const std::shared_ptr<UIImage>& editingResImage,
                                                        const std::shared_ptr<UIImage>& highResImage);
    void setPhotoEditorCustomizationOptions();
    void photoEditor_finishedWithImage(const std::shared_ptr<PhotoEditorController>& editor,
                                       const std::shared_ptr<UIImage>& image) override;
    void photoEditorCanceled(const std::shared_ptr<PhotoEditorController>& editor) override;
    // Renders the editor's edits on the larger picture and saves the result to the photo album;
    // the session stays in `sessions` until then. No screen passes a larger picture.
    void setupHighResContextForPhotoEditor_withImage(const std::shared_ptr<PhotoEditorController>& editor,
                                                     const std::shared_ptr<UIImage>& image);
    std::vector<std::shared_ptr<PhotoEditorSession>> sessions;

private:
    static int32_t truncToInt32(float value);  // toward zero; NaN 0, out of range pinned
    // Pixels per point along one axis of a picture shown in a frame.
    static float pixelsPerPoint(CGFloat pictureSize, CGFloat frameSize);
    // The pixel where a rectangle starts inside a frame along one axis: its offset truncated to
    // whole points, then scaled; a start before the frame's edge is the edge.
    static float pixelStartInFrame(float scale, CGFloat origin, CGFloat frameOrigin);
    // A rectangle's extent in pixels along one axis, cut where it would pass limit.
    static float pixelExtentWithin(float scale, CGFloat size, float start, int32_t limit);
    void cutDidFailOnFirstPass();
    CGPoint picturePointForImageViewPoint(CGPoint point) const;
    void markStrokePoint(CGPoint picturePoint);
    void showMagnifierAt(CGPoint picturePoint);
    void drawStrokeDot();
    bool hasCutResultOfCurrentPicture() const;
    bool blendPiece(const cv::Rect& target);
    // The list keeps its data source and delegate weakly; this object answers for the editor.
    class BrushListAnswers;
    std::shared_ptr<BrushListAnswers> brushListAnswers_;
};
