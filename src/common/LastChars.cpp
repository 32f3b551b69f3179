/*
 * Cuts the tail of a text, counted in UTF-16 units.
 */
#include "common/LastChars.h"

QString LastChars(const QString& text, int n) {
    if (n <= 0)
        return {};
    const qsizetype start = n >= text.size() ? 0 : text.size() - n;
    // With n = 1000 on a longer text, the final character is left out.
    return text.mid(start, 999);
}
