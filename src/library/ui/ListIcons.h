#pragma once
// The icon strips of the lists ("ListIcons1.bmp" ... "StateIcons3.bmp"): one
// row of square icons, pure blue transparent. User-interface thread only.
#include <QList>
#include <QPixmap>
#include <QString>

// "ListIcons<n>.bmp" and "StateIcons<n>.bmp" of an icon size setting (1..3;
// any other value as 1), and the icon size in pixels (16, 24, 32).
QString ListIconFileName(int icon_size_setting);
QString StateIconFileName(int icon_size_setting);
int ListIconPixels(int icon_size_setting);

// Cuts the strip into icons of size pixels, blue made transparent. Empty
// when the file cannot be read as a picture or is narrower than one icon.
QList<QPixmap> LoadIconStrip(const QString& path, int size);
