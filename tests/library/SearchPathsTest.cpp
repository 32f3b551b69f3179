/*
 * Checks which search paths survive when one lies inside another, and which lines of the saved
 * list are read back as paths to search.
 */
#include "library/SearchPaths.h"

#include "QtPrinters.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchPaths, NestedPathsAreSearchedAsPartOfTheOuterOne) {
    struct Case {
        const char* name;
        QStringList paths;
        QStringList kept;
    } cases[] = {
        {"inner after outer", {"/m", "/m/Rock"}, {"/m"}},
        {"inner before outer", {"/m/Rock", "/x", "/m"}, {"/x", "/m"}},
        {"root covers all", {"/", "/m"}, {"/"}},
        {"common prefix only", {"/m", "/music"}, {"/m", "/music"}},
        {"case counts", {"/m", "/M/Rock"}, {"/m", "/M/Rock"}},
        {"outer with slash", {"/m/", "/m/Rock"}, {"/m/"}},
        {"one path", {"/m"}, {"/m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PruneNestedPaths(c.paths), c.kept);
    }
}

TEST(SearchPaths, OnlyTickedLinesOfTheFileAreSearched) {
    ScratchDir scratch;
    // The first field of a line is the tick. /m/Rock is ticked too, but /m already covers it, so
    // two paths remain of the three ticked ones.
    const QString file = scratch.write(SearchPathsFileName, "1\t/m\t\r\n0\t/off\t\r\n1\t/m/Rock\t\r\n1\t/x\t\r\n");
    EXPECT_EQ(EnabledSearchPaths(file), QStringList({"/m", "/x"}));
    EXPECT_TRUE(EnabledSearchPaths(scratch.file("missing.txt")).isEmpty());
}

} // namespace
