#pragma once
// A plain list of rows in one section: cells from a data source, heights from the delegate,
// a tap on a row reported to the delegate. All cells are made when the data is (re)loaded.
#include "platform/ui/UIScrollView.h"

#include <cstdint>
#include <string>
#include <vector>

class UILabel;
class UIImageView;
class UITableView;

class NSIndexPath : public NSObject {
public:
    NSIndexPath(int32_t row, int32_t section) : row_(row), section_(section) {}
    static std::shared_ptr<NSIndexPath> indexPathForRow_inSection(int32_t row, int32_t section) {
        return std::make_shared<NSIndexPath>(row, section);
    }
    int32_t row() const { return row_; }
    int32_t section() const { return section_; }
    std::string description() const override;

private:
    int32_t row_, section_;
};

enum UITableViewCellStyle : int32_t { UITableViewCellStyleDefault = 0 };
enum UITableViewCellSelectionStyle : int32_t {
    UITableViewCellSelectionStyleNone = 0,
    UITableViewCellSelectionStyleBlue = 1,
    UITableViewCellSelectionStyleGray = 2,
};

// A row: a picture at the left and a text label after it. A touch highlights the row while the
// finger is down; lifting it inside selects the row.
class UITableViewCell : public UIView {
public:
    UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    std::shared_ptr<UILabel> textLabel();
    std::shared_ptr<UIImageView> imageView();
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    std::string description() const override;

private:
    friend class UITableView;
    void ensureSubviews();

    std::string reuseIdentifier_;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UIImageView> imageView_;
    bool highlighted_ = false;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyleBlue;
    std::weak_ptr<UITableView> table_;
    int32_t row_ = -1;
};

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual int32_t tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, int32_t section) = 0;
    virtual std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(
        const std::shared_ptr<UITableView>& tableView, const std::shared_ptr<NSIndexPath>& indexPath) = 0;
};

class UITableViewDelegate : public UIScrollViewDelegate {
public:
    // A negative answer counts as 0. Without a delegate every row is rowHeight high.
    virtual CGFloat tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                      const std::shared_ptr<NSIndexPath>& indexPath);
    virtual void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                   const std::shared_ptr<NSIndexPath>&) {}
};

class UITableView : public UIScrollView {
public:
    explicit UITableView(CGRect frame);

    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource) { dataSource_ = dataSource; }
    // Also the scroll view's delegate.
    std::shared_ptr<UITableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate) {
        tableDelegate_ = delegate;
        UIScrollView::setDelegate(delegate);
    }
    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat height) { rowHeight_ = height < 0 ? 0 : height; }

    // Asks the data source for every row again. A missing cell leaves an empty row.
    void reloadData();
    int32_t numberOfRowsInSection(int32_t section) const;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) const;
    CGRect rectForRowAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) const;

    void layoutSubviews() override;
    std::string description() const override;

private:
    friend class UITableViewCell;
    void cellTapped(int32_t row);

    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> tableDelegate_;
    CGFloat rowHeight_ = 44;
    bool loaded_ = false;
    std::vector<std::shared_ptr<UITableViewCell>> cells_;
    std::vector<CGRect> rowRects_;
};
