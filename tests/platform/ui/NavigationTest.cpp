// Screens: lazy view loading, appearance calls, storyboard segues with preparation, push and
// pop by the back button, modal presentation and dismissal, all on the manual clock; where the
// navigation bar puts a title view beside its items.
#include "UITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test builds the storyboard here; only launch() puts it on the window. Screens made by the
// storyboard or by make() are kept in screens by name, and each writes to the shared journal.
class Navigation : public ::testing::Test {
protected:
    // A storyboard like the application's: a navigation root with a first screen that pushes
    // "second" by segue "next" from a bar button and presents "sheet" by segue "modal".
    void SetUp() override {
        board = std::make_shared<UIStoryboard>();
        // The first closure creates the screen. The second builds its view content: a bottom
        // toolbar with a "Next" item that performs segue "next", registered as outlet
        // "nextButton".
        board->addScene(
            "first", [this] { return make("first"); },
            [](UIViewController& c, UIView& view) {
                auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, 524, 320, 44));
                auto next = UIBarButtonItem::itemWithTitle("Next");
                // The item is given its owning screen through shared_from_this, so the screen must
                // already be held by a shared_ptr when this runs.
                next->setSegue(std::static_pointer_cast<UIViewController>(c.shared_from_this()), "next");
                next->setTag(1);
                toolbar->setItems({next});
                view.addSubview(toolbar);
                c.registerOutlet("nextButton", next);
            });
        board->addScene("second", [this] { return make("second"); });
        board->addScene("sheet", [this] { return make("sheet"); });
        board->addNavigationScene("root", "first");
        board->addSegue("first", "next", "second", UIStoryboardSegueKind::Push);
        board->addSegue("first", "modal", "sheet", UIStoryboardSegueKind::Modal);
        board->setInitialScene("root");
    }
    // A later screen made with the same name replaces the earlier one in screens.
    std::shared_ptr<RecordingScreen> make(const std::string& name) {
        auto s = std::make_shared<RecordingScreen>(name);
        s->journal = &journal;
        screens[name] = s;
        return s;
    }
    // Returns null if the root is not a navigation controller; tests ASSERT on that where it
    // matters.
    std::shared_ptr<UINavigationController> launch() {
        host.launch(nullptr, board);
        return std::dynamic_pointer_cast<UINavigationController>(host.window()->rootViewController());
    }

    // Members are destroyed in reverse order, so the journal, declared before the host, is still
    // alive when the host is torn down.
    std::vector<std::string> journal; // outlives the host, whose teardown still reports
    std::map<std::string, std::shared_ptr<RecordingScreen>> screens;
    std::shared_ptr<UIStoryboard> board;
    HeadlessHost host;
};

// The first view() call loads the view and logs viewDidLoad; later calls return that same view
// without loading again.
TEST_F(Navigation, TheViewLoadsOnceOnFirstUse) {
    auto s = make("lazy");
    EXPECT_FALSE(s->isViewLoaded());
    auto v = s->view();
    EXPECT_TRUE(s->isViewLoaded());
    EXPECT_EQ(s->view(), v);
    EXPECT_EQ(journal, std::vector<std::string>{"lazy:viewDidLoad"});
    EXPECT_EQ(v->frame(), UIScreen::mainScreen()->bounds());
    EXPECT_EQ(v->nextResponder(), s) << "a screen's view hands touches to the screen";
}

