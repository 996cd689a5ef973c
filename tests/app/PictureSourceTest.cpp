// The picture-source screen and the scene catalogue in the running application: opened from the
// editor's bar, picking from the album and the catalogue, confirming or going back.
#include "Vision/UIImageCVMatConverter.h"
#include "app/GlobalData.h"
#include "app/ImageListViewController.h"
#include "app/ImagePickerViewController.h"
#include "app/ViewController.h"
#include "platform/components/CameraCapture.h"
#include "platform/components/ImagePickerController.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UIScreen.h"
#include "tests/app/EditorSession.h"
#include "tests/app/StartupTestSupport.h"
#include "tests/platform/components/AlbumFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Long enough for any push, pop, presentation or dismissal to finish.
constexpr double kTransition = 1.0;

// Each test starts a fresh launched app on a scratch home. The helpers tap by outlet name through
// UIDriver and then advance simulated time by kTransition, so navigation has settled before
// anything is checked.
class PictureSourceTest : public ::testing::Test {
protected:
    // This uses the English, 568-high start; the parameterized fixtures override SetUp to call
    // start with other values.
    void SetUp() override { start(); }

    // The application as a returning user sees it (no intro), in the given language.
    void start(const std::string& language = "en", CGFloat screenHeight = 568) {
        // The previous app is torn down first, so the language switch and table reload happen
        // while no app is alive.
        app.reset();
        lang = std::make_unique<ScopedEnv>("PELLORA_LANG", language);
        // The reload must follow the variable change so that NSLocalizedString reads the chosen
        // language's tables.
        NSBundle::mainBundle().reloadStringTables();
        markAsReturningUser();
        // The app is built only after the returning-user mark, so its launch sees that mark.
        app = std::make_unique<LaunchedApp>(HeadlessHostOptions{.screenHeight = screenHeight});
    }
    void TearDown() override {
        // Teardown mirrors start: the app goes first, then the language variable is released and
        // the tables are reloaded for later tests.
        app.reset();
        lang.reset();
        NSBundle::mainBundle().reloadStringTables();
    }

    UIDriver& ui() { return app->ui(); }
    std::shared_ptr<UINavigationController> navigation() { return app->navigation(); }
    std::shared_ptr<ViewController> editor() { return app->editor(); }
    // Returns null whenever the top screen is not the picker, for example after confirm pops it;
    // callers assert on the result.
    std::shared_ptr<ImagePickerViewController> picker() {
        return std::dynamic_pointer_cast<ImagePickerViewController>(navigation()->topViewController());
    }
    std::shared_ptr<ImageListViewController> catalogue() {
        return std::dynamic_pointer_cast<ImageListViewController>(navigation()->topViewController());
    }

    // The foreground button, as a person taps it.
    std::shared_ptr<ImagePickerViewController> openForForeground() {
        // The picker is read only after the push transition has run.
        ui().tap("imageOneButton");
        ui().advance(kTransition);
        return picker();
    }
    // The background button's segue (the button itself is enabled only once a piece is lifted).
    std::shared_ptr<ImagePickerViewController> openForBackground() {
        // The segue gets the background button as its sender, as a tap on that button would pass.
        editor()->performSegueWithIdentifier_sender("photo2", editor()->imageTwoButton());
        ui().advance(kTransition);
        return picker();
    }
    void confirm() {
        // The done tap pops the picker, and the advance lets that pop finish before the editor is
        // checked.
        ui().tap("doneButton");
        ui().advance(kTransition);
    }

