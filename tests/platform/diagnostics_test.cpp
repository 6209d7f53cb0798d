// The platform's diagnostics channel: QUORVEL_DEBUG names the categories to
// show, nothing is printed for a category that is off, each report is one
// line prefixed with its category, and the platform's own failure reports go
// through it.
#include "afxwin.h"
#include "diagnostics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using platform::diag::Category;

namespace {

// Leaves every category off after each test, whatever it switched on.
class Diagnostics : public ::testing::Test {
protected:
    void TearDown() override { platform::diag::configure(""); }
};

}  // namespace

TEST_F(Diagnostics, TheListNamesTheCategoriesToShow)
{
    const struct {
        const char* list;
        bool dialog;
        bool ole;
    } cases[] = {
        {"", false, false},         {"dialog", true, false},        {"ole", false, true},
        {"dialog,ole", true, true}, {" OLE , Dialog ", true, true}, {"all", true, true},
        {",,ole,", false, true},    {"dialogs,ol", false, false},   {"dialog ole", false, false},
    };
    for (const auto& c : cases) {
        platform::diag::configure(c.list);
        EXPECT_EQ(platform::diag::enabled(Category::Dialog), c.dialog) << '"' << c.list << '"';
        EXPECT_EQ(platform::diag::enabled(Category::Ole), c.ole) << '"' << c.list << '"';
    }
}

TEST_F(Diagnostics, TheEnvironmentVariableSwitchesCategoriesOn)
{
    const char* before = std::getenv("QUORVEL_DEBUG");
    std::string saved = before ? before : "";
    setenv("QUORVEL_DEBUG", "ole", 1);
    platform::diag::readEnvironment();
    EXPECT_TRUE(platform::diag::enabled(Category::Ole));
    EXPECT_FALSE(platform::diag::enabled(Category::Dialog));
    unsetenv("QUORVEL_DEBUG");
    platform::diag::readEnvironment();
    EXPECT_FALSE(platform::diag::enabled(Category::Ole)) << "off when the variable is not set";
    if (before)
        setenv("QUORVEL_DEBUG", saved.c_str(), 1);
}

TEST_F(Diagnostics, OnlyEnabledCategoriesPrintOneLineEach)
{
    platform::diag::configure("ole");
    testing::internal::CaptureStderr();
    platform::diag::print(Category::Dialog, "hidden %d", 1);
    platform::diag::print(Category::Ole, "shown %d of %s", 2, "two");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvel[ole]: shown 2 of two\n");
}

// A dialog whose template does not exist fails, and says so only under
// "dialog".
TEST_F(Diagnostics, AMissingDialogTemplateIsReportedUnderDialog)
{
    const struct {
        const char* list;
        bool shown;
    } cases[] = {{"", false}, {"ole", false}, {"dialog", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        platform::diag::configure(c.list);
        CDialog missing(54321);
        testing::internal::CaptureStderr();
        EXPECT_EQ(missing.DoModal(), -1);
        std::string err = testing::internal::GetCapturedStderr();
        if (c.shown)
            EXPECT_EQ(err, "quorvel[dialog]: no template 54321\n");
        else
            EXPECT_EQ(err, "");
    }
}