// At launch the first screen loads and appears. Its "did appear" is already logged, so no clock
// advance is needed for the root.
TEST_F(Navigation, PushBySeguePreparesFirstAndPopByTheBackButtonReturns) {
    auto nav = launch();
    ASSERT_TRUE(nav);
    auto& ui = host.driver();
    EXPECT_EQ(journal, (std::vector<std::string>{"first:viewDidLoad", "first:viewWillAppear", "first:viewDidAppear"}));
    journal.clear();

    auto next = ui.findBarButton("nextButton");
    // The first screen prepares the segue before the second screen's view loads. The disappear and
    // appear "will" calls come at once, and the "did" calls after the half second the push
    // animation runs.
    ui.tap("nextButton");
    auto second = screens["second"];
    EXPECT_EQ(screens["first"]->preparedSegues, std::vector<std::string>{"next"});
    EXPECT_EQ(screens["first"]->lastSegueSender, next) << "the bar button is the segue's sender";
    EXPECT_EQ(screens["first"]->lastSegueDestination, second);
    EXPECT_EQ(nav->topViewController(), second) << "the stack changes at once";
    EXPECT_EQ(second->navigationController(), nav);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:prepare next", "second:viewDidLoad", "first:viewWillDisappear",
                                                 "second:viewWillAppear"}));
    ui.advance(0.5);
    EXPECT_EQ(journal.back(), "second:viewDidAppear");
    EXPECT_FALSE(screens["first"]->view()->window()) << "the covered screen's view leaves the window";
    EXPECT_EQ(ui.topViewController(), second);

    journal.clear();
    // The back button pops at once, but the disappear and appear "did" calls come only once the
    // clock moves.
    ui.tapBackButton();
    EXPECT_EQ(nav->topViewController(), screens["first"]);
    ui.advance(0.5);
    EXPECT_EQ(journal, (std::vector<std::string>{"second:viewWillDisappear", "first:viewWillAppear",
                                                 "second:viewDidDisappear", "first:viewDidAppear"}));
    EXPECT_FALSE(second->view()->window());
    EXPECT_FALSE(second->navigationController());
    // At the root there is nothing to pop: the back button cannot be found, and
    // popViewControllerAnimated returns null.
    EXPECT_THROW(ui.tapBackButton(), NSException) << "the root has no back button";
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
}

// The back button's text comes from the title of the screen below; tapping that text pops back to
// it.
TEST_F(Navigation, TheBackButtonReadsThePreviousTitle) {
    auto nav = launch();
    screens["first"]->setTitle("Editor");
    screens["first"]->performSegueWithIdentifier_sender("next", nullptr);
    auto& ui = host.driver();
    ui.advance(0.5);
    EXPECT_TRUE(ui.find("Editor")) << "the back button shows the previous screen's title";
    ui.tap("Editor");
    EXPECT_EQ(nav->topViewController(), screens["first"]);
}

// Each call throws NSException: a segue name the scene lacks, a segue performed by a screen made
// outside the storyboard, and a scene identifier that does not exist.
TEST_F(Navigation, UnknownSeguesAndPushesWithoutANavigationControllerThrow) {
    launch();
    auto first = screens["first"];
    EXPECT_THROW(first->performSegueWithIdentifier_sender("nowhere", nullptr), NSException);
    auto loose = make("loose");
    EXPECT_THROW(loose->performSegueWithIdentifier_sender("next", nullptr), NSException);
    EXPECT_THROW(board->instantiateViewControllerWithIdentifier("missing"), NSException);
}

