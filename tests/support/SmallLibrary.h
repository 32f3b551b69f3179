#pragma once
// A small library shared by tests: two album artists, three albums, five tracks, in table
// order with their group ranges (fields 6-9), keys "k0".."k4", files under /music. The
// albums' records differ where a summary or an edit must show it:
//   row 0  Ana / Morning / 01 "Dawn"  year 1999, tempo s, loud s, views 1 and 3, volume "disk"
//   row 1  Ana / Morning / 02 "Dew"   year 2001, tempo m, loud s, views 1,      volume "disk"
//   row 2  Ana / Night   / 01 "Moon"  year 2003, tempo f, loud l, views 1,      volume "disk", swap 1
//   row 3  Bo  / Sun     / 01 "Noon"  year 2005, no tempo,        views 1 and 2, volume "usb"
//   row 4  Bo  / Sun     / 02 "Rise"  year 2005, no tempo,        views 1 and 2, volume "usb"
#include <QByteArray>
#include <QString>
#include <QStringList>

QStringList SmallLibraryRecords();
// The records as "Velorand.db" holds them: the version 021 header first, lines ended by CR LF.
QByteArray SmallLibraryFile();