    std::shared_ptr<ImageListViewController> openCatalogue() {
        // The scene item on the picker's toolbar pushes the catalogue above the picker.
        ui().tap("sceneButton");
        ui().advance(kTransition);
        return catalogue();
    }
    // Switches the catalogue's category with a tap on its segment.
    void chooseCategory(const std::shared_ptr<ImageListViewController>& list, int32_t category) {
        // The control is fetched by outlet name and treated as having four equal segments.
        auto segments = std::dynamic_pointer_cast<UISegmentedControl>(list->outlet("segmentedControl"));
        ASSERT_TRUE(segments);
        const CGRect frame = segments->convertRect_toView(segments->bounds(), nullptr);
        // Taps the middle of the chosen segment in window coordinates. For a frame at x 0 and 320
        // wide, category 2 is tapped at 320 * 2.5 / 4 = 200.
        ui().tapAt({frame.origin.x + frame.size.width * (category + 0.5f) / 4, CGRectGetMidY(frame)});
    }
    // Taps the thumbnail, dragging its grid first when it lies below the screen's edge.
    void tapThumbnail(const std::shared_ptr<ImageListViewController>& list, int32_t category, int32_t index) {
        // Thumbnails are matched by tag, which equals their index in the category's grid.
        auto grid = list->gridForCategory(category);
        ASSERT_TRUE(grid);
        std::shared_ptr<UIButton> button;
        for (const auto& v : grid->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->tag() == index) button = b;
        ASSERT_TRUE(button);
        const CGFloat H = app->host.window()->bounds().size.height;
        // Drags up from 80 above the bottom edge to y 120 until the button's centre is at least 60
        // above the bottom, with five drags at most. This brings far thumbnails such as index 38
        // within reach.
        for (int i = 0; i < 5 && UIDriver::centerOnScreen(button).y > H - 60; ++i) {
            ui().drag({160, H - 80}, {160, 120}, 10);
            ui().advance(kTransition);
        }
        ui().tapView(button);
        ui().advance(kTransition);
    }
    // Opens the catalogue from the picker, switches category unless it is 0, taps the thumbnail
    // and returns what the picker shows. It returns null when the picker is not on top.
    std::shared_ptr<UIImage> pickScene(int32_t category, int32_t index) {
        auto list = openCatalogue();
        EXPECT_TRUE(list);
        // The early return keeps a failed open from reaching the helpers that dereference the
        // list; the EXPECT above has already recorded the failure.
        if (!list) return nullptr;
        // Category 0 is the segment the catalogue opens on, so it needs no tap.
        if (category != 0) chooseCategory(list, category);
        tapThumbnail(list, category, index);
        return picker() ? picker()->photoImageView()->image() : nullptr;
    }

    // These members are declared before app, so app is destroyed first, before the scratch home it
    // uses goes away.
    ScratchFolder folder;
    StartupHome home{folder.path()};
    std::unique_ptr<ScopedEnv> lang;
    std::unique_ptr<LaunchedApp> app;
};