// The presentation is recorded on the navigation controller, the outermost container, and first
// sees it through its parent. The sheet's frame is final at once, while its shown centre slides up
// from below y = 568.
TEST_F(Navigation, ModalScreensCoverEverythingAndGoAwayOnDismissal) {
    auto nav = launch();
    auto& ui = host.driver();
    auto first = screens["first"];
    journal.clear();
    first->performSegueWithIdentifier_sender("modal", nullptr);
    auto sheet = screens["sheet"];
    EXPECT_EQ(nav->presentedViewController(), sheet) << "the outermost container presents";
    EXPECT_EQ(first->presentedViewController(), sheet) << "and its children see it";
    EXPECT_EQ(sheet->presentingViewController(), nav);
    EXPECT_EQ(ui.topViewController(), sheet);
    EXPECT_EQ(sheet->view()->frame().origin.y, 0) << "the model is final at once";
    EXPECT_GT(sheet->view()->presentationCenter().y, 568) << "the slide starts below the screen";
    // Midway through the slide the shown centre is between its start below the screen and its end
    // at 284, half of 568.
    ui.advance(0.15);
    EXPECT_GT(sheet->view()->presentationCenter().y, 284);
    EXPECT_LT(sheet->view()->presentationCenter().y, 284 + 568);
    // After 0.35 s in all, the slide is over. The order is: prepare, load, will appear/disappear,
    // then both did calls. The covered navigation view leaves the window.
    ui.advance(0.2);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:prepare modal", "sheet:viewDidLoad", "sheet:viewWillAppear",
                                                 "first:viewWillDisappear", "sheet:viewDidAppear",
                                                 "first:viewDidDisappear"}));
    EXPECT_FALSE(nav->view()->window());

    // Touches now reach the sheet, not the screen under it.
    ui.tapAt({160, 300});
    EXPECT_EQ(sheet->touches.size(), 2u);
    EXPECT_TRUE(first->touches.empty());

    // Presenting again while presenting is refused.
    auto extra = make("extra");
    // A second presentation while sheet is up is ignored, so the sheet stays presented.
    first->presentViewController_animated_completion(extra, false, nullptr);
    EXPECT_EQ(nav->presentedViewController(), sheet);

    journal.clear();
    bool completed = false;
    // Dismissal clears the presented screen at once. The completion and the did calls wait until
    // the slide has run, checked after 0.4 s.
    sheet->dismissViewControllerAnimated_completion(true, [&] { completed = true; });
    EXPECT_FALSE(completed);
    EXPECT_FALSE(nav->presentedViewController());
    ui.advance(0.4);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(sheet->view()->window());
    EXPECT_EQ(ui.topViewController(), first);
    EXPECT_EQ(journal, (std::vector<std::string>{"sheet:viewWillDisappear", "first:viewWillAppear",
                                                 "sheet:viewDidDisappear", "first:viewDidAppear"}));
}

// lonely was never shown in the window, so its request to present is ignored.
TEST_F(Navigation, PresentingFromAScreenOffTheWindowIsRefused) {
    launch();
    auto lonely = make("lonely");
    auto other = make("other");
    lonely->presentViewController_animated_completion(other, false, nullptr);
    EXPECT_FALSE(lonely->presentedViewController());
}

TEST_F(Navigation, TheNavigationBarHidesAndShowsWithOrWithoutASlide) {
    auto nav = launch();
    auto& ui = host.driver();
    auto bar = nav->navigationBar();
    // Hiding with a slide sets the hidden flag at once, but the bar view stays visible until the
    // slide ends.
    nav->setNavigationBarHidden_animated(true, true);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_FALSE(bar->isHidden()) << "still sliding away";
    ui.advance(0.3);
    EXPECT_TRUE(bar->isHidden());
    // Showing with a slide unhides the bar at once. It begins above its final centre y of 22 (half
    // the 44-point height) and reaches frame (0,0,320,44) after 0.3 s.
    nav->setNavigationBarHidden_animated(false, true);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_LT(bar->presentationCenter().y, 22);
    ui.advance(0.3);
    EXPECT_EQ(bar->frame(), CGRectMake(0, 0, 320, 44));
    // Without a slide, the bar hides at once.
    nav->setNavigationBarHidden_animated(true, false);
    EXPECT_TRUE(bar->isHidden());
}

// A title view in the navigation bar: centred at its own size when that clears the side items,
// else moved toward the roomier side, else narrowed to the room between them; never over an item.
enum class TitlePlace { Centred, Moved, Narrowed };

// One layout case: the title view's width, the back and right titles that fix the room around it,
// and the placement expected.
struct TitleViewCase {
    const char* name;
    CGFloat width;
    const char* backTitle; // nullptr: the title view's screen is the root, no back button
    const char* rightTitle; // nullptr: no right item
    TitlePlace place;
};

// gtest prints the parameter by its name in failure messages, instead of dumping its bytes.
void PrintTo(const TitleViewCase& c, std::ostream* os) { *os << c.name; }

class TitleViewLayout : public ::testing::TestWithParam<TitleViewCase> {
protected:
    HeadlessHost host;
};

