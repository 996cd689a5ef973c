// Every text the editor looks up exists in both languages; only English is "foreign".
#include "platform/foundation/NSBundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char* const kEditorKeys[] = {
    "Title",      "buttonTitle",       "messageROI",   "messageCut",  "messagedone",    "choicebackground",
    "setting",    "choicefrontground", "noface",       "rechoice",    "backface",       "frontface",
    "ProcessSymbol", "titlerestore",   "restorecontent", "notsave",   "save",           "functionset",
    "setGCBGD",   "setCGFGD",          "messagePlace",
    // picture source ("Refresh" may read the same as its key in English)
    "facenumber", "iShavepicture"};

class StringTables : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { setenv("PELLORA_LANG", GetParam(), 1); }
    void TearDown() override { unsetenv("PELLORA_LANG"); }
};

TEST_P(StringTables, HoldEveryEditorKey) {
    for (const char* key : kEditorKeys) {
        std::string text = NSBundle::mainBundle().localizedStringForKey_value_table(key, "", "");
        EXPECT_NE(text, key) << GetParam() << " has no text for " << key;
        EXPECT_FALSE(text.empty()) << key;
    }
    const bool english = std::string(GetParam()) == "en";
    EXPECT_EQ(NSBundle::mainBundle().localizedStringForKey_value_table("foregin", "", "") == "yes", english);
}

INSTANTIATE_TEST_SUITE_P(Languages, StringTables, ::testing::Values("en", "zh-Hans"));

}  // namespace
