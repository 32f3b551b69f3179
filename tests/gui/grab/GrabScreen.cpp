// Grabs the screen of the display it runs on, cuts the picture to the part
// that differs from the black root window, saves it as PNG and prints its
// width, height and number of colours.
// Usage: gui_grab <output.png>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gui_grab <output.png>\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const QImage window = right < 0 ? QImage() : shot.copy(left, top, right - left + 1, bottom - top + 1);
    QSet<QRgb> colours;
    for (int y = 0; y < window.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(window.constScanLine(y));
        for (int x = 0; x < window.width(); ++x)
            colours.insert(line[x]);
    }
    if (!window.isNull() && !window.save(QString::fromLocal8Bit(argv[1]), "PNG"))
        return 1;
    std::printf("%d %d %d\n", window.width(), window.height(), int(colours.size()));
    return 0;
}
