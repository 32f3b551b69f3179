#include "platform/TextCompare.h"

#include <QStringList>

#include <algorithm>
#include <random>
#include <vector>
#include <gtest/gtest.h>

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// The order rule character by character, written plainly, to check the fast functions by.
quint64 ReferenceWeight(char32_t code, bool fold) {
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
        return code;
    return (quint64(1) << 32) | (fold ? QChar::toCaseFolded(code) : code);
}

// Code points, a lone surrogate as its own value (toUcs4 would make it U+FFFD).
std::vector<char32_t> CodePoints(const QString& text) {
    std::vector<char32_t> codes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            codes.push_back(QChar::surrogateToUcs4(c, text[++i]));
        else
            codes.push_back(c.unicode());
    }
    return codes;
}

int ReferenceCompare(const QString& a, const QString& b, bool fold) {
    const std::vector<char32_t> ua = CodePoints(a), ub = CodePoints(b);
    for (std::size_t i = 0; i < ua.size() && i < ub.size(); ++i) {
        const quint64 wa = ReferenceWeight(ua[i], fold), wb = ReferenceWeight(ub[i], fold);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return ua.size() == ub.size() ? 0 : ua.size() < ub.size() ? -1 : 1;
}

int ReferenceCompareCase(const QString& a, const QString& b) {
    const int result = ReferenceCompare(a, b, true);
    return result != 0 ? result : ReferenceCompare(a, b, false);
}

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

TEST(TextCompareTest, MatchesThePlainRuleOnRandomTexts) {
    // Few characters, so that equal and case-equal texts and shared beginnings are common.
    const char32_t alphabet[] = {
        'a', 'A', 'b', 'B', 'z', 'Z', '_', ' ', '!', '~', '0', '\t', '\r', 0x01, 0x1F, 0x7F,
        0x80, 0x9F, 0xA0, 0xE9, 0xC9, 0xDF, 0x130, 0x212A, 0x3A3, 0x3C3, 0x3C2, 0xFFFD,
        0x1F600, 0x10400, 0x10428, 0xD800, 0xDC00,  // non-BMP and lone surrogates
    };
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> pick(0, int(std::size(alphabet)) - 1);
    std::uniform_int_distribution<int> length(0, 6);
    auto make_text = [&] {
        QString text;
        for (int n = length(random); n > 0; --n) {
            const char32_t code = alphabet[pick(random)];
            if (QChar::requiresSurrogates(code))
                text += QString::fromUcs4(&code, 1);
            else
                text += QChar(char16_t(code));
        }
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const QString a = make_text();
        // Half the time compare against a variant that shares its beginning or its letters.
        QString b = make_text();
        if (round % 4 == 1)
            b = a.toUpper();
        else if (round % 4 == 2)
            b = a.left(a.size() / 2) + b;
        SCOPED_TRACE(QString("%1 | %2").arg(a, b).toStdString());
        ASSERT_EQ(Sign(CompareText(a, b)), ReferenceCompare(a, b, true));
        ASSERT_EQ(Sign(CompareTextCase(a, b)), ReferenceCompareCase(a, b));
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
