#include "support/LayoutFaults.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitterHandle>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace {

QString Name(const QWidget& w) {
    const QString name = w.objectName().isEmpty() ? QStringLiteral("(unnamed)") : w.objectName();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w.metaObject()->className()), name);
}

QString Size(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// Controls whose children are their own parts, not controls of the window.
bool IsCompound(const QWidget& w) {
    return qobject_cast<const QAbstractSpinBox*>(&w) || qobject_cast<const QComboBox*>(&w) ||
           qobject_cast<const QAbstractScrollArea*>(&w) || qobject_cast<const QLineEdit*>(&w) ||
           qobject_cast<const QTabBar*>(&w) || qobject_cast<const QAbstractButton*>(&w) ||
           qobject_cast<const QLabel*>(&w) || qobject_cast<const QAbstractSlider*>(&w) ||
           qobject_cast<const QProgressBar*>(&w);
}

QList<const QWidget*> ShownChildren(const QWidget& parent) {
    QList<const QWidget*> shown;
    for (const QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisible() && !qobject_cast<const QSplitterHandle*>(child))
            shown << child;
    return shown;
}

// The room a button's style leaves for its caption, and the caption's width.
void ButtonText(const QAbstractButton& button, QStringList& faults) {
    const QString caption = ShownCaption(button.text());
    if (caption.isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    QStyle::SubElement element;
    if (qobject_cast<const QCheckBox*>(&button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(&button))
        element = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<const QPushButton*>(&button))
        element = QStyle::SE_PushButtonContents;
    else
        return;  // tool and self-drawn buttons: their size hint covers them
    int room = button.style()->subElementRect(element, &option, &button).width();
    if (!button.icon().isNull())
        room -= button.iconSize().width() + 4;
    int width = 0;
    for (const QString& line : caption.split(u'\n'))
        width = std::max(width, button.fontMetrics().horizontalAdvance(line));
    if (width > room)
        faults << QStringLiteral("%1: caption \"%2\" is %3 px wide in %4 px")
                      .arg(Name(button), caption)
                      .arg(width)
                      .arg(room);
}

void LabelText(const QLabel& label, QStringList& faults) {
    if (label.text().isEmpty())
        return;
    if (label.wordWrap()) {
        const int needed = label.heightForWidth(label.width());
        if (needed > label.height())
            faults << QStringLiteral("%1: wrapped text needs %2 px of height, has %3")
                          .arg(Name(label))
                          .arg(needed)
                          .arg(label.height());
        return;
    }
    // The label's size hint is its text with its margins, frame and indent.
    const QSize needed = label.sizeHint();
    if (needed.width() > label.width())
        faults << QStringLiteral("%1: text \"%2\" needs %3 px, has %4")
                      .arg(Name(label), label.text())
                      .arg(needed.width())
                      .arg(label.width());
}

void TabText(const QTabBar& bar, QStringList& faults) {
    // Tabs beyond the bar may scroll in, but none is cut or elided.
    const bool horizontal = bar.shape() == QTabBar::RoundedNorth || bar.shape() == QTabBar::RoundedSouth ||
                            bar.shape() == QTabBar::TriangularNorth || bar.shape() == QTabBar::TriangularSouth;
    const QSize needed = bar.sizeHint();
    if ((horizontal ? needed.width() > bar.width() : needed.height() > bar.height()) &&
        (bar.elideMode() != Qt::ElideNone || !bar.usesScrollButtons()))
        faults << QStringLiteral("%1: its tabs need %2, have %3").arg(Name(bar), Size(needed), Size(bar.size()));
    for (int i = 0; i < bar.count(); ++i) {
        const QString caption = ShownCaption(bar.tabText(i));
        const int width = bar.fontMetrics().horizontalAdvance(caption);
        const int room = (horizontal ? bar.tabRect(i).width() : bar.tabRect(i).height()) - 8;
        if (width > room)
            faults << QStringLiteral("%1: tab \"%2\" is %3 px wide in %4 px").arg(Name(bar), caption).arg(width).arg(room);
    }
}

// The sections of a grid's or a list's column header: none narrower than its caption
// (with the style's margins and sort mark), so no caption opens cut.
void HeaderSections(const QAbstractItemView& view, QStringList& faults) {
    for (const QHeaderView* header : view.findChildren<QHeaderView*>(Qt::FindDirectChildrenOnly)) {
        if (!header->isVisible() || header->orientation() != Qt::Horizontal || !header->model())
            continue;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section) || header->sectionSize(section) <= 0)
                continue;
            const QString caption = header->model()->headerData(section, Qt::Horizontal).toString();
            if (caption.isEmpty())
                continue;
            const int needed = header->sectionSizeHint(section);
            if (needed > header->sectionSize(section))
                faults << QStringLiteral("%1: column \"%2\" needs %3 px, has %4")
                              .arg(Name(view), caption)
                              .arg(needed)
                              .arg(header->sectionSize(section));
        }
    }
}

