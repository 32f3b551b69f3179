/*
 * Shows the lock-down settings as check boxes and passes each tick straight to the LockDownPage,
 * which holds the actual state. The boxes are built once, on demand, and kept in two maps by
 * position number, through which filling and clearing reach them. Data flows both ways: a user's
 * tick goes to the page object, and ShowDisableHide reads the page object back into the boxes. The
 * filling_ flag separates the two, so that ticks set by code are not reported as the user's.
 */
#include "mainwindow/EnableDisablePage.h"

#include "mainwindow/skin/LockDown.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

EnableDisablePage::EnableDisablePage(LockDownPage& page, QWidget* parent) : QWidget(parent), page_(page) {
    setObjectName(QStringLiteral("EnableDisableTS"));
}

void EnableDisablePage::MakeRows() {
    if (built_)
        return;
    built_ = true;
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    columns->addLayout(left, 1);
    left->addWidget(new QLabel(QStringLiteral("    Function / Button         Disabled    Hidden "), this));
    auto* scroll = new QScrollArea(this);
    auto* rows = new QWidget(scroll);
    auto* row_column = new QVBoxLayout(rows);
    row_column->setSpacing(0);
    // Makes one box and files it under n in the map for its kind; the same lambda serves the rows
    // and the lock boxes, so both get the same handler.
    const auto box = [this](QWidget* row, int n, bool disabled) {
        auto* check = new QCheckBox(row);
        check->setProperty("Tag", n);
        (disabled ? disabled_ : hidden_)[n] = check;
        connect(check, &QCheckBox::toggled, this, [this, n, disabled](bool ticked) {
            // setChecked emits toggled just as a click does. Without this test, filling the boxes
            // would write every changed value back to the page object.
            if (filling_)
                return;
            if (disabled)
                page_.SetDisabled(n, ticked);
            else
                page_.SetHidden(n, ticked);
        });
        return check;
    };
    for (int n : LockDownPageOrder()) {
        const LockDownPosition* position = LockDownEntry(n);
        auto* row = new QWidget(rows);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(2, 0, 2, 0);
        line->addWidget(new QLabel(position->caption, row), 1);
        QCheckBox* disabled = box(row, n, true);
        QCheckBox* hidden = box(row, n, false);
        // Both boxes are made and stored for each row even when one is not shown, so filling and
        // clearing cover them too.
        disabled->setVisible(position->disabled_box);
        hidden->setVisible(position->hidden_box);
        line->addWidget(disabled);
        line->addWidget(hidden);
        row_column->addWidget(row);
    }
    scroll->setWidget(rows);
    left->addWidget(scroll);
    auto* right = new QVBoxLayout;
    columns->addLayout(right);
    for (const LockDownBox& lock : LockDownBoxes()) {
        // Lock boxes share the map of the disabled boxes, so their numbers must not repeat a row's
        // number: a repeat would replace the stored pointer and leave the earlier box out of
        // filling and clearing.
        QCheckBox* check = box(this, lock.n, true);
        check->setText(QString::fromLatin1(lock.caption));
        right->addWidget(check);
    }
    right->addStretch(1);
    for (const auto& [caption, name] : {std::pair{"Clear", "ClearDHBtn"}, std::pair{"Cancel", "CancelDHBtn"},
                                        std::pair{"Save", "SaveDHBtn"}}) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        right->addWidget(button);
        // The handler runs long after the loop has ended, so it captures its own copy of the
        // caption. The caption also selects the action, so changing a text above means changing
        // the comparisons below.
        const QString which = QString::fromLatin1(caption);
        connect(button, &QPushButton::clicked, this, [this, which] {
            if (which == QLatin1String("Clear"))
                ClearClick();
            else if (which == QLatin1String("Cancel"))
                CancelClick();
            else
                SaveClick();
        });
    }
}

QCheckBox* EnableDisablePage::DisabledBox(int n) {
    MakeRows();
    const auto found = disabled_.find(n);
    return found == disabled_.end() ? nullptr : found->second;
}

QCheckBox* EnableDisablePage::HiddenBox(int n) {
    MakeRows();
    const auto found = hidden_.find(n);
    return found == hidden_.end() ? nullptr : found->second;
}

// Before MakeRows has run both maps are empty and this does nothing.
void EnableDisablePage::ShowDisableHide() {
    Filling(true);
    for (const auto& [n, check] : disabled_)
        check->setChecked(page_.DisabledTicked(n));
    for (const auto& [n, check] : hidden_)
        check->setChecked(page_.HiddenTicked(n));
    Filling(false);
}

void EnableDisablePage::setVisible(bool visible) {
    // Made before the children show, as if they had been there from the start.
    if (visible)
        MakeRows();
    QWidget::setVisible(visible);
}

void EnableDisablePage::showEvent(QShowEvent* event) {
    // Runs at each show, whereas the boxes are filled only at the first; later shows keep the
    // ticks as they stand.
    page_.Enter();
    if (!filled_) {
        filled_ = true;
        ShowDisableHide();
    }
    QWidget::showEvent(event);
}

void EnableDisablePage::ClearClick() {
    // The boxes are unticked with their handlers muted, and the page object is then cleared in one
    // call instead of one per box.
    Filling(true);
    for (auto* boxes : {&disabled_, &hidden_})
        for (const auto& [n, check] : *boxes)
            check->setChecked(false);
    Filling(false);
    page_.Clear();
}

void EnableDisablePage::CancelClick() {
    // Must come before the refill, which reads the state that Cancel leaves behind.
    page_.Cancel();
    ShowDisableHide();
}

void EnableDisablePage::SaveClick() { page_.Save(); }
