#pragma once
// The remote's two windows: the always-on-top panel `TForm1` (transport buttons, volume
// slider, activity LED, send light) and its pop-up `TForm2` (transport, repeat, shuffle,
// the play-list number, closing). Both are thin: every command goes through RemoteControl.
// User-interface thread only.
#include "mainwindow/bitmaplist/TMMBitmapList.h"
#include "platform/WindowMessages.h"
#include "remote/RemoteControl.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class TForm2;

// A button drawn from one bitmap of the list (shown pressed by a one-pixel shift).
class RemoteBitmapButton : public QAbstractButton {
    Q_OBJECT
public:
    RemoteBitmapButton(const QString& name, TMMBitmapList& bitmaps, int bitmap, QWidget* parent);
    void SetBitmap(int bitmap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TMMBitmapList& bitmaps_;
    int bitmap_;
};

// The volume slider `VolControl`: track and thumb bitmaps, range 0 to 100.
class RemoteBitmapSlider : public QWidget {
    Q_OBJECT
public:
    RemoteBitmapSlider(TMMBitmapList& bitmaps, QWidget* parent);
    int Position() const { return position_; }
    // Emits Changed when the position differs.
    void SetPosition(int position);

signals:
    void Changed(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int PositionAt(int x) const;

    TMMBitmapList& bitmaps_;
    int position_ = 10;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // The panel over control (which must outlive it). own_window is the remote's window
    // for messages (WM_COMMAND, WM_KEYDOWN and WM_CLOSE reach the panel through it).
    TForm1(RemoteControl& control, MessageWindow& own_window);
    ~TForm1() override;

    RemoteControl& Control() { return control_; }
    TForm2* Popup() const { return popup_.get(); }
    RemoteBitmapSlider* VolControl() const { return vol_control_; }
    RemoteBitmapButton* Button(const QString& name) const;
    QTimer& Timer1() { return timer_; }

    // FormCreate's placement: the default position at the screen's bottom right, or the
    // one "VelRemote.ini" holds; the rounded region; the timer started.
    void FormCreate();
    // Timer1Timer: one tick of the queue, the send light and the hover activation.
    void Timer1Timer();
    // ApplicationEvents1Message and the window's own messages.
    void MessageReceived(const WindowMessage& message);
    // FormKeyDown (also the pop-up's keys other than Esc).
    void KeyDown(QKeyEvent* event);
    // FormMouseWheel (both windows): the volume by delta div 16.
    void MouseWheel(int delta);
    // The release logic of both windows' panels.
    void MouseRelease(Qt::MouseButton button);
    // "Close Rem": the queue dropped, 41061 sent, the program ended.
    void EndRemote();
    // The light shows sending (bitmap 9) until the next tick.
    bool Sending() const { return sending_; }

signals:
    // The panel closed (position saved): the program is to end.
    void Ended();

public:

    // Virtual-key code and character of a key event (0, null when none).
    static int VirtualKey(const QKeyEvent& event);
    static QChar KeyCharacter(const QKeyEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawRndRectRegion();

    RemoteControl& control_;
    std::unique_ptr<TMMBitmapList> bitmaps_;
    QTimer timer_;
    RemoteBitmapSlider* vol_control_ = nullptr;
    QWidget* active_led_ = nullptr;
    bool sending_ = false;
    bool saved_ = false;
    QPoint drag_from_;
    bool dragging_ = false;
    std::unique_ptr<TForm2> popup_;
};

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(TForm1& panel);
    QAbstractButton* Button(const QString& caption) const;
    // FormShow's placement beside the panel.
    void PlaceBesidePanel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TForm1& panel_;
    QPoint drag_from_;
};
