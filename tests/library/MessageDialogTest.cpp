/*
 * Shows the message dialog for real and checks its buttons, keys, layout, titles and the "don't
 * show again" slots. A test first creates a ModalAnswer and then calls ShowMessageDialog, which
 * blocks until the answer's lambda, run by a timer inside the dialog's own event loop, clicks,
 * types or closes the window. The answer must therefore exist before the call and live until it
 * returns. Expectations on geometry and visibility sit inside the lambda, while the form is on
 * screen; the result code is compared once the call has returned.
 */
#include "ModalAnswer.h"
#include "QtPrinters.h"
#include "library/DialogUsers.h"
#include "library/ui/MyMessageDialog.h"
#include "library/ui/TMyMessageDlgForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The visible buttons of the dialog, left to right.
QList<QPushButton*> VisibleButtons(QWidget* modal) {
    // ModalAnswer hands over whatever modal widget is active, so the checked cast turns a foreign
    // window into a recorded failure and an empty list instead of a bad pointer.
    auto* form = dynamic_cast<TMyMessageDlgForm*>(modal);
    if (!form) {
        ADD_FAILURE() << "not the message dialog";
        return {};
    }
    QList<QPushButton*> buttons;
    for (QPushButton* button : {form->Btn1, form->Btn2, form->Btn3})
        if (button->isVisible())
            buttons.append(button);
    // The member names Btn1 to Btn3 say nothing about the place on screen, so the order comes from
    // the left edges. Global coordinates make them comparable whatever widget the buttons sit in.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    return buttons;
}

QStringList Captions(const QList<QPushButton*>& buttons) {
    QStringList captions;
    // Qt marks the keyboard mnemonic with '&' in a button's text; without it "&Yes" compares equal
    // to "Yes".
    for (QPushButton* button : buttons)
        captions.append(button->text().remove('&'));
    return captions;
}

TEST(MessageDialog, ButtonsReadInTheirOrderAndAnswerTheirResult) {
    // The form has three buttons, so four requested flags cannot all appear: OK, Cancel, Abort and
    // Retry show as Abort, OK, Cancel, and Retry is dropped. The "to all" pair is shown as plain
    // Yes and No and also answers with the plain results.
    struct Case {
        DialogButtons buttons;
        QStringList captions;
        QList<int> results;
    } cases[] = {
        {ButtonYes | ButtonNo, {"Yes", "No"}, {DialogYes, DialogNo}},
        {ButtonYes | ButtonNo | ButtonCancel, {"Yes", "No", "Cancel"}, {DialogYes, DialogNo, DialogCancel}},
        {ButtonOk | ButtonCancel, {"OK", "Cancel"}, {DialogOk, DialogCancel}},
        {ButtonOk, {"OK"}, {DialogOk}},
        {ButtonOk | ButtonCancel | ButtonAbort | ButtonRetry, {"Abort", "OK", "Cancel"},
         {DialogAbort, DialogOk, DialogCancel}},
        {ButtonAll | ButtonRetry | ButtonIgnore, {"Ignore", "Retry", "All"}, {DialogIgnore, DialogRetry, DialogAll}},
        {ButtonYesToAll | ButtonNoToAll, {"Yes", "No"}, {DialogYes, DialogNo}},
    };
    DialogUsers users;
    MyMessageDialog dialog(users);
    for (const Case& c : cases) {
        // A click ends the dialog, so it is shown again for each button: Yes, No, Cancel takes
        // three rounds, with i as the position from the left.
        for (qsizetype i = 0; i < c.results.size(); ++i) {
            SCOPED_TRACE(c.captions.join(",").toStdString() + " pressing " + std::to_string(i));
            // The lambda captures i and c by reference, which holds because it runs within the
            // ShowMessageDialog call of the same round.
            ModalAnswer answer([&](QWidget* modal) {
                const QList<QPushButton*> buttons = VisibleButtons(modal);
                EXPECT_EQ(Captions(buttons), c.captions);
                auto* form = static_cast<TMyMessageDlgForm*>(modal);
                const QRect panel = form->BtnPnl->geometry();
                // One width for all, the designed 76 or what the style needs for a caption.
                const int width = buttons.front()->width();
                EXPECT_GE(width, 76);
                EXPECT_GE(width, buttons.front()->minimumSizeHint().width());
                // The panel is exactly as wide as its buttons with gaps of 5 between them: two
                // buttons of 76 need 2 * 76 + 5 = 157, three need 3 * 76 + 10 = 238.
                EXPECT_EQ(panel.width(), width * int(buttons.size()) + 5 * int(buttons.size() - 1));
                // Integer division makes the expected centre 8 + 136 = 144. One pixel of slack
                // absorbs the rounding of odd and even panel widths.
                EXPECT_LE(std::abs(panel.center().x() - (8 + 273 / 2)), 1) << "the buttons stand centred";
                // With fewer buttons than results, closing the window ends the modal loop, so the
                // mismatch is reported by the expectations and no index runs past the list.
                if (i < buttons.size())
                    buttons[i]->click();
                else
                    modal->close();
            });
            EXPECT_EQ(dialog.ShowMessageDialog("Question", MsgAlign::Left, DialogConfirm, c.buttons, NoDialogSlot,
                                               false),
                      c.results[i]);
            // A matching result alone could also come from a call that showed nothing.
            EXPECT_TRUE(answer.Seen());
        }
    }
}

