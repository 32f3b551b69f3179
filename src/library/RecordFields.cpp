/*
 * Finds, reads and replaces single fields of a TAB-separated record line. A field exists only when
 * a TAB ends it, so LocateField looks for the TAB before it and the TAB after it with NthTab, and
 * the view, integer and replace functions build on that pair. RecordFieldScan instead notes the
 * TAB positions once, for code that reads many fields of a line. With SSE2, blocks of characters
 * are compared at once and a plain loop finishes the rest; without it, the plain loop does the
 * whole line.
 */
#include "library/RecordFields.h"

#include <algorithm>
#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Delphi-style trimming: blanks and every control character count as space.
bool IsTrimmed(QChar c) { return c.unicode() <= 0x20; }

QStringView TrimView(QStringView v) {
    qsizetype begin = 0, end = v.size();
    while (begin < end && IsTrimmed(v[begin]))
        ++begin;
    while (end > begin && IsTrimmed(v[end - 1]))
        --end;
    return v.mid(begin, end - begin);
}

#if defined(__SSE2__)
// Set bits of a 32-bit mask, without the library call the baseline
// instruction set would make of std::popcount.
inline int BitCount(quint32 x) {
    // Sums neighbouring bits into pairs, then into groups of four, then into bytes; the
    // multiplication adds the four bytes up in the top one. For 0xF the steps give 0xA, 4, 4 and
    // the result 4.
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return int((x * 0x01010101u) >> 24);
}

// One bit for each TAB among the 32 characters at p.
inline quint32 TabMask32(const char16_t* p) {
    const __m128i tab = _mm_set1_epi16(u'\t');
    const auto at = [p, tab](int i) {
        return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), tab);
    };
    // A match is 0xFFFF, which the signed pack narrows to 0xFF, so the mask gets one bit per
    // character, the character at p in bit 0. A TAB at p + 17 is bit 1 of high and so bit 17 of
    // the result.
    const quint32 low = quint32(_mm_movemask_epi8(_mm_packs_epi16(at(0), at(8))));
    const quint32 high = quint32(_mm_movemask_epi8(_mm_packs_epi16(at(16), at(24))));
    return low | high << 16;
}
#endif

// Position of the k-th TAB (k >= 1) at or after from, or -1. Record lines
// are long and every field access looks for TABs, so 32 characters are
// tested at a time where the machine allows, and a block with too few TABs
// is passed over whole.
qsizetype NthTab(const QString& line, qsizetype from, int k) {
    const char16_t* const begin = reinterpret_cast<const char16_t*>(line.constData());
    const char16_t* const end = begin + line.size();
    const char16_t* p = begin + from;
#if defined(__SSE2__)
    for (; end - p >= 32; p += 32) {
        quint32 mask = TabMask32(p);
        const int tabs = BitCount(mask);
        // The TABs passed over are taken off k: with k = 5 and 3 TABs in this block, the second
        // TAB of what follows is wanted.
        if (tabs < k) {
            k -= tabs;
            continue;
        }
        // Each round clears the lowest set bit, so the k-th TAB of the block becomes the lowest
        // one left. For mask 10110 and k = 2 one round leaves 10100, offset 2 in the block.
        while (--k > 0)
            mask &= mask - 1;
        return (p - begin) + std::countr_zero(mask);
    }
#endif
    for (; p != end; ++p) {
        if (*p == u'\t' && --k == 0)
            return p - begin;
    }
    return -1;
}

// Start and end (the TAB) of field n, or false when the line has fewer fields.
bool LocateField(const QString& line, int n, qsizetype& start, qsizetype& end) {
    if (n < 1)
        return false;
    start = 0;
    if (n > 1) {
        const qsizetype tab = NthTab(line, 0, n - 1);
        if (tab < 0)
            return false;
        start = tab + 1;
    }
    // In "a(TAB)b(TAB)" field 2 has start 2 and end 3. For field 3 start is 4, the line's size,
    // where the search finds nothing and the field counts as missing.
    end = NthTab(line, start, 1);
    return end >= 0;
}

}  // namespace

FieldConversionError::FieldConversionError(const QString& text)
    : std::runtime_error(("'" + text + "' is not a valid integer value").toStdString()) {}

QStringView FieldView(const QString& line, int n) {
    qsizetype start = 0, end = 0;
    if (!LocateField(line, n, start, end))
        return {};
    return TrimView(QStringView(line).mid(start, end - start));
}

QString GetField(const QString& line, int n) { return FieldView(line, n).toString(); }

std::optional<qint64> ParseIntField(QStringView text) {
    // 20 characters are just enough for the lowest value, -9223372036854775808, with its sign.
    text = text.left(20);
    if (text.isEmpty())
        return 0;
    qsizetype i = 0;
    const bool negative = text[0] == QLatin1Char('-');
    if (negative || text[0] == QLatin1Char('+'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    // Accumulate negatively so that the lowest 64-bit value still fits.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tests before multiplying, as signed overflow is undefined. The division rounds towards
        // zero, which gives the exact bound: at -922337203685477580 the digit 8 still passes and
        // yields the lowest value, while for 9 the bound is -922337203685477579 and the number is
        // refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // 9223372036854775808 without a minus sign ends up here; its positive value does not fit
        // in 64 bits.
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

qint64 GetIntField(const QString& line, int n) {
    const QStringView text = FieldView(line, n).left(20);
    const std::optional<qint64> value = ParseIntField(text);
    if (!value)
        throw FieldConversionError(text.toString());
    return *value;
}

QString ReplaceField(const QString& line, const QString& value, int n) {
    if (n < 1)
        return line;
    qsizetype start = 0, end = 0;
    if (!LocateField(line, n, start, end))
        return line + value;
    // Compares the untrimmed text, so a value that differs only in blanks around it is still
    // written.
    if (QStringView(line).mid(start, end - start) == value)
        return line;
    QString result;
    result.reserve(line.size() - (end - start) + value.size());
    // The old field's TAB stays, as end points at it. The value goes in as it is: a TAB inside it
    // would shift the number of every later field.
    result.append(QStringView(line).left(start)).append(value).append(QStringView(line).mid(end));
    return result;
}

int CountFields(const QString& line) {
    const char16_t* p = reinterpret_cast<const char16_t*>(line.constData());
    const char16_t* const end = p + line.size();
    int count = 0;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi16(u'\t');
    for (; end - p >= 8; p += 8) {
        const __m128i equal = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), tab);
        // Packing the register with itself yields the eight flags twice; the 0xFF keeps one set so
        // that no TAB is counted double.
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(equal, equal))) & 0xFFu; mask != 0;
             mask &= mask - 1)
            ++count;
    }
