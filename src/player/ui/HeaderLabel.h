#pragma once
// A header label of the play-list pane: a click on it sorts its list.
#include <QLabel>
#include <functional>

class HeaderLabel : public QLabel {
public:
    HeaderLabel(const QString& name, const QString& text, QWidget* parent);
    void SetClick(std::function<void()> click) { click_ = std::move(click); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> click_;
};