// With a back title, first takes that title and a second screen is pushed without animation. The
// title view then sits beside a back button reading that title.
TEST_P(TitleViewLayout, KeepsTheSideItemsUncovered) {
    const TitleViewCase& c = GetParam();
    auto first = std::make_shared<UIViewController>();
    auto nav = UINavigationController::withRootViewController(first);
    host.launchWithRootViewController(nav);
    auto screen = first;
    if (c.backTitle) {
        first->setTitle(c.backTitle);
        screen = std::make_shared<UIViewController>();
        nav->pushViewController_animated(screen, false);
    }
    auto titleView = std::make_shared<UIView>(CGRectMake(0, 0, c.width, 30));
    screen->navigationItem()->setTitleView(titleView);
    if (c.rightTitle) screen->navigationItem()->setRightBarButtonItem(UIBarButtonItem::itemWithTitle(c.rightTitle));
    auto bar = nav->navigationBar();
    bar->layoutIfNeeded();

    // The room between the items (or the bar's edges), 5 points clear of each, in whole points.
    CGFloat lo = 5, hi = 315;
    if (c.backTitle) {
        ASSERT_TRUE(bar->backButtonView());
        lo = std::ceil(CGRectGetMaxX(bar->backButtonView()->frame()) + 5);
    }
    if (c.rightTitle) {
        auto right = screen->navigationItem()->rightBarButtonItem()->itemView();
        ASSERT_TRUE(right);
        hi = std::floor(CGRectGetMinX(right->frame()) - 5);
    }
    const CGRect f = titleView->frame();
    EXPECT_EQ(titleView->superview(), bar);
    EXPECT_GE(f.origin.x, lo);
    EXPECT_LE(CGRectGetMaxX(f), hi);
    // 7 is (44 - 30) / 2, the offset that centres the 30-point view in the 44-point bar.
    EXPECT_EQ(f.origin.y, 7) << "centred in the bar's height";
    EXPECT_EQ(f.size.height, 30);
    switch (c.place) {
    case TitlePlace::Centred:
        // Centred at width 100: x = floor((320 - 100) / 2) = 110, which clears the short back
        // button. At width 200 with no items, x = 60.
        EXPECT_EQ(f, CGRectMake(std::floor((320 - c.width) / 2), 7, c.width, 30));
        break;
    case TitlePlace::Moved:
        EXPECT_EQ(f.size.width, c.width);
        // A moved view keeps its width and sits flush against whichever side item would otherwise
        // overlap it.
        EXPECT_TRUE(f.origin.x == lo || CGRectGetMaxX(f) == hi) << "as near the middle as the items allow";
        break;
    case TitlePlace::Narrowed:
        // A narrowed view fills the whole room. At the root, the 316-point view becomes 310 wide,
        // from 5 to 315.
        EXPECT_EQ(f, CGRectMake(lo, 7, hi - lo, 30));
        break;
    }

    if (c.backTitle) {
        // A person's tap on the back button goes back, and the view gets its own size again.
        host.driver().tapBackButton();
        EXPECT_EQ(nav->topViewController(), first);
        // After the pop, the title view is no longer squeezed and gets back its own width and
        // height of 30.
        EXPECT_EQ(titleView->bounds().size, CGSizeMake(c.width, 30));
    }
}

// Each instance is named by its case name, through the name generator passed last.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleViewLayout,
    ::testing::Values(TitleViewCase{"CentredBesideTheBackButton", 100, "Back", nullptr, TitlePlace::Centred},
                      TitleViewCase{"CentredWithoutItems", 200, nullptr, nullptr, TitlePlace::Centred},
                      TitleViewCase{"MovedRightOfALongBackTitle", 180, "Photo library", nullptr, TitlePlace::Moved},
                      TitleViewCase{"MovedLeftOfARightItem", 180, nullptr, "Selected", TitlePlace::Moved},
                      TitleViewCase{"NarrowedBesideTheBackButton", 316, "Back", nullptr, TitlePlace::Narrowed},
                      TitleViewCase{"NarrowedBetweenBothItems", 316, "Back", "Done", TitlePlace::Narrowed},
                      TitleViewCase{"NarrowedToTheBarAtTheRoot", 316, nullptr, nullptr, TitlePlace::Narrowed}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
