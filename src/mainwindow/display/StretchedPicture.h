#pragma once
// A picture stretched over the whole widget (album covers); nothing drawn without one.
#include <QImage>
#include <QPainter>
#include <QWidget>

class StretchedPicture : public QWidget {
public:
    StretchedPicture(QWidget* parent, const QString& name) : QWidget(parent) { setObjectName(name); }
    void SetPicture(const QImage& picture) {
        picture_ = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (picture_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), picture_);
    }

private:
    QImage picture_;
};