void PressKey(QWidget* modal, Qt::Key key) {
    // A typed key goes to the widget with the focus, so the helper does the same and falls back to
    // the window when nothing has it. Keys a child ignores travel up to the dialog from there.
    QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
    QTest::keyClick(target, key);
}

// Escape and the title bar differ when there is no Cancel button: on Yes, No the key answers
// DialogNo, but closing the window answers DialogCancel, a result none of the visible buttons
// stands for. Return and the keypad's Enter are separate key codes in Qt, and the table uses both.
TEST(MessageDialog, EnterAndEscapeAndTheTitleBar) {
    struct Case {
        const char* name;
        DialogButtons buttons;
        Qt::Key key; // Qt::Key_unknown: closed by the title bar
        int result;
    } cases[] = {
        {"Enter on Yes, No, Cancel", ButtonYes | ButtonNo | ButtonCancel, Qt::Key_Return, DialogYes},
        {"Escape on Yes, No, Cancel", ButtonYes | ButtonNo | ButtonCancel, Qt::Key_Escape, DialogCancel},
        {"Escape on Yes, No", ButtonYes | ButtonNo, Qt::Key_Escape, DialogNo},
        {"Enter on OK, Cancel", ButtonOk | ButtonCancel, Qt::Key_Enter, DialogOk},
        {"title bar on Yes, No", ButtonYes | ButtonNo, Qt::Key_unknown, DialogCancel},
    };
    DialogUsers users;
    MyMessageDialog dialog(users);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalAnswer answer([&](QWidget* modal) {
            if (c.key == Qt::Key_unknown)
                modal->close();
            else
                PressKey(modal, c.key);
        });
        EXPECT_EQ(dialog.ShowMessageDialog("Question", MsgAlign::Centre, DialogConfirm, c.buttons, NoDialogSlot,
                                           false),
                  c.result);
    }
}

TEST(MessageDialog, HelpAndEscapeWithoutCancelCloseNothing) {
    DialogUsers users;
    MyMessageDialog dialog(users);
    ModalAnswer answer([](QWidget* modal) {
        const QList<QPushButton*> buttons = VisibleButtons(modal);
        // A failed ASSERT leaves only this lambda, with the dialog still open. ModalAnswer then
        // closes it after its bounded number of looks, so the test ends instead of hanging.
        ASSERT_EQ(Captions(buttons), (QStringList{"Help", "OK"}));
        buttons[0]->click();
        PressKey(modal, Qt::Key_Escape);
        // Neither the Help click nor Escape may have ended the dialog; only the OK click that
        // follows does, and it supplies the DialogOk expected below.
        EXPECT_TRUE(modal->isVisible());
        buttons[1]->click();
    });
    EXPECT_EQ(dialog.ShowMessageDialog("Fact", MsgAlign::Left, DialogInformation, ButtonOk | ButtonHelp,
                                       NoDialogSlot, false),
              DialogOk);
}

TEST(MessageDialog, TitleAlignmentAndText) {
    struct Case {
        // The type is a plain int, so a caller can pass a number such as 7, for which the dialog
        // must open with an empty title.
        int type;
        QString title;
        MsgAlign align;
        Qt::Alignment alignment;
    } cases[] = {
        {DialogWarning, "Warning", MsgAlign::Left, Qt::AlignLeft},
        {DialogError, "Error", MsgAlign::Right, Qt::AlignRight},
        {DialogInformation, "Information", MsgAlign::Centre, Qt::AlignHCenter},
        {DialogConfirm, "Confirm", MsgAlign::Left, Qt::AlignLeft},
        {7, "", MsgAlign::Left, Qt::AlignLeft},
    };
    DialogUsers users;
    MyMessageDialog dialog(users);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ModalAnswer answer([&](QWidget* modal) {
            auto* form = static_cast<TMyMessageDlgForm*>(modal);
            EXPECT_EQ(form->windowTitle(), c.title);
            // The MsgAlign value chooses the horizontal part only; vertical centring is part of
            // the expected flags in every row.
            EXPECT_EQ(form->DlgMsg->alignment(), c.alignment | Qt::AlignVCenter);
            EXPECT_EQ(form->DlgMsg->text(), "Some track settings have been changed.\nSave settings?");
            EXPECT_FALSE(form->DontShowPnl->isVisible());
            EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
            modal->close();
        });
        // Callers separate lines with '\r', while the label is expected to hold '\n' in its place.
        dialog.ShowMessageDialog("Some track settings have been changed.\rSave settings?", c.align, c.type,
                                 ButtonYes | ButtonNo, NoDialogSlot, false);
    }
}

