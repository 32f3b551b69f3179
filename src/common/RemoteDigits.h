#pragma once
#include <QString>

// The saved-list number typed on the remote after one more digit (0 to 9): the last two
// characters, leading "0"s removed ("00" gives the empty text). The remote and the main
// program keep the same number, so both of its ways load the same list.
QString AddRemoteDigit(const QString& digits, int digit);
