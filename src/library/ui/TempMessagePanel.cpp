/*
 * Shows one message at a time over its sibling widgets until the model or a left click takes it
 * away. The size index in tag_ follows the panel's height: a resize refreshes it through Tag(),
 * and Tag() itself compares the height again, so a caller gets a matching index even while the
 * panel is hidden.
 */
#include "library/ui/TempMessagePanel.h"

#include "library/ui/WidgetHelpers.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

TempMessagePanel::TempMessagePanel(QWidget* parent) : QFrame(parent), label_(new QLabel(this)) {
    setObjectName(QStringLiteral("TempMsgPnl"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    label_->setObjectName(QStringLiteral("TempMsgDisplay"));
    // Plain text: "&" shows as it is, with no accelerator.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignCenter);
    // Clicks go to the panel.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    label_->setFont(font);
    // Index 8 is 11-pixel Arial in the table of TextSizeFor, and the bold set above survives
    // because only family and pixel size are replaced.
    SetTextSize(label_, tag_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    resize(DesignWidth, DesignHeight);
    hide();
}

int TempMessagePanel::Tag() const {
    // A hidden widget gets its resize events only when shown, so the height is
    // compared here as well.
    if (height() != tag_height_) {
        tag_height_ = height();
        // tag_height_ is already updated, so further calls at the same height return the stored
        // index.
        tag_ = TempMsgTagForHeight(tag_height_, tag_);
    }
    return tag_;
}

void TempMessagePanel::SetFontIndex(int index) { SetTextSize(label_, index); }

int TempMessagePanel::LineHeight() const { return QFontMetrics(label_->font()).height(); }

int TempMessagePanel::LabelHeight() const { return contentsRect().height(); }

void TempMessagePanel::ShowMessage(const QString& text, QRgb colour, MsgAlign align) {
    raise();
    show();
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(colour));
    label_->setPalette(palette);
    Qt::Alignment horizontal = Qt::AlignHCenter;
    if (align == MsgAlign::Left)
        horizontal = Qt::AlignLeft;
    else if (align == MsgAlign::Right)
        horizontal = Qt::AlignRight;
    label_->setAlignment(horizontal | Qt::AlignVCenter);
    // The label's lines break at the carriage returns the messages use.
    label_->setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void TempMessagePanel::HideMessage() { hide(); }

void TempMessagePanel::RepaintNow() { repaint(); }

void TempMessagePanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    Tag();
}

void TempMessagePanel::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // A press dragged off the panel before the release is no click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // Hidden before the signal, so a message that a connected slot shows stays visible.
    hide();
    emit PlayClicked();
}