TEST_F(PictureSourceTest, TitleFollowsTheSegue) {
    auto screen = openForForeground();
    ASSERT_TRUE(screen);
    auto title = std::dynamic_pointer_cast<UILabel>(screen->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Front Pic");
    // A label 100 wide, centred on the 320 screen, sits at x 110.
    EXPECT_EQ(title->frame(), CGRectMake(110, 0, 100, 44));
    // The foreground route records 0 as the selected button, and the background route records 1.
    EXPECT_EQ(screen->selectedButton(), 0);
    ui().tapBackButton();
    ui().advance(kTransition);

    screen = openForBackground();
    ASSERT_TRUE(screen);
    title = std::dynamic_pointer_cast<UILabel>(screen->navigationItem()->titleView());
    EXPECT_EQ(title->text(), "Back Pic");
    EXPECT_EQ(screen->selectedButton(), 1);
    // The background route leaves the shared fore-or-back flag false.
    EXPECT_FALSE(GlobalData::shareData()->iSBackorFore());
}

struct CaptionCase {
    const char* language;
    const char* title;
    // Captions are listed in the screen view's subview order, with the confirm caption last.
    std::vector<std::string> captions;
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.language; }

class PictureSourceCaptions : public PictureSourceTest, public ::testing::WithParamInterface<CaptionCase> {
protected:
    // Captions are checked on the 480 screen, which puts the toolbar captions at y 470.
    void SetUp() override { start(GetParam().language, 480); }
};

TEST_P(PictureSourceCaptions, InEitherLanguage) {
    auto screen = openForForeground();
    ASSERT_TRUE(screen);
    std::vector<std::string> texts;
    std::vector<CGRect> frames;
    // Only direct label subviews are collected, in subview order.
    for (const auto& v : screen->view()->subviews()) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(v)) {
            texts.push_back(label->text());
            frames.push_back(label->frame());
        }
    }
    EXPECT_EQ(texts, GetParam().captions);
    // Three toolbar captions sit 130 apart at x 5, 135 and 265, and the confirm caption sits near
    // the top right.
    EXPECT_EQ(frames, (std::vector<CGRect>{CGRectMake(5, 470, 40, 10), CGRectMake(135, 470, 40, 10),
                                           CGRectMake(265, 470, 40, 10), CGRectMake(260, 35, 40, 10)}));
    // Each toolbar item shows an icon, centred over its caption.
    const char* items[] = {"cameraButton", "albumButton", "sceneButton"};
    for (size_t i = 0; i < 3; ++i) {
        const auto item = ui().findBarButton(items[i]);
        ASSERT_TRUE(item && item->image() && item->itemView()) << items[i];
        const CGRect f = item->itemView()->convertRect_toView(item->itemView()->bounds(), screen->view());
        // For example, the camera icon's mid x must be 25, the middle of its caption at x 5, 40
        // wide.
        EXPECT_EQ(CGRectGetMidX(f), CGRectGetMidX(frames[i])) << items[i];
    }
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(screen->navigationItem()->titleView())->text(), GetParam().title);
    // On the 480 screen the photo view starts below the 44-high bar and is 392 high.
    EXPECT_EQ(screen->photoImageView()->frame(), CGRectMake(0, 44, 320, 392));
    // The navigation bar covers the confirm caption; the button carries the same words.
    EXPECT_EQ(screen->doneButton()->title(), GetParam().captions.back());
    EXPECT_TRUE(screen->doneButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Languages, PictureSourceCaptions,
                         ::testing::Values(CaptionCase{"en", "Front Pic", {"Camera", "   Album", "   Scene", "Selected"}},
                                           CaptionCase{"zh-Hans", "前景图", {"拍照", "  相册", "  场景", "选定"}}),
                         [](const auto& info) { return std::string(info.param.language) == "en" ? "English" : "Chinese"; });

TEST_F(PictureSourceTest, ConfirmWithoutAPickHandsOverNothing) {
    auto screen = openForForeground();
    ASSERT_TRUE(screen);
    // The state is compared with its own earlier value, so the test checks only that confirm left
    // it unchanged.
    const auto before = editor()->OperateState;
    confirm();
    EXPECT_EQ(navigation()->topViewController(), editor()) << "the screen is popped";
    EXPECT_EQ(editor()->imageView()->image(), nullptr);
    EXPECT_EQ(editor()->OperateState, before);
    EXPECT_TRUE(editor()->imageOneButton()->isEnabled());
    EXPECT_FALSE(editor()->cutImageButton()->isEnabled()) << "still the initial button set";
}

TEST_F(PictureSourceTest, BackButtonHandsOverNothing) {
    auto screen = openForForeground();
    // A scene is picked first, so the back button has a picture it could wrongly hand over.
    ASSERT_TRUE(pickScene(0, 0));
    ui().tapBackButton();
    ui().advance(kTransition);
    EXPECT_EQ(navigation()->topViewController(), editor());
    EXPECT_EQ(editor()->imageView()->image(), nullptr);
    EXPECT_FALSE(editor()->cutImageButton()->isEnabled());
}

