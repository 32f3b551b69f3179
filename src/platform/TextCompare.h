#pragma once
// The fixed text order of the library: the same on every machine, whatever its locale.
// Both functions are pure and reentrant; results are negative, 0 or positive like strcmp.
//
// Texts compare character by character (code points). Control characters (TAB, CR,
// U+0000-U+001F, U+007F-U+009F) sort below every printable character, among themselves by
// code. Printable characters compare by their simple Unicode case folding, then by code
// point, so the order ignores case but not accents ("e" < "z" < "é"). A text that is a
// prefix of another sorts first.
//
// CompareTextCase refines CompareText: it differs only where CompareText gives 0, and then
// orders by the characters as they stand (code point of the first differing one, "A" < "a").
// So:
//   - a list sorted with CompareTextCase is also sorted for CompareText, and a bisection
//     search with CompareText finds the first of its equal rows in it;
//   - a list sorted with CompareText passes an order check with CompareTextCase except
//     where two neighbours differ in case only; sort with CompareTextCase to never see that.
#include <QString>
#include <QStringView>

int CompareText(const QString& a, const QString& b);
int CompareTextCase(const QString& a, const QString& b);

// The place of an ASCII character (below 0x80) in CompareText's order, 0 to 127:
// characters of different places compare as their places do, characters of one
// place are equal ignoring case. For sort keys.
int FoldedAsciiRank(char16_t c);
// FoldedAsciiRank of each character of text up to the first beyond ASCII (at
// most size), written to out; returns how many were written.
qsizetype FoldedAsciiRanks(const char16_t* text, qsizetype size, unsigned char* out);

// A hash of the text's folded characters: texts CompareText finds equal hash
// equal, so a hash table with CompareText as its equality finds them.
quint64 FoldedTextHash(QStringView text);
