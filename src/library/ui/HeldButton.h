#pragma once
// A scroll button that repeats while it is held down: the press hands its
// code to the player timer's auto-repeat, which makes the steps (one on a
// quick release), and the release ends it. Library items dragged over the
// button may repeat it too; a drop there does nothing. While nothing takes
// the repeat, a click makes one step itself, so the button is never inert.
// User-interface thread only.
#include <QPushButton>
#include <QString>
#include <functional>

class HeldButton : public QPushButton {
public:
    // Starts the auto-repeat: the button's code, the ticks before the first
    // repeat, whether it steps by pages (Shift or the right button), and the
    // ticks between repeats (0: the timer's own rule, a line every tick and
    // a page every fourth). False when nothing repeats.
    using RepeatStart = std::function<bool(int code, int delay, bool page, int interval)>;
    using RepeatStop = std::function<void()>;

    // Ticks before the first repeat of a held button.
    static constexpr int HeldDelayTicks = 4;

    HeldButton(int code, const QString& name, const QString& text, QWidget* parent = nullptr);

    int Code() const { return code_; }
    void SetRepeatHooks(RepeatStart start, RepeatStop stop);
    // The step a click makes while nothing repeats.
    void SetStep(std::function<void(bool page)> step) { step_ = std::move(step); }
    // While a drag carrying mime_type is over the button, it repeats after
    // delay ticks every interval ticks.
    void SetDragRepeat(const QString& mime_type, int delay, int interval);
    // Whether Shift or the right button steps by pages (on at first); off,
    // the button answers the left button alone, by lines.
    void SetPaging(bool paging) { paging_ = paging; }

    bool Repeating() const { return repeating_; }
    // Ends a running repeat (the release, the drag leaving, a drag starting elsewhere).
    void StopRepeat();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A button disabled or hidden while held never sees its release.
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool Answers(Qt::MouseButton button) const;
    void StartRepeat(int delay, bool page, int interval);

    int code_;
    RepeatStart repeat_start_;
    RepeatStop repeat_stop_;
    std::function<void(bool page)> step_;
    QString drag_mime_;
    int drag_delay_ = 0;
    int drag_interval_ = 0;
    bool paging_ = true;
    bool repeating_ = false;
    // The press that the release finishes, when nothing repeats: 0 none, 1 a line, 2 a page.
    int pending_click_ = 0;
};
