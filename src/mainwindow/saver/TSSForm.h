#pragma once
// The screen saver window: borderless, covering the screen, black, with key preview. Kind
// 1 is a black screen, kind 2 the promotion bands with the cover box, kind 3 the cover box
// with the clickable track list and the scrolling title line. Its geometry comes from
// ScreenSaverRules; what a click, key or wheel turn does is asked of SaverHost. Made when
// the saver starts and freed when it closes. User-interface thread only.
#include "mainwindow/display/StretchedPicture.h"
#include "mainwindow/keys/VirtualKeys.h"
#include "mainwindow/saver/ScreenSaverRules.h"

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QPair>
#include <QTimer>

class QListWidget;
class QListWidgetItem;
class RandomSource;

// What the saver window asks of the run.
class SaverHost {
public:
    // Something was ended.
    virtual bool EndScreenSaver() = 0;
    virtual void RepaintMainWindow() = 0;
    // F5 to F12, for the main window's key map.
    virtual void MainWindowKey(int virtual_key, KeyShifts shifts) = 0;
    // A wheel turn, for the main window's wheel handler (the volume).
    virtual void MainWindowWheel(Qt::KeyboardModifiers modifiers, int wheel_delta, QPoint screen_position) = 0;
    // The screen-saver idle counter restarts.
    virtual void ResetIdleCount() = 0;
    // Held scroll buttons repeat through the player timer (codes 21 and 22).
    virtual void HeldButtonDown(int code) = 0;
    virtual void HeldButtonUp() = 0;
    virtual bool RecordOnline(int record) const = 0;
    // The record plays next: history stepping left, cross-fade or stop.
    virtual void PlayRecord(int record) = 0;
    // The captions of the loaded track.
    virtual void FillCaptions() = 0;

protected:
    ~SaverHost() = default;
};

// A caption that shows "&&" as "&", as the system's labels do.
class SaverLabel : public QWidget {
public:
    SaverLabel(const QString& name, QWidget* parent);
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    // The width the caption takes in a font of px pixels.
    int CaptionWidth(int px) const;
    void SetFontPx(int px);
    void SetColour(QColor colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    QColor colour_ = Qt::white;
};

// The scrolling title line: 3 pixels every 50 ms while it runs.
class SaverMarquee : public QWidget {
public:
    SaverMarquee(QWidget* parent);
    void SetText(const QString& text);
    QString Text() const { return text_; }
    void Start() { timer_.start(); }
    void Stop() { timer_.stop(); }
    bool Running() const { return timer_.isActive(); }
    int Offset() const { return offset_; }
    void ScrollTick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int offset_ = 0;
    QTimer timer_;
};

class TSSForm : public QDialog {
public:
    // screen is the screen's rectangle; cover the main window's current cover picture.
    TSSForm(SaverKind kind, const QRect& screen, const QImage& cover, SaverHost& host, RandomSource& random,
            QWidget* parent);
    ~TSSForm() override;

    SaverKind Kind() const { return kind_; }
    void Configure(SaverKind kind);
    void SetSSPos(int order);
    void CDPromoChangePos();
    void ShiftCDBox();
    void PlaySSTrackListTrack();
    int CorrectForScreenRatio(int width) const { return ::CorrectForScreenRatio(width, screen_.size()); }
    int PromoOrder() const { return promo_order_; }

    // Filled from outside for the loaded track.
    void SetTexts(const SaverTexts& texts);
    // One row per record of the group: its title and record index; loaded is the loaded record.
    void SetTrackList(const QList<QPair<QString, int>>& rows, int loaded);
    void SetCoverPicture(const QImage& picture);
    QImage CoverPicture() const { return cover_; }
    // The index of the loaded track's row; -1 none.
    int LoadedRow() const { return loaded_row_; }

    QWidget* CDBox() const { return cd_box_; }
    QWidget* PromoBandPanel(PromoBand band) const { return bands_[size_t(band)]; }
    QListWidget* SSTrackList() const { return list_; }
    QWidget* ScrollDnPnl() const { return scroll_dn_; }
    QWidget* ScrollUpPnl() const { return scroll_up_; }
    SaverMarquee* SS4Marquee() const { return marquee_; }
    SaverLabel* Label(const char* name) const;
    QTimer& SSTimer() { return ss_timer_; }
    QPoint BoxOrigin() const { return box_origin_; }

    // Handlers.
    void FormClick();
    void SSTimerTimer();
    // One line of the track list; later rows when up.
    void ScrollList(bool up);
    void UpdateScrollMarks();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Watch(QWidget* widget);
    bool KeyDown(QObject* watched, QKeyEvent* event);
    void FitPair(SaverLabel* first, SaverLabel* second, QWidget* band);
    void SSTrackListSelectItem();
    void SSTrackListMouseDown(QMouseEvent* event);
    void SSTrackListMouseUp(QMouseEvent* event);
    void SS4MarqueePnlResize();
    void FormHide();

    SaverKind kind_;
    QRect screen_;
    SaverHost& host_;
    RandomSource& random_;
    QImage cover_;
    int promo_order_ = 1;
    QPoint box_origin_;
    int loaded_row_ = -1;
    bool state_icon_press_ = false;
    bool closed_ = false;

    QWidget* promo_ = nullptr;
    std::array<QFrame*, 3> bands_{};
    SaverLabel* now_playing_ = nullptr;
    SaverLabel* comments_ = nullptr;
    SaverLabel* album_ = nullptr;
    SaverLabel* artist1_ = nullptr;
    SaverLabel* track_ = nullptr;
    SaverLabel* artist2_ = nullptr;
    QWidget* marquee_part_ = nullptr;
    QWidget* cd_box_ = nullptr;
    StretchedPicture* box_picture_ = nullptr;
    QWidget* box_edge_ = nullptr;
    QWidget* list_panel_ = nullptr;
    QListWidget* list_ = nullptr;
    QWidget* scroll_dn_ = nullptr;
    QWidget* scroll_up_ = nullptr;
    QWidget* marquee_panel_ = nullptr;
    SaverMarquee* marquee_ = nullptr;
    QTimer ss_timer_;
};
