#pragma once
// A titled list shown in the middle of the key window over a dimmed screen: rows come from a
// data source, heights from the delegate; a tap on a row reports it to the delegate and closes
// the list; a touch anywhere else (the dimmed screen, the title, below the rows) closes it
// without a selection. While it shows, the window holds it.
#include "platform/ui/UITableView.h"
#include "platform/ui/UIView.h"

#include <memory>
#include <string>

class UILabel;
class UIPopoverListView;

class UIPopoverListViewDataSource {
public:
    virtual ~UIPopoverListViewDataSource() = default;
    virtual int32_t popoverListView_numberOfRowsInSection(const std::shared_ptr<UIPopoverListView>& popoverListView,
                                                          int32_t section) = 0;
    virtual std::shared_ptr<UITableViewCell> popoverListView_cellForIndexPath(
        const std::shared_ptr<UIPopoverListView>& popoverListView, const std::shared_ptr<NSIndexPath>& indexPath) = 0;
};

class UIPopoverListViewDelegate {
public:
    virtual ~UIPopoverListViewDelegate() = default;
    virtual void popoverListView_didSelectIndexPath(const std::shared_ptr<UIPopoverListView>& popoverListView,
                                                    const std::shared_ptr<NSIndexPath>& indexPath) = 0;
    // 44 points unless answered.
    virtual CGFloat popoverListView_heightForRowAtIndexPath(const std::shared_ptr<UIPopoverListView>& popoverListView,
                                                           const std::shared_ptr<NSIndexPath>& indexPath) {
        (void)popoverListView;
        (void)indexPath;
        return 44;
    }
    // Closed without a selection.
    virtual void popoverListViewCancel(const std::shared_ptr<UIPopoverListView>& popoverListView) {
        (void)popoverListView;
    }
};

class UIPopoverListView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
public:
    // The frame's size is what shows; show() replaces its origin.
    explicit UIPopoverListView(CGRect frame);

    std::shared_ptr<UIPopoverListViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPopoverListViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<UIPopoverListViewDataSource> datasource() const { return datasource_.lock(); }
    void setDatasource(const std::shared_ptr<UIPopoverListViewDataSource>& datasource) { datasource_ = datasource; }

    // The inner table (a screen may switch its scrolling off).
    std::shared_ptr<UITableView> listView();
    std::string title() const;
    void setTitle(const std::string& title);

    // Centres the list in the key window over a dimmed screen and loads its rows (logged and
    // skipped without a key window).
    void show();
    // Closes with a short fade (0.2 s on the run loop's clock); touches pass at once.
    void dismiss(bool animated);
    bool isShowing() const { return showing_; }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) override {}
    void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesCancelled_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) override {}
    std::string description() const override;

    // The table's data source and delegate, passed on to this list's own.
    int32_t tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, int32_t section) override;
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(
        const std::shared_ptr<UITableView>& tableView, const std::shared_ptr<NSIndexPath>& indexPath) override;
    CGFloat tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                              const std::shared_ptr<NSIndexPath>& indexPath) override;
    void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                           const std::shared_ptr<NSIndexPath>& indexPath) override;

private:
    void cancel();
    void ensureSubviews();

    std::weak_ptr<UIPopoverListViewDelegate> delegate_;
    std::weak_ptr<UIPopoverListViewDataSource> datasource_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UITableView> table_;
    std::shared_ptr<UIView> dimmer_;
    bool showing_ = false;
    bool touchBegan_ = false;
};
