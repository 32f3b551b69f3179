#pragma once
#include <QString>

// The last n characters (the whole text when shorter, empty for n <= 0), at
// most 999 of them: the 999 that start n characters before the end.
QString LastChars(const QString& text, int n);
