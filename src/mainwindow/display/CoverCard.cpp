/*
 * Draws a square cover image from an artist name and an album title. Font sizes and line breaks
 * are settled first by FitCardArtistSize and FitCardAlbum, which receive lambdas measuring with
 * the same CardFont that later paints, so the measured and drawn widths agree.
 */
#include "mainwindow/display/CoverCard.h"

#include "mainwindow/display/PlayerDisplayRules.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

QFont CardFont(int points) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setBold(true);
    font.setItalic(true);
    font.setPointSize(points);
    return font;
}

}  // namespace

QImage DrawCoverCard(const QString& artist, const QString& album) {
    const int artist_points =
        FitCardArtistSize([&](int points) { return QFontMetrics(CardFont(points)).horizontalAdvance(artist); });
    const CardAlbumFit fit = FitCardAlbum([&](int points, int width) {
        const QFontMetrics metrics(CardFont(points));
        return WrapWords(album, width, [&](QStringView text) { return metrics.horizontalAdvance(text.toString()); });
    });

    QImage card(CoverCardSize, CoverCardSize, QImage::Format_RGB32);
    card.fill(CoverCardColour(artist, album));
    QPainter painter(&card);
    painter.setPen(Qt::white);
    const auto draw_line = [&](const QFont& font, int top, const QString& text) {
        painter.setFont(font);
        // drawText takes the baseline, not the top edge, so the font's ascent is added to put the
        // top of the line at the given height.
        painter.drawText(CardTextLeft, top + QFontMetrics(font).ascent(), text);
    };
    draw_line(CardFont(artist_points), CardArtistTop, artist);
    const QFont album_font = CardFont(fit.points);
    if (!fit.lines.isEmpty())
        draw_line(album_font, CardAlbumTop, fit.lines[0]);
    // The second line starts one font height plus 4 pixels below the first. Further lines in the
    // fit are not drawn.
    if (fit.lines.size() > 1)
        draw_line(album_font, CardAlbumTop + QFontMetrics(album_font).height() + 4, fit.lines[1]);
    return card;
}