// Whether a caption names something: a shown value ("120") names nothing.
bool HasWord(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}
bool NamesSomething(const QLabel& label) { return label.isVisible() && HasWord(label.text()); }

QRect InWindow(const QWidget& w) { return QRect(w.mapTo(w.window(), QPoint()), w.size()); }

// A number box is named by a label that is its buddy, or by a label on its line next to
// it (a caption on its left, a unit on its right) with no other control between them;
// otherwise the user cannot tell what it sets.
void NumberBoxCaption(const QAbstractSpinBox& box, QStringList& faults) {
    const QWidget& window = *box.window();
    const QRect own = InWindow(box);
    const int line = own.center().y();
    const QWidget* left = nullptr;
    const QWidget* right = nullptr;
    int left_gap = 0;
    int right_gap = 0;
    for (const QWidget* other : window.findChildren<QWidget*>()) {
        if (other == &box || !other->isVisible() || other->isWindow() || !IsCompound(*other) ||
            box.isAncestorOf(other) || other->isAncestorOf(&box))
            continue;
        const auto* label = qobject_cast<const QLabel*>(other);
        if (label && label->buddy() && (label->buddy() == &box || label->buddy()->isAncestorOf(&box))) {
            if (NamesSomething(*label))
                return;
            continue;
        }
        const QRect rect = InWindow(*other);
        if (rect.top() > line || rect.bottom() < line)
            continue;
        if (rect.right() < own.left() && (!left || own.left() - rect.right() < left_gap)) {
            left = other;
            left_gap = own.left() - rect.right();
        } else if (rect.left() > own.right() && (!right || rect.left() - own.right() < right_gap)) {
            right = other;
            right_gap = rect.left() - own.right();
        }
    }
    for (const QWidget* beside : {left, right})
        if (const auto* label = qobject_cast<const QLabel*>(beside); label && NamesSomething(*label))
            return;
    // A check box that switches what the box sets names it by its caption.
    if (const auto* box_switch = qobject_cast<const QCheckBox*>(left); box_switch && HasWord(box_switch->text()))
        return;
    faults << QStringLiteral("%1: no caption names it").arg(Name(box));
}

void Check(const QWidget& w, const DrawnText& drawn_text, Sizing sizing, QStringList& faults) {
    // An empty label shows nothing to cut: a coloured dot may be smaller than a line.
    const auto* label = qobject_cast<const QLabel*>(&w);
    const bool empty = label && label->text().isEmpty() && label->pixmap().isNull();
    const QSize minimum = w.minimumSizeHint();
    if (sizing == Sizing::Style && !empty && minimum.isValid() && (w.width() < minimum.width() || w.height() < minimum.height()))
        faults << QStringLiteral("%1: %2 is smaller than its minimum %3").arg(Name(w), Size(w.size()), Size(minimum));
    if (const std::optional<QString> drawn = drawn_text ? drawn_text(w) : std::nullopt) {
        const int width = w.fontMetrics().horizontalAdvance(*drawn);
        if (width > w.width())
            faults << QStringLiteral("%1: text \"%2\" is %3 px wide in %4 px")
                          .arg(Name(w), *drawn)
                          .arg(width)
                          .arg(w.width());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
        ButtonText(*button, faults);
    } else if (label) {
        LabelText(*label, faults);
    } else if (const auto* bar = qobject_cast<const QTabBar*>(&w)) {
        TabText(*bar, faults);
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(&w))
        HeaderSections(*view, faults);
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(&w))
        NumberBoxCaption(*box, faults);
}

