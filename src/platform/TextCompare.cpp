#include "platform/TextCompare.h"

#include <QStringView>

namespace {

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// One weight per code point: controls first, then printable characters by folded value.
quint64 FoldedWeight(char32_t code) {
    if (IsControl(code))
        return code;
    return (quint64(1) << 32) | QChar::toCaseFolded(code);
}

quint64 ExactWeight(char32_t code) { return IsControl(code) ? code : (quint64(1) << 32) | code; }

template <typename Weight>
int CompareBy(const QString& a, const QString& b, Weight weight) {
    auto ia = QStringView(a).begin(), ea = QStringView(a).end();
    auto ib = QStringView(b).begin(), eb = QStringView(b).end();
    // Walk code points so that a surrogate pair weighs as its one character.
    auto next = [](const QChar*& it, const QChar* end) -> char32_t {
        const QChar c = *it++;
        if (c.isHighSurrogate() && it != end && it->isLowSurrogate())
            return QChar::surrogateToUcs4(c, *it++);
        return c.unicode();
    };
    while (ia != ea && ib != eb) {
        const quint64 wa = weight(next(ia, ea));
        const quint64 wb = weight(next(ib, eb));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (ia == ea)
        return ib == eb ? 0 : -1;
    return 1;
}

}  // namespace

int CompareText(const QString& a, const QString& b) { return CompareBy(a, b, FoldedWeight); }

int CompareTextCase(const QString& a, const QString& b) {
    const int result = CompareText(a, b);
    return result != 0 ? result : CompareBy(a, b, ExactWeight);
}
