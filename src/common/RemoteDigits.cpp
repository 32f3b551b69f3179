/*
 * Appends a digit to a two-digit entry: "12" and 3 give "23", "0" and 5 give "5".
 */
#include "common/RemoteDigits.h"

#include "common/LastChars.h"

QString AddRemoteDigit(const QString& digits, int digit) {
    QString kept = LastChars(digits + QString::number(digit), 2);
    while (kept.startsWith(QLatin1Char('0')))
        kept.remove(0, 1);
    return kept;
}
