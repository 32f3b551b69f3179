/*
 * Runs the caption editor as the user would, with keys, clicks and the wheel. EditCaption returns
 * only once the editor has closed, so each test first sets up a ModalAnswer, whose callback acts
 * on the open editor. The result is the new caption with its ampersands doubled, or an empty text
 * when the edit was cancelled.
 */
#include "ModalAnswer.h"
#include "QtPrinters.h"
#include "library/ui/TModalTextEdit.h"

#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

enum class Close { Enter, Escape, F2, RightButton };

// Enter accepts; the other three cancel. The events go to the edit box, so the editor has to react
// to what its child receives.
void CloseEditor(TModalTextEdit& editor, Close how) {
    switch (how) {
    case Close::Enter:
        QTest::keyClick(editor.TextEdit, Qt::Key_Return);
        break;
    case Close::Escape:
        QTest::keyClick(editor.TextEdit, Qt::Key_Escape);
        break;
    case Close::F2:
        QTest::keyClick(editor.TextEdit, Qt::Key_F2);
        break;
    case Close::RightButton:
        QTest::mouseClick(editor.TextEdit, Qt::RightButton);
        break;
    }
}

// The box shows "&&" as "&" and holds 25 characters. The long caption appears as "A very long
// caption & mor", yet Enter without typing returns it whole, so an unchanged text must give back
// the original caption and not the cut one.
TEST(EditCaption, ShowsSingleAmpersandsAndReturnsCaptionForm) {
    struct Case {
        const char* name;
        QString caption;
        QString typed; // replaces the selected text when not empty
        Close close;
        QString result;
    } cases[] = {
        {"unchanged", "Rock && Roll", "", Close::Enter, "Rock && Roll"},
        {"retyped", "Rock && Roll", "R&B", Close::Enter, "R&&B"},
        {"escape", "Rock && Roll", "Pop", Close::Escape, ""},
        {"F2", "Rock && Roll", "", Close::F2, ""},
        {"right button", "Rock && Roll", "", Close::RightButton, ""},
        {"long caption unchanged", "A very long caption && more than 25", "", Close::Enter,
         "A very long caption && more than 25"},
        {"long text typed is cut", "View 2", "abcdefghijklmnopqrstuvwxyz0123", Close::Enter,
         "abcdefghijklmnopqrstuvwxy"},
    };
    // One editor serves all cases, so text or state left by one case would show up in the next.
    TModalTextEdit editor;
    QFont font("Arial");
    font.setPixelSize(13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalAnswer answer([&](QWidget* modal) {
            ASSERT_EQ(modal, &editor);
            EXPECT_EQ(editor.TextEdit->text(), QString(c.caption).replace("&&", "&").left(25));
            // Everything is selected on opening, which is why the typed keys replace the old text.
            EXPECT_EQ(editor.TextEdit->selectedText(), editor.TextEdit->text());
            EXPECT_EQ(editor.pos(), QPoint(120, 340));
            EXPECT_EQ(editor.width(), 90);
            EXPECT_EQ(editor.TextEdit->font().pixelSize(), 13);
            if (!c.typed.isEmpty())
                QTest::keyClicks(editor.TextEdit, c.typed);
            CloseEditor(editor, c.close);
        });
        // The arguments are left, width and top, in that order: 120, 90 and 340 give the position
        // (120, 340) and the width 90.
        EXPECT_EQ(EditCaption(editor, 120, 90, 340, font, c.caption), c.result);
        EXPECT_TRUE(answer.Seen());
    }
}

TEST(EditCaption, LockedShowsNothing) {
    TModalTextEdit editor;
    // Closes the editor should it open after all, so that a failure cannot leave the test waiting.
    ModalAnswer answer([](QWidget* modal) { modal->close(); });
    EXPECT_EQ(EditCaption(editor, 0, 90, 0, QFont(), "View 2", true), "");
    EXPECT_FALSE(answer.Seen());
}

// The event carries Shift and the point (5, 5), but the handler must get no modifier, the point
// (0, 0) and the editor itself as sender instead of its edit box.
TEST(EditCaption, WheelGoesToTheMainWindowWithoutShiftAtTheOrigin) {
    TModalTextEdit editor;
    QList<std::tuple<QWidget*, Qt::KeyboardModifiers, int, QPoint>> calls;
    editor.SetWheelHandler([&](QWidget* sender, Qt::KeyboardModifiers shift, int delta, const QPoint& position) {
        calls.append({sender, shift, delta, position});
    });
    ModalAnswer answer([&](QWidget*) {
        QWheelEvent wheel(QPointF(5, 5), editor.TextEdit->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the handler has run before Escape ends the editor.
        QApplication::sendEvent(editor.TextEdit, &wheel);
        QTest::keyClick(editor.TextEdit, Qt::Key_Escape);
    });
    EditCaption(editor, 0, 90, 0, QFont(), "View 2");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(std::get<0>(calls[0]), &editor);
    EXPECT_EQ(std::get<1>(calls[0]), Qt::NoModifier);
    EXPECT_EQ(std::get<2>(calls[0]), -120);
    EXPECT_EQ(std::get<3>(calls[0]), QPoint(0, 0));
}

TEST(EditCaption, EditBoxIsFlatWithoutContextMenu) {
    TModalTextEdit editor;
    EXPECT_EQ(editor.TextEdit->maxLength(), 25);
    EXPECT_FALSE(editor.TextEdit->hasFrame());
    EXPECT_EQ(editor.TextEdit->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(editor.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(editor.height(), 15);
}

} // namespace