TEST(MessageDialog, TheWholeMessageShows) {
    const QString paragraph = "Ensure that the driver for the Sound Card is loaded and that no other program "
                              "holds the device, then start again.";
    // grows and widens say whether the label must exceed 57 in height and 273 in width. A row with
    // false also checks the opposite: the short text must not enlarge the label.
    struct Case {
        const char* name;
        QString text;
        bool check_box;
        bool grows;
        bool widens;
    } cases[] = {
        {"short", "Continue ?", true, false, false},
        {"many lines", QStringList{"Title line.", "", paragraph, "", paragraph, "", paragraph, "", "Last line."}.join('\r'),
         true, true, false},
        {"a long word", "Not found:\r/home/someone/Music/A very/long-folder-name-without-any-spaces-in-it/track.mp3",
         false, false, true},
    };
    DialogUsers users;
    MyMessageDialog dialog(users);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalAnswer answer([&](QWidget* modal) {
            auto* form = static_cast<TMyMessageDlgForm*>(modal);
            QString expected = c.text;
            // QString::replace changes the copy in place, so the word check below works on the
            // text with '\n', while c.text keeps the '\r' that is passed to the dialog.
            EXPECT_EQ(form->DlgMsg->text(), expected.replace('\r', '\n'));
            const QRect label = form->DlgMsg->geometry();
            EXPECT_EQ(label.height() > 57, c.grows);
            EXPECT_EQ(label.width() > 273, c.widens);
            // Every line fits: the label is as high as its wrapped text and as wide as its widest word.
            EXPECT_GE(label.height(), form->DlgMsg->heightForWidth(label.width()));
            // Wrapping happens at blanks, so a word must fit on one line by itself. The path in
            // the last row splits at "A very", which leaves
            // "very/long-folder-name-without-any-spaces-in-it/track.mp3" as the piece that forces
            // the label wider.
            for (const QString& word : expected.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                EXPECT_LE(form->DlgMsg->fontMetrics().horizontalAdvance(word), label.width()) << word.toStdString();
            // The rows below follow the label and the window holds them all.
            EXPECT_GE(form->BtnPnl->geometry().top(), label.bottom());
            EXPECT_EQ(form->DontShowPnl->isVisible(), c.check_box);
            if (c.check_box) {
                EXPECT_GE(form->DontShowPnl->geometry().top(), form->BtnPnl->geometry().bottom());
            }
            const QRect client = form->rect();
            EXPECT_TRUE(client.contains(label));
            EXPECT_TRUE(client.contains(form->BtnPnl->geometry()));
            if (c.check_box) {
                EXPECT_TRUE(client.contains(form->DontShowPnl->geometry()));
            }
            modal->close();
        });
        dialog.ShowMessageDialog(c.text, MsgAlign::Left, DialogWarning, ButtonOk, NoDialogSlot, c.check_box);
        EXPECT_TRUE(answer.Seen());
    }
}

TEST(MessageDialog, DontShowAgainSwitchesTheSlotOff) {
    DialogUsers users;
    MyMessageDialog dialog(users);
    {
        // The inner block ends this answer and its timer before the next dialog call, which gets
        // an answer of its own.
        ModalAnswer answer([](QWidget* modal) {
            auto* form = static_cast<TMyMessageDlgForm*>(modal);
            ASSERT_TRUE(form->DontShowCB->isVisible());
            EXPECT_EQ(form->DontShowCB->text(), "Don't show this message again");
            form->DontShowCB->setChecked(true);
            // The tick takes effect although the question is answered with No.
            VisibleButtons(modal)[1]->click(); // No
        });
        EXPECT_EQ(dialog.ShowMessageDialog("Continue ?", MsgAlign::Left, DialogConfirm, ButtonYes | ButtonNo, 3, true),
                  DialogNo);
    }
    // Slots count from 1, one character each: switching off slot 3 turns the third of the ten
    // characters to 0.
    EXPECT_EQ(users.Text(), "1101111111");
    {
        ModalAnswer answer([](QWidget* modal) { modal->close(); });
        // With its slot off, the call returns DialogOk at once, though only Yes and No were
        // offered. Code that compares the result with DialogYes has to allow for that. The lambda
        // above merely keeps the test from blocking should a window appear.
        EXPECT_EQ(dialog.ShowMessageDialog("Continue ?", MsgAlign::Left, DialogConfirm, ButtonYes | ButtonNo, 3, true),
                  DialogOk);
        EXPECT_FALSE(answer.Seen());
    }
    {
        // Unticked, the slot stays on.
        ModalAnswer answer([](QWidget* modal) { VisibleButtons(modal)[0]->click(); });
        EXPECT_EQ(dialog.ShowMessageDialog("Apply changes ?", MsgAlign::Left, DialogConfirm, ButtonYes | ButtonNo, 2,
                                           true),
                  DialogYes);
        EXPECT_TRUE(users.Shows(2));
    }
}

} // namespace