// Whether the control shows a text (pictures of a skin may overlap where they are clear).
bool ShowsText(const QWidget& w, const DrawnText& drawn_text) {
    if (const std::optional<QString> drawn = drawn_text ? drawn_text(w) : std::nullopt)
        return !drawn->isEmpty();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w))
        return !button->text().isEmpty();
    if (const auto* label = qobject_cast<const QLabel*>(&w))
        return !label->text().isEmpty();
    // A plain panel draws no text of its own; its children are judged by themselves.
    return w.metaObject() != &QWidget::staticMetaObject;
}

void Visit(const QWidget& parent, const DrawnText& drawn_text, Sizing sizing, QStringList& faults) {
    const QList<const QWidget*> children = ShownChildren(parent);
    // A tab widget's bar overlaps its pages' frame by the style's design; controls of
    // one rectangle are pages stacked for one to show at a time.
    const bool own_parts = qobject_cast<const QTabWidget*>(&parent) != nullptr;
    for (qsizetype i = 0; i < children.size() && !own_parts; ++i)
        for (qsizetype j = i + 1; j < children.size(); ++j)
            if (children[i]->geometry() != children[j]->geometry() &&
                (sizing == Sizing::Style || ShowsText(*children[i], drawn_text) ||
                 ShowsText(*children[j], drawn_text)) &&
                children[i]->geometry().intersects(children[j]->geometry()))
                faults << QStringLiteral("%1 overlaps %2 in %3")
                              .arg(Name(*children[i]), Name(*children[j]), Name(parent));
    for (const QWidget* child : children) {
        if (sizing == Sizing::Style && !own_parts && !parent.rect().contains(child->geometry()))
            faults << QStringLiteral("%1 reaches beyond %2").arg(Name(*child), Name(parent));
        Check(*child, drawn_text, sizing, faults);
        if (const auto* area = qobject_cast<const QScrollArea*>(child)) {
            if (area->widget() && area->widget()->isVisible())
                Visit(*area->widget(), drawn_text, sizing, faults);
        } else if (!IsCompound(*child)) {
            Visit(*child, drawn_text, sizing, faults);
        }
    }
}

} // namespace

QStringList LayoutFaults(const QWidget& window, const DrawnText& drawn_text, Sizing sizing) {
    QStringList faults;
    if (sizing == Sizing::Style && window.isVisible() && (window.width() < window.minimumSizeHint().width() ||
                               window.height() < window.minimumSizeHint().height()))
        faults << QStringLiteral("%1: opens at %2, below its minimum %3")
                      .arg(Name(window), Size(window.size()), Size(window.minimumSizeHint()));
    // A part of a window judged alone lies wholly inside each panel that holds it, so no
    // edge of its window cuts it.
    if (sizing == Sizing::Style && !window.isWindow() && window.isVisible())
        for (const QWidget* holder = window.parentWidget(); holder; holder = holder->parentWidget()) {
            if (!InWindow(*holder).contains(InWindow(window)))
                faults << QStringLiteral("%1 reaches beyond %2").arg(Name(window), Name(*holder));
            if (holder->isWindow())
                break;
        }
    Visit(window, drawn_text, sizing, faults);
    return faults;
}

QString ShownCaption(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&')
            shown += caption[i];
        else if (i + 1 < caption.size() && caption[i + 1] == u'&')
            shown += caption[++i];
    }
    return shown;
}
