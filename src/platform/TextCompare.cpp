#include "platform/TextCompare.h"

#include <QStringView>

#include <array>

namespace {

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// One weight per code point: controls first, then printable characters by folded value.
quint64 FoldedWeight(char32_t code) {
    if (IsControl(code))
        return code;
    return (quint64(1) << 32) | QChar::toCaseFolded(code);
}

quint64 ExactWeight(char32_t code) { return IsControl(code) ? code : (quint64(1) << 32) | code; }

// Folded weights of the ASCII characters, in the same order as FoldedWeight gives them
// (only the order among ASCII characters matters): controls by code, then the printable
// characters with A-Z folded to a-z. Most library text is ASCII, and the full case folding
// per character was the cost of every sort and lookup.
constexpr std::array<quint8, 128> MakeAsciiFolded() {
    std::array<quint8, 128> table{};
    for (int c = 0; c < 128; ++c) {
        if (c < 0x20)
            table[c] = quint8(c);
        else if (c == 0x7F)
            table[c] = 0x20;
        else
            table[c] = quint8(0x21 + ((c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c) - 0x20);
    }
    return table;
}
constexpr std::array<quint8, 128> kAsciiFolded = MakeAsciiFolded();

// Same for the exact weights: controls by code, then the printable characters by code.
constexpr std::array<quint8, 128> MakeAsciiExact() {
    std::array<quint8, 128> table{};
    for (int c = 0; c < 128; ++c)
        table[c] = quint8(c < 0x20 ? c : c == 0x7F ? 0x20 : 0x21 + c - 0x20);
    return table;
}
constexpr std::array<quint8, 128> kAsciiExact = MakeAsciiExact();

int Sign(quint64 wa, quint64 wb) { return wa < wb ? -1 : 1; }

// Walks both texts once by code points (a surrogate pair weighs as its one character).
// Returns the folded order; with WithCase, where that is 0, the order of the first character
// whose exact weight differs.
template <bool WithCase>
int Compare(const QString& a, const QString& b) {
    const char16_t* ia = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* const ea = ia + a.size();
    const char16_t* ib = reinterpret_cast<const char16_t*>(b.constData());
    const char16_t* const eb = ib + b.size();
    int exact = 0;
    auto next = [](const char16_t*& it, const char16_t* end) -> char32_t {
        const char16_t c = *it++;
        if (QChar::isHighSurrogate(c) && it != end && QChar::isLowSurrogate(*it))
            return QChar::surrogateToUcs4(c, *it++);
        return c;
    };
    while (ia != ea && ib != eb) {
        const char16_t ca = *ia, cb = *ib;
        if (ca == cb && !QChar::isSurrogate(ca)) {
            ++ia;
            ++ib;
            continue;
        }
        if (ca < 0x80 && cb < 0x80) {
            ++ia;
            ++ib;
            const quint8 fa = kAsciiFolded[ca], fb = kAsciiFolded[cb];
            if (fa != fb)
                return fa < fb ? -1 : 1;
            if (WithCase && exact == 0)
                exact = kAsciiExact[ca] < kAsciiExact[cb] ? -1 : 1;
            continue;
        }
        const char32_t pa = next(ia, ea), pb = next(ib, eb);
        const quint64 wa = FoldedWeight(pa), wb = FoldedWeight(pb);
        if (wa != wb)
            return Sign(wa, wb);
        if (WithCase && exact == 0 && pa != pb)
            exact = Sign(ExactWeight(pa), ExactWeight(pb));
    }
    if (ia == ea)
        return ib == eb ? exact : -1;
    return 1;
}

}  // namespace

int CompareText(const QString& a, const QString& b) { return Compare<false>(a, b); }

int FoldedAsciiRank(char16_t c) { return kAsciiFolded[c & 0x7F]; }

qsizetype FoldedAsciiRanks(const char16_t* text, qsizetype size, unsigned char* out) {
    qsizetype i = 0;
    for (; i < size && text[i] < 0x80; ++i)
        out[i] = static_cast<unsigned char>(kAsciiFolded[text[i]]);
    return i;
}

int CompareTextCase(const QString& a, const QString& b) { return Compare<true>(a, b); }

quint64 FoldedTextHash(QStringView text) {
    // FNV-1a over the folded code points, walked as Compare walks them.
    quint64 hash = 0xcbf29ce484222325ULL;
    const char16_t* it = text.utf16();
    const char16_t* const end = it + text.size();
    while (it != end) {
        char32_t code = *it++;
        if (code < 0x80) {
            if (code >= 'A' && code <= 'Z')
                code += 'a' - 'A';
        } else {
            if (QChar::isHighSurrogate(code) && it != end && QChar::isLowSurrogate(*it))
                code = QChar::surrogateToUcs4(char16_t(code), *it++);
            code = QChar::toCaseFolded(code);
        }
        hash = (hash ^ code) * 0x100000001b3ULL;
    }
    // Mix the high bits down: tables use the low ones.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return hash;
}
