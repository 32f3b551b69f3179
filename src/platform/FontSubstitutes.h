#pragma once
// The font families the windows were designed with are the original desktop's and are
// seldom installed here. Each is drawn with one installed family of close metrics, so the
// program's text looks the same on every desktop instead of taking whatever the desktop's
// own font matching picks: the first installed of a short list of known families, and the
// desktop's default sans (serif, for a serif family) only where none of them is installed.
#include <QList>
#include <QString>
#include <QStringList>

struct FontSubstitute {
    QString family;      // as the windows ask for it
    QString substitute;  // the installed family that draws it
};

// Chooses each designed family's stand-in from the installed families (compared ignoring
// case); default_sans and default_serif take the families none of whose stand-ins is.
QList<FontSubstitute> ChooseFontSubstitutes(const QStringList& installed, const QString& default_sans,
                                            const QString& default_serif);

// Chooses the substitutes from this desktop's fonts and makes every font that asks for a
// designed family draw with its substitute. Call once the QGuiApplication exists, before
// the first window; calling again replaces the earlier choice. User-interface thread only.
QList<FontSubstitute> InstallFontSubstitutes();
