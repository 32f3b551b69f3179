#include "platform/FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace {

enum class Generic { Sans, Serif };

struct DesignedFamily {
    const char* family;
    const char* stand_in;
    Generic generic;
};

// Metric-compatible stand-ins where one exists (Liberation for the Arial and Times
// families), else the one the layouts were fitted with (DejaVu Sans for Verdana's wide,
// tall face). "MS Sans Serif" was a bitmap face with the Arial family's proportions.
constexpr DesignedFamily kDesignedFamilies[] = {
    {"Arial", "Liberation Sans", Generic::Sans},
    {"Arial Narrow", "Liberation Sans Narrow", Generic::Sans},
    {"Verdana", "DejaVu Sans", Generic::Sans},
    {"MS Sans Serif", "Liberation Sans", Generic::Sans},
    {"Times New Roman", "Liberation Serif", Generic::Serif},
};

// The family the desktop's font matching gives a generic family.
QString DesktopFamily(const char* generic, QFont::StyleHint hint) {
    QFont font(QString::fromLatin1(generic));
    font.setStyleHint(hint);
    return QFontInfo(font).family();
}

}  // namespace

QList<FontSubstitute> ChooseFontSubstitutes(const QStringList& installed, const QString& default_sans,
                                            const QString& default_serif) {
    QList<FontSubstitute> chosen;
    for (const DesignedFamily& designed : kDesignedFamilies) {
        const QString stand_in = QString::fromLatin1(designed.stand_in);
        const bool found = installed.contains(stand_in, Qt::CaseInsensitive);
        chosen.append({QString::fromLatin1(designed.family),
                       found ? stand_in : designed.generic == Generic::Serif ? default_serif : default_sans});
    }
    return chosen;
}

QList<FontSubstitute> InstallFontSubstitutes() {
    for (const DesignedFamily& designed : kDesignedFamilies)
        QFont::removeSubstitutions(QString::fromLatin1(designed.family));
    const QList<FontSubstitute> chosen =
        ChooseFontSubstitutes(QFontDatabase::families(), DesktopFamily("sans-serif", QFont::SansSerif),
                              DesktopFamily("serif", QFont::Serif));
    for (const FontSubstitute& each : chosen)
        QFont::insertSubstitution(each.family, each.substitute);
    return chosen;
}
