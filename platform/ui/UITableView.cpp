/*
 * Builds every row's cell at once. reloadData asks the data source for the row count of section 0.
 * For each row it takes a height from the delegate, or rowHeight without one, and a cell from the
 * data source, stacking them top to bottom. Each cell and its rect are stored at the row's index.
 * The first layout pass triggers this load. Cells track their own touches for highlighting and
 * report a tap, with their row, to the table through a weak pointer. The table forwards that to
 * the delegate as a selection. Only section 0 exists; any other section answers empty.
 */
#include "platform/ui/UITableView.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <cmath>

std::string NSIndexPath::description() const {
    return NSStringWithFormat("<NSIndexPath section %d row %d>", section_, row_);
}

CGFloat UITableViewDelegate::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                              const std::shared_ptr<NSIndexPath>&) {
    // The default answer is the table's rowHeight, or 44 when no table is given.
    return tableView ? tableView->rowHeight() : 44;
}

// ---------------------------------------------------------------------------------------------
// Cells

UITableViewCell::UITableViewCell(UITableViewCellStyle, std::string reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 44)), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(UIColor::whiteColor());
    textLabel_ = std::make_shared<UILabel>();
    imageView_ = std::make_shared<UIImageView>();
}

void UITableViewCell::ensureSubviews() {
    // The subviews are added lazily, on first access or layout. They are added again if they were
    // removed.
    if (!imageView_->superview()) addSubview(imageView_);
    if (!textLabel_->superview()) addSubview(textLabel_);
}

std::shared_ptr<UILabel> UITableViewCell::textLabel() {
    ensureSubviews();
    // Layout is requested because the caller may change the text or picture it gets back.
    setNeedsLayout();
    return textLabel_;
}

std::shared_ptr<UIImageView> UITableViewCell::imageView() {
    ensureSubviews();
    setNeedsLayout();
    return imageView_;
}

void UITableViewCell::layoutSubviews() {
    ensureSubviews();
    CGRect b = bounds();
    CGFloat x = 10;
    // For example, in a 44-high row a 100 by 88 picture becomes 50 by 44 at y 0, and the label
    // starts at x 10 + 50 + 10 = 70.
    if (auto image = imageView_->image()) {
        CGSize s = image->size();
        // A picture taller than the row is shown at the row's height, its aspect kept.
        if (s.height > b.size.height && s.height > 0) {
            s.width *= b.size.height / s.height;
            s.height = b.size.height;
        }
        imageView_->setFrame({{x, std::floor((b.size.height - s.height) / 2)}, s});
        x += s.width + 10;
    } else {
        imageView_->setFrame(CGRectZero);
    }
    // The label fills the rest of the row less a 10 margin, never a negative width.
    textLabel_->setFrame({{x, 0}, {std::max<CGFloat>(0, b.size.width - x - 10), b.size.height}});
}

void UITableViewCell::drawRect(CGRect) {
    // Only a highlighted cell with a selection style fills its bounds; otherwise nothing is drawn
    // over the background.
    if (!highlighted_ || selectionStyle_ == UITableViewCellSelectionStyleNone) return;
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (selectionStyle_ == UITableViewCellSelectionStyleBlue)
        CGContextSetRGBFillColor(c, 0.85, 0.9, 1, 1);
    else
        CGContextSetRGBFillColor(c, 0.85, 0.85, 0.85, 1);
    CGContextFillRect(c, bounds());
}

void UITableViewCell::touchesBegan_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) { highlighted_ = true; }

void UITableViewCell::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    if (touches.empty()) return;
    // The highlight follows whether the finger is still inside the cell.
    highlighted_ = pointInside_withEvent(touches.front()->locationInView(selfView()), event);
}

void UITableViewCell::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
    // A row is selected only when the finger lifts inside the cell and the table still exists.
    bool inside = !touches.empty() && pointInside_withEvent(touches.front()->locationInView(selfView()), event);
    highlighted_ = false;
    auto table = table_.lock();
    if (inside && table) table->cellTapped(row_);
}

void UITableViewCell::touchesCancelled_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {
    highlighted_ = false;
}

std::string UITableViewCell::description() const {
    return NSStringWithFormat("<UITableViewCell row %d '%s'>", row_, textLabel_->text().c_str());
}

// ---------------------------------------------------------------------------------------------
// Table

UITableView::UITableView(CGRect frame) : UIScrollView(frame) { setBackgroundColor(UIColor::whiteColor()); }

void UITableView::reloadData() {
    // Set first, so layoutSubviews will not start another load once this one has begun.
    loaded_ = true;
    for (auto& cell : cells_)
        if (cell) cell->removeFromSuperview();
    cells_.clear();
    rowRects_.clear();
    auto self = std::static_pointer_cast<UITableView>(selfView());
    auto source = dataSource();
    auto delegate = this->delegate();
    // No data source or a negative count gives zero rows. So the loop, which uses source, only
    // runs when there is one.
    int32_t rows = source ? std::max(0, source->tableView_numberOfRowsInSection(self, 0)) : 0;
    CGFloat y = 0;
    CGFloat width = bounds().size.width;
    for (int32_t row = 0; row < rows; ++row) {
        auto path = NSIndexPath::indexPathForRow_inSection(row, 0);
        CGFloat h = delegate ? delegate->tableView_heightForRowAtIndexPath(self, path) : rowHeight_;
        // For example, heights 44, 60 and -5 give rows at y 0, 44 and 104, the last 0 high, and a
        // content height of 104.
        if (!std::isfinite(h) || h < 0) h = 0;
        CGRect rect{{0, y}, {width, h}};
        auto cell = source->tableView_cellForRowAtIndexPath(self, path);
        if (cell) {
            cell->table_ = self;
            cell->row_ = row;
            cell->setFrame(rect);
            addSubview(cell);
        } else {
            NSLog("UITableView: no cell for row %d", row);
        }
        // A missing cell is still stored, so indices keep matching rows; cellForRowAtIndexPath
        // returns nullptr for that row.
        cells_.push_back(cell);
        rowRects_.push_back(rect);
        y += h;
    }
    setContentSize({width, y});
}

int32_t UITableView::numberOfRowsInSection(int32_t section) const {
    // Answers from the last load without asking the data source.
    return section == 0 ? static_cast<int32_t>(cells_.size()) : 0;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) const {
    if (!indexPath || indexPath->section() != 0 || indexPath->row() < 0 ||
        indexPath->row() >= static_cast<int32_t>(cells_.size()))
        return nullptr;
    return cells_[static_cast<size_t>(indexPath->row())];
}

CGRect UITableView::rectForRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) const {
    if (!indexPath || indexPath->section() != 0 || indexPath->row() < 0 ||
        indexPath->row() >= static_cast<int32_t>(rowRects_.size()))
        return CGRectZero;
    return rowRects_[static_cast<size_t>(indexPath->row())];
}

void UITableView::layoutSubviews() {
    // Only the first layout loads. Later data changes need an explicit reloadData.
    if (!loaded_) reloadData();
}

void UITableView::cellTapped(int32_t row) {
    // Rows outside the current load are ignored.
    if (row < 0 || row >= static_cast<int32_t>(cells_.size())) return;
    auto self = std::static_pointer_cast<UITableView>(selfView());
    if (auto d = delegate()) d->tableView_didSelectRowAtIndexPath(self, NSIndexPath::indexPathForRow_inSection(row, 0));
}

std::string UITableView::description() const {
    return NSStringWithFormat("<UITableView %zu rows>", cells_.size());
}
