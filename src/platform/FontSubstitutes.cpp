#include "platform/FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <array>

namespace {

enum class Generic { Sans, Serif };

struct DesignedFamily {
    const char* family;
    std::array<const char*, 3> stand_ins;  // the first installed one draws it; nullptr ends
    Generic generic;
};

// Metric-compatible stand-ins first where one exists (Liberation for the Arial and Times
// families), else the face the layouts were fitted with (DejaVu Sans for Verdana's wide,
// tall face); then the other package's face of the same kind. "MS Sans Serif" was a
// bitmap face with the Arial family's proportions.
constexpr DesignedFamily kDesignedFamilies[] = {
    {"Arial", {"Liberation Sans", "DejaVu Sans"}, Generic::Sans},
    {"Arial Narrow", {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans"}, Generic::Sans},
    {"Verdana", {"DejaVu Sans", "Liberation Sans"}, Generic::Sans},
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}, Generic::Sans},
    {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}, Generic::Serif},
};

// The family the desktop's font matching gives a generic family, without the foundry Qt
// adds where two foundries make one family ("Nimbus Sans [UKWN]").
QString DesktopFamily(const char* generic, QFont::StyleHint hint) {
    QFont font(QString::fromLatin1(generic));
    font.setStyleHint(hint);
    const QString family = QFontInfo(font).family();
    const qsizetype foundry = family.indexOf(QLatin1String(" ["));
    return foundry > 0 && family.endsWith(u']') ? family.left(foundry) : family;
}

}  // namespace

QList<FontSubstitute> ChooseFontSubstitutes(const QStringList& installed, const QString& default_sans,
                                            const QString& default_serif) {
    QList<FontSubstitute> chosen;
    for (const DesignedFamily& designed : kDesignedFamilies) {
        QString substitute = designed.generic == Generic::Serif ? default_serif : default_sans;
        for (const char* stand_in : designed.stand_ins) {
            if (stand_in && installed.contains(QLatin1String(stand_in), Qt::CaseInsensitive)) {
                substitute = QString::fromLatin1(stand_in);
                break;
            }
        }
        chosen.append({QString::fromLatin1(designed.family), substitute});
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