TEST_F(PictureSourceTest, WithoutACameraTheCameraItemDoesNothing) {
    // The settings as installed name no device: the computer's own camera would be used.
    if (!CameraDevicePath().empty()) GTEST_SKIP() << "this computer has a camera";
    auto screen = openForForeground();
    ASSERT_TRUE(screen);
    auto done = screen->doneButton();
    // Done is disabled by hand so that any enabling on the camera path would show.
    done->setEnabled(false);
    ui().tap("cameraButton");
    ui().advance(kTransition);
    EXPECT_EQ(navigation()->presentedViewController(), nullptr) << "nothing is shown";
    EXPECT_FALSE(done->isEnabled()) << "and the confirm button is left as it was";
    // The camera picker is created by the first tap even though nothing is presented.
    auto cameraPicker = screen->photoFromCameraPicker();
    ASSERT_TRUE(cameraPicker);
    ui().tap("cameraButton");
    // The second tap is checked without advancing time; the same picker object must come back.
    EXPECT_EQ(screen->photoFromCameraPicker(), cameraPicker) << "made once, kept for the screen";
}

TEST_F(PictureSourceTest, AlbumPhotoIsUprightAndCappedThenHandedOver) {
    // Stored 1600 x 1200 with EXIF orientation 6: upright it is 1200 x 1600.
    std::filesystem::create_directories(PhotoAlbumDirectory());
    // Orientation 6 makes the picture 1200 x 1600 upright. With its height capped at 750, it
    // becomes 750 * 1200 / 1600 = 562.5 wide.
    writeBytes(PhotoAlbumDirectory() + "/photo.jpg", jpegWithOrientation(albumPicture(1600, 1200), 6));
    auto screen = openForForeground();
    ASSERT_TRUE(screen);
    ui().tap("albumButton");
    ui().advance(kTransition);
    ui().runUntilIdle(); // the thumbnails come in
    auto library = std::dynamic_pointer_cast<UIImagePickerController>(navigation()->presentedViewController());
    ASSERT_TRUE(library);
    auto album = std::dynamic_pointer_cast<UIImagePickerAlbumViewController>(library->topViewController());
    ASSERT_TRUE(album);
    // Exactly one picture must be listed, so the single button cell found below is that photo.
    ASSERT_EQ(album->picturePaths().size(), 1u);
    std::shared_ptr<UIView> cell;
    for (const auto& v : album->gridView()->subviews())
        if (std::dynamic_pointer_cast<UIButton>(v)) cell = v;
    ASSERT_TRUE(cell);
    ui().tapView(cell);
    ui().advance(kTransition);
    EXPECT_EQ(navigation()->presentedViewController(), nullptr) << "the album screen is dismissed";

    auto shown = screen->photoImageView()->image();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->imageOrientation(), UIImageOrientationUp);
    EXPECT_EQ(shown->size().height, 750);
    // The tolerance lets the 562.5 width round either way.
    EXPECT_NEAR(shown->size().width, 562.5, 1.0);
    // The frame must match the picker's own fit for the picture it shows.
    EXPECT_EQ(screen->photoImageView()->frame(), screen->adoptRectForUImage(shown));
    // Upright: the stored top-left red quarter has turned to the top-right.
    const cv::Mat rgb = UIImageCVMatConverter::cvMatFromUIImage(shown);
    // The first channel is high near the top-right corner and low near the top-left, which shows
    // the rotation was applied.
    EXPECT_GT(rgb.at<cv::Vec3b>(20, rgb.cols - 20)[0], 200);
    EXPECT_LT(rgb.at<cv::Vec3b>(20, 20)[0], 60);

    confirm();
    EXPECT_EQ(editor()->imageView()->image(), shown);
    // The editor's input matrix keeps the capped 750 rows.
    EXPECT_EQ(editor()->inputMat().rows, 750);
}

// Cancel and Escape leave the album alike: Escape on it is its Cancel.
class AlbumWayOut : public PictureSourceTest, public ::testing::WithParamInterface<bool> {};

// A true parameter leaves the album by Escape, and false leaves by its Cancel button.
TEST_P(AlbumWayOut, KeepsTheEarlierPicture) {
    auto screen = openForForeground();
    // A category 1 scene is picked first to be the earlier picture that must survive.
    auto scene = pickScene(1, 0);
    ASSERT_TRUE(scene);
    ui().tap("albumButton");
    ui().advance(kTransition);
    ASSERT_TRUE(navigation()->presentedViewController());
    if (GetParam()) ui().pressEscape();
    else ui().tap("cancelButton");
    ui().advance(kTransition);
    EXPECT_EQ(navigation()->presentedViewController(), nullptr);
    EXPECT_EQ(ui().topViewController(), screen) << "the picture source stays";
    EXPECT_EQ(screen->photoImageView()->image(), scene);
}

