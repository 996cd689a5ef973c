// The brush list: two rows, one brush that marks background and one that marks the object.
// Choosing a row sets the cut workspace's brush, the stroke-dot colour and iSclickPopView.
#include "app/ViewController.h"

#include "Vision/CutWorkspace.h"
#include "platform/components/UIPopoverListView.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

#include <array>

namespace {

// Each row pairs a localization key, looked up for the row's label text, with the image name shown
// as the row's icon.
struct BrushRow {
    const char* textKey;
    const char* picture;
};

// Row order is what selection relies on: popoverListView_didSelectIndexPath turns row 0 into the
// background brush with blue dots and row 1 into the foreground brush with red dots, and the array
// size is the row count the list is given.
constexpr std::array<BrushRow, 2> kBrushRows = {{
    {"setGCBGD", "ScribbleTip4Gus.png"},  // background brush
    {"setCGFGD", "ScribbleTip2Gus.png"},  // foreground brush
}};

}  // namespace

// The list holds its data source and delegate weakly and the editor cannot be both by itself,
// so the editor keeps this small object that passes the list's questions on to it.
class ViewController::BrushListAnswers : public UIPopoverListViewDataSource, public UIPopoverListViewDelegate {
public:
    // The editor holds this object strongly through brushListAnswers_, so a strong pointer back to
    // the editor here would make the two keep each other alive.
    explicit BrushListAnswers(std::weak_ptr<ViewController> editor) : editor_(std::move(editor)) {}

    int32_t popoverListView_numberOfRowsInSection(const std::shared_ptr<UIPopoverListView>& list,
                                                  int32_t section) override {
        // Each answer locks the editor first; once the editor is gone the list gets zero rows, no
        // cell and zero height, and a selection is dropped.
        auto editor = editor_.lock();
        return editor ? editor->popoverListView_numberOfRowsInSection(list, section) : 0;
    }
    std::shared_ptr<UITableViewCell> popoverListView_cellForIndexPath(
        const std::shared_ptr<UIPopoverListView>& list, const std::shared_ptr<NSIndexPath>& indexPath) override {
        auto editor = editor_.lock();
        return editor ? editor->popoverListView_cellForIndexPath(list, indexPath) : nullptr;
    }
    CGFloat popoverListView_heightForRowAtIndexPath(const std::shared_ptr<UIPopoverListView>& list,
                                                   const std::shared_ptr<NSIndexPath>& indexPath) override {
        auto editor = editor_.lock();
        return editor ? editor->popoverListView_heightForRowAtIndexPath(list, indexPath) : 0;
    }
    void popoverListView_didSelectIndexPath(const std::shared_ptr<UIPopoverListView>& list,
                                            const std::shared_ptr<NSIndexPath>& indexPath) override {
        if (auto editor = editor_.lock()) editor->popoverListView_didSelectIndexPath(list, indexPath);
    }

private:
    std::weak_ptr<ViewController> editor_;
};

// The sender is ignored and the editor itself is passed on as the sender.
void ViewController::PopView(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    popClickAction(shared_from_this());
}

void ViewController::popClickAction(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    const CGSize size = view()->bounds().size;
    // Width w - 40 at x 10: the list shows its size only; it centres itself when shown.
    auto list = std::make_shared<UIPopoverListView>(CGRectMake(10, (size.height - 150) * 0.5, size.width - 40, 150));
    // Created on the first show and reused by every later list; shared_from_this needs the editor
    // to be owned by a shared_ptr by this point.
    if (!brushListAnswers_)
        brushListAnswers_ =
            std::make_shared<BrushListAnswers>(std::static_pointer_cast<ViewController>(shared_from_this()));
    list->setDelegate(brushListAnswers_);
    list->setDatasource(brushListAnswers_);
    // Both rows are always present, so the list does not scroll.
    list->listView()->setScrollEnabled(false);
    list->setTitle(NSLocalizedString("functionset"));
    list->show();
}

int32_t ViewController::popoverListView_numberOfRowsInSection(const std::shared_ptr<UIPopoverListView>& list,
                                                              int32_t section) {
    (void)list;
    (void)section;
    return static_cast<int32_t>(kBrushRows.size());
}

CGFloat ViewController::popoverListView_heightForRowAtIndexPath(const std::shared_ptr<UIPopoverListView>& list,
                                                               const std::shared_ptr<NSIndexPath>& indexPath) {
    (void)list;
    (void)indexPath;
    // Every row is 60 points high whatever its index.
    return 60;
}

std::shared_ptr<UITableViewCell> ViewController::popoverListView_cellForIndexPath(
    const std::shared_ptr<UIPopoverListView>& list, const std::shared_ptr<NSIndexPath>& indexPath) {
    (void)list;
    // A new cell is built on every call; no cell is reused.
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "cell");
    // A null index path becomes -1, and any row outside the table returns the bare cell with no
    // text or image.
    const int32_t row = indexPath ? indexPath->row() : -1;
    if (row < 0 || row >= static_cast<int32_t>(kBrushRows.size())) return cell;
    const std::shared_ptr<UILabel> label = cell->textLabel();
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(UIColor::redColor());
    label->setShadowColor(UIColor::blackColor());
    label->setText(NSLocalizedString(kBrushRows[row].textKey));
    cell->imageView()->setImage(UIImage::imageNamed(kBrushRows[row].picture));
    return cell;
}

void ViewController::popoverListView_didSelectIndexPath(const std::shared_ptr<UIPopoverListView>& list,
                                                        const std::shared_ptr<NSIndexPath>& indexPath) {
    (void)list;
    const int32_t row = indexPath ? indexPath->row() : -1;
    NSLog("%s : %d", __func__, row);
    // Both stroke states go idle before the brush changes, so a stroke in progress stops even when
    // the row matches neither brush.
    cutWorkspace.strokeState = StrokeIdle;
    cutWorkspace.probableStrokeState = StrokeIdle;
    if (row == 0) {
        // Clearing first leaves exactly one brush set after either branch.
        cutWorkspace.clearBrushes();
        cutWorkspace.backgroundBrush = true;
        // With this set, touches in the cut state show the magnifier and draw stroke dots.
        iSclickPopView = true;
        // drawStrokeDot reads red, green and blude as its fill colour, so the background brush
        // draws blue dots.
        red = 0;
        green = 0;
        blude = 255;
    } else if (row == 1) {
        cutWorkspace.clearBrushes();
        cutWorkspace.foregroundBrush = true;
        iSclickPopView = true;
        red = 255;
        green = 0;
        blude = 0;
    }
}