#endif
    for (; p != end; ++p)
        count += *p == u'\t';
    return count;
}

std::optional<QStringView> RawFieldView(const QString& line, int n) {
    qsizetype start = 0, end = 0;
    if (!LocateField(line, n, start, end))
        return std::nullopt;
    return QStringView(line).mid(start, end - start);
}

bool WithinRecordLimit(const QString& line) {
    const qsizetype first_tab = line.indexOf(QLatin1Char('\t'));
    // The first TAB has the longest part behind it, so testing it covers every later field. With
    // the first TAB at position 5, a line of 1004 characters just passes and one of 1005 does not.
    return first_tab < 0 || line.size() - first_tab <= MaxRecordTail;
}

bool HoldsFieldBreak(QStringView text) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
#if defined(__SSE2__)
    // Each new record's every field is tested: 8 characters at a time.
    const __m128i tab = _mm_set1_epi16(u'\t'), cr = _mm_set1_epi16(u'\r'), lf = _mm_set1_epi16(u'\n');
    for (; end - p >= 8; p += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, tab), _mm_cmpeq_epi16(chars, cr)),
                                          _mm_cmpeq_epi16(chars, lf));
        if (_mm_movemask_epi8(hits) != 0)
            return true;
    }
#endif
    for (const QChar c : QStringView(p, end)) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

QString FieldBreaksToBlanks(QString text) {
    if (!HoldsFieldBreak(text))
        return text; // shared, not copied
    char16_t* const own = reinterpret_cast<char16_t*>(text.data()); // detached before it is read
    CopyBlankingFieldBreaks(QStringView(own, text.size()), own);
    return text;
}

// Works in place because each character is read before its own position is written, one for one.
// An out that begins inside text, past its start, would overwrite characters not yet read.
char16_t* CopyBlankingFieldBreaks(QStringView text, char16_t* out) {
    const char16_t* const in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = in[i];
        *out++ = c == u'\t' || c == u'\r' || c == u'\n' ? u' ' : c;
    }
    return out;
}

RecordFieldScan::RecordFieldScan(const QString& line) : RecordFieldScan(line, std::numeric_limits<int>::max()) {}

RecordFieldScan::RecordFieldScan(const QString& line, int fields) : line_(line) {
    const char16_t* const begin = reinterpret_cast<const char16_t*>(line.constData());
    const char16_t* const end = begin + line.size();
    const char16_t* p = begin;
    int count = 0;
#if defined(__SSE2__)
    for (; end - p >= 32 && count < fields; p += 32) {
        quint32 mask = TabMask32(p);
        // With 50 TABs counted and 6 in this block, three fill the last places of tabs_ and three
        // are only added to the count, giving 56. Storing them all would write past the array.
        if (count + BitCount(mask) > RecordFieldCount) {
            // Only the first TABs are kept; the rest are counted.
            for (; mask != 0 && count < RecordFieldCount; mask &= mask - 1)
                tabs_[size_t(count++)] = (p - begin) + std::countr_zero(mask);
            count += BitCount(mask);
            continue;
        }
        for (; mask != 0; mask &= mask - 1)
            tabs_[size_t(count++)] = (p - begin) + std::countr_zero(mask);
    }
    // The block loop finishes the block it is in, so count may exceed the limit: with fields = 5
    // and 9 TABs in the first block, it is 9.
    if (count >= fields) {
        tab_count_ = count;
        return;
    }
#endif
    for (; p != end && count < fields; ++p) {
        if (*p != u'\t')
            continue;
        if (count < RecordFieldCount)
            tabs_[size_t(count)] = p - begin;
        ++count;
    }
    tab_count_ = count;
}

std::optional<QStringView> RecordFieldScan::RawField(int n) const {
    // After a limited scan, a field past the counted TABs gives nothing here even if the line
    // holds it.
    if (n < 1 || n > std::min(tab_count_, RecordFieldCount)) {
        // Past the kept TABs the plain search answers (lines of more than 53 fields).
        if (n > RecordFieldCount && n <= tab_count_)
            return RawFieldView(line_, n);
        return std::nullopt;
    }
    // The TAB before field n is at index n - 2 and its own at n - 1. For "a(TAB)bc(TAB)" the
    // positions are 1 and 4, so field 2 starts at 2 and is 2 characters long.
    const qsizetype start = n == 1 ? 0 : tabs_[size_t(n - 2)] + 1;
    return QStringView(line_).mid(start, tabs_[size_t(n - 1)] - start);
}

QStringView RecordFieldScan::Field(int n) const {
    const std::optional<QStringView> raw = RawField(n);
    return raw ? TrimView(*raw) : QStringView();
}