INSTANTIATE_TEST_SUITE_P(Album, AlbumWayOut, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Escape" : "Cancel"); });

struct SceneCase {
    int32_t category, index;
    const char* resource;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << "category " << c.category << ", index " << c.index; }

class ScenePick : public PictureSourceTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(ScenePick, LoadsTheRightPictureAtItsStoredSize) {
    const SceneCase& c = GetParam();
    auto screen = openForForeground();
    ASSERT_TRUE(screen);
    // Capture starts before the pick so that the sender-tag line is caught.
    LogCapture log;
    auto shown = pickScene(c.category, c.index);
    auto expected = UIImage::imageNamed(c.resource);
    ASSERT_TRUE(expected) << c.resource;
    // The images are compared as shared pointers, so the picker must show the very object that
    // imageNamed returns.
    EXPECT_EQ(shown, expected) << "the named resource, as stored";
    EXPECT_EQ(navigation()->topViewController(), screen) << "the catalogue popped itself";
    EXPECT_EQ(screen->photoImageView()->frame(), screen->adoptRectForUImage(expected));
    // For index 37 the expected line is "sender tag 37".
    EXPECT_TRUE(log.contains(NSStringWithFormat("sender tag %d", c.index)));

    confirm();
    EXPECT_EQ(editor()->imageView()->image(), expected);
    EXPECT_EQ(editor()->inputMat().cols, static_cast<int>(expected->size().width)) << "no 750 cap for scenes";
    EXPECT_EQ(editor()->inputMat().rows, static_cast<int>(expected->size().height));
}

// Logo names are the index plus one, while the other categories use the index itself: index 37
// gives logo38.jpg, and category 3 with index 5 gives occaion5.jpg.
INSTANTIATE_TEST_SUITE_P(Catalogue, ScenePick,
                         ::testing::Values(SceneCase{0, 0, "logo1.jpg"}, SceneCase{0, 37, "logo38.jpg"},
                                           SceneCase{0, 20, "logo21.jpg"},  // 880 x 880: larger than the cap
                                           SceneCase{1, 0, "aniamal0.jpg"}, SceneCase{3, 5, "occaion5.jpg"},
                                           SceneCase{2, 14, "humor14.jpg"}),
                         [](const auto& info) {
                             // Test names take the form Category0Index37.
                             return "Category" + std::to_string(info.param.category) + "Index" + std::to_string(info.param.index);
                         });

TEST_F(PictureSourceTest, OnlyTheLastOfSeveralPicksIsHandedOver) {
    std::filesystem::create_directories(PhotoAlbumDirectory());
    // At 300 x 200 the picture is well under the 750 cap, so it keeps its size.
    writeBytes(PhotoAlbumDirectory() + "/photo.png", pngOf(albumPicture(300, 200)));
    auto screen = openForForeground();
    ASSERT_TRUE(pickScene(2, 3));
    ui().tap("albumButton");
    ui().advance(kTransition);
    ui().runUntilIdle(); // the thumbnails come in
    auto library = std::dynamic_pointer_cast<UIImagePickerController>(navigation()->presentedViewController());
    ASSERT_TRUE(library);
    // The album picture is chosen by index rather than by a tap on its cell.
    std::dynamic_pointer_cast<UIImagePickerAlbumViewController>(library->topViewController())->pickPictureAtIndex(0);
    ui().advance(kTransition);
    ASSERT_EQ(screen->photoImageView()->image()->size(), CGSizeMake(300, 200));
    // Index 38 of category 3 lies far down its grid, so tapThumbnail drags before tapping.
    auto last = pickScene(3, 38);
    ASSERT_EQ(last, UIImage::imageNamed("occaion38.jpg"));
    confirm();
    EXPECT_EQ(editor()->imageView()->image(), last);
}

TEST_F(PictureSourceTest, AMissingScenePictureShowsNothingAndHandsOverNil) {
    auto screen = openForForeground();
    ASSERT_TRUE(pickScene(1, 2));
    LogCapture log;
    // No catalogue offers a 100th Landmark; the screen must still cope with the report.
    screen->addindexViewController_index_selectIndex(nullptr, 99, 0);
    EXPECT_EQ(screen->photoImageView()->image(), nullptr);
    // An empty picture is fitted as a zero-sized rectangle centred on the 320 x 568 screen at 160,
    // 284.
    EXPECT_EQ(screen->photoImageView()->frame(), CGRectMake(160, 284, 0, 0)) << "the fit of an empty size";
    // Category 7 matches no scene pattern, and only its log line is checked.
    screen->addindexViewController_index_selectIndex(nullptr, 0, 7);
    EXPECT_TRUE(log.contains("No scene category 7"));
    confirm();
    EXPECT_EQ(editor()->imageView()->image(), nullptr);
    EXPECT_FALSE(editor()->cutImageButton()->isEnabled());
}

TEST_F(PictureSourceTest, BackgroundHandOverCarriesTag1) {
    // The editor's own behaviour for a background without a piece: the picture is shown behind.
    auto screen = openForBackground();
    ASSERT_TRUE(screen);
    auto scene = pickScene(0, 2);
    confirm();
    // The picture lands on the background view, while the foreground view stays empty.
    EXPECT_EQ(editor()->backimageView()->image(), scene);
    EXPECT_EQ(editor()->imageView()->image(), nullptr);
}

TEST(SceneNames, FollowTheCataloguePatterns) {
    struct Case {
        int32_t index, category;
        const char* name;
    };
    // Each case here is written as index then category, the reverse of SceneCase. Categories 4 and
    // -1 give an empty name.
    const Case cases[] = {{0, 0, "logo1.jpg"},     {37, 0, "logo38.jpg"},   {0, 1, "aniamal0.jpg"},
                          {25, 1, "aniamal25.jpg"}, {14, 2, "humor14.jpg"}, {5, 3, "occaion5.jpg"},
                          {3, 4, ""},               {3, -1, ""}};
    for (const auto& c : cases) EXPECT_EQ(ImagePickerViewController::sceneImageName(c.index, c.category), c.name);
    // Every thumbnail of every category has its full-size picture among the resources.
    for (int32_t category = 0; category < ImageListViewController::kCategoryCount; ++category) {
        for (int32_t i = 0; i < ImageListViewController::thumbnailCount(category); ++i) {
            EXPECT_TRUE(UIImage::imageNamed(ImagePickerViewController::sceneImageName(i, category)))
                << category << "/" << i;
            // thumbnailName takes its arguments as category then index, the reverse order of
            // sceneImageName.
            EXPECT_TRUE(UIImage::imageNamed(ImageListViewController::thumbnailName(category, i))) << category << "/" << i;
        }
    }
}

TEST(PickerFit, AgreesWithTheEditor) {
    auto editor = std::make_shared<ViewController>();
    auto screen = std::make_shared<ImagePickerViewController>();
    // Both screen heights are tried, with sizes on either side of 320 wide and 392 high.
    for (CGFloat H : {480.0, 568.0}) {
        UIScreen::setMainScreenHeight(H);
        for (int w : {0, 1, 200, 319, 320, 321, 490, 640, 800}) {
            for (int h : {0, 1, 100, 391, 392, 393, 480, 481, 784}) {
                // A zero width or height stands for no picture, so both fits are also compared on
                // null.
                auto picture = (w && h) ? makePicture(w, h) : nullptr;
                EXPECT_EQ(screen->adoptRectForUImage(picture), editor->adoptRectForImage(picture)) << w << "x" << h << " on " << H;
            }
        }
    }
    // The main screen height is global state, so it is put back to 568 for the tests that follow.
    UIScreen::setMainScreenHeight(568);
}

} // namespace
