/*
 * Decides how the page's choices become LAME options, and splits the finished string into separate
 * arguments, so no shell has to parse it.
 */
#include "cdcopy/LameParams.h"

#include <algorithm>

QString MakeLAMEParms(const LameChoice& choice) {
    if (choice.use_presets)
        return u' ' + choice.preset;
    const QString q = u' ' + choice.quality_entry;
    // An entry that holds a long option is taken as complete, so mode and bit rate are left out.
    if (q.toUpper().contains(QLatin1String("--")))
        return q;
    QString parms = QStringLiteral(" -m ") + choice.mode + q;
    parms += choice.type == BitRateType::ABR ? QStringLiteral(" --abr ") : QStringLiteral(" -b ");
    return parms + QString::number(choice.bit_rate);
}

// At 192 kbps VBR, "-V 5" gives joint stereo and "-V 4" does not. An entry that ends before the
// digit counts as 0.
bool ChooseJointStereo(const LameChoice& choice) {
    if (choice.bit_rate < 160)
        return true;
    if (choice.type != BitRateType::VBR)
        return false;
    const QString& entry = choice.quality_entry;
    const qsizetype pos = entry.indexOf(QLatin1String("-V"));
    if (pos < 0)
        return false;
    // The digit stands one blank after "-V" ("-V 4").
    const QChar digit = pos + 3 < entry.size() ? entry[pos + 3] : QChar();
    return (digit.isDigit() ? digit.digitValue() : 0) > 4;
}

QStringList LameArguments(const QString& work_file_name, const QString& parms) {
    // "Temp.wav" loses three characters and becomes "Temp.mp3"; min covers names shorter than
    // three.
    QStringList arguments{work_file_name, work_file_name.chopped(std::min<qsizetype>(3, work_file_name.size())) + QStringLiteral("mp3")};
    // Skipping empty parts drops the leading blank.
    arguments += parms.split(u' ', Qt::SkipEmptyParts);
    return arguments;
}
