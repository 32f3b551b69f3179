#pragma once
// The drawn cover card of a record without a picture: the artist and the album in white,
// bold italic, on the pair's card colour, each fitted to the card. User-interface thread
// (it measures with the application's fonts).
#include <QImage>
#include <QString>

// The card of an artist name and an album title, CoverCardSize pixels square.
QImage DrawCoverCard(const QString& artist, const QString& album);
