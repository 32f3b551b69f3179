#include "platform/TextCompare.h"

#include <QStringList>

#include <algorithm>
#include <gtest/gtest.h>

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(TextCompareTest, CompareTextTable) {
    struct Case {
        const char* a;
        const char* b;
        int text;  // sign of CompareText
        int exact;  // sign of CompareTextCase
    };
    const Case cases[] = {
        {"abba", "ABBA", 0, 1},
        {"ABBA", "Abba", 0, -1},
        {"", "", 0, 0},
        {"", "a", -1, -1},
        {"Abba", "Abbas", -1, -1},
        {"Abba\tGold\t", "Abba Gold\t", -1, -1},      // TAB below blank
        {"Abba\tZ\t", "Abba!\t", -1, -1},             // TAB below punctuation
        {"Abba\t", "Abba\x01", 1, 1},                 // controls by code among themselves
        {"a\x7F", "a ", -1, -1},                      // DEL is a control
        {"Abba Gold", "Abba-Gold", -1, -1},           // blank below punctuation
        {"_x", "a", -1, -1},                          // "_" folds below letters
        {"Z", "a", 1, 1},
        {"z", "\xC3\xA9", -1, -1},                    // accents after the ASCII letters
        {"\xC3\xA9T\xC3\xA9", "\xC3\x89T\xC3\x89", 0, 1},  // accented capitals fold
        {"10", "9", -1, -1},                          // digits as text, not numbers
        {"The Who", "the who ", -1, -1},
        {"\xF0\x9F\x98\x80", "\xEF\xBF\xBD", 1, 1},   // a surrogate pair weighs as its code point
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        SCOPED_TRACE(QString("%1 | %2").arg(a, b).toStdString());
        EXPECT_EQ(Sign(CompareText(a, b)), c.text);
        EXPECT_EQ(Sign(CompareText(b, a)), -c.text);
        EXPECT_EQ(Sign(CompareTextCase(a, b)), c.exact);
        EXPECT_EQ(Sign(CompareTextCase(b, a)), -c.exact);
    }
}

TEST(TextCompareTest, SortAndOrderCheckAgree) {
    const QStringList rows = {
        "abba\tGold\t1", "ABBA\tGold\t1", "Abba\tgold\t2", "Abba \tGold\t", "Abba\t\t",  "abba\tGold\t",
        "Abba-\tX\t",    "\xC3\x89lan\t", "elan\t",        "Elan\t",        "zz\t",      "ZZ\t",
        "Zz",            "",              "a\tb",          "A\tB",          "a b\t",     "_\t",
    };
    auto check_order = [](const QStringList& list, auto compare) {
        for (qsizetype i = 1; i < list.size(); ++i)
            if (compare(list[i], list[i - 1]) < 0)
                return false;
        return true;
    };

    QStringList by_case = rows;
    std::sort(by_case.begin(), by_case.end(),
              [](const QString& a, const QString& b) { return CompareTextCase(a, b) < 0; });
    EXPECT_TRUE(check_order(by_case, CompareTextCase));
    EXPECT_TRUE(check_order(by_case, CompareText));

    // Sorted ignoring case, the case-sensitive check may fail only between case variants.
    QStringList by_text = rows;
    std::stable_sort(by_text.begin(), by_text.end(),
                     [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
    for (qsizetype i = 1; i < by_text.size(); ++i) {
        SCOPED_TRACE(by_text[i].toStdString());
        if (CompareTextCase(by_text[i], by_text[i - 1]) < 0) {
            EXPECT_EQ(CompareText(by_text[i], by_text[i - 1]), 0);
        }
    }

    // Transitive over every triple, so any sort algorithm is safe with it.
    for (const QString& a : rows)
        for (const QString& b : rows)
            for (const QString& c : rows)
                if (CompareTextCase(a, b) <= 0 && CompareTextCase(b, c) <= 0) {
                    EXPECT_LE(CompareTextCase(a, c), 0);
                }
}

}  // namespace
