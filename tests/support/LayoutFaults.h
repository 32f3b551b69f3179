#pragma once
// What is wrong with a shown window's layout, one line per fault naming the control: a
// visible control smaller than its minimum size hint or reaching beyond its parent, a
// label's, button's or tab's text wider than its room, visible controls of one parent
// that overlap, a column caption wider than its section, and a number box that no caption
// names. A part of a window judged alone must also lie inside its window. Compound
// controls (combo and spin boxes, lists, tab bars) are judged as a whole, not by their
// inner parts. User-interface thread only.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// The text a self-painted control draws across its whole rectangle, for the controls
// the generic rules cannot read; nullopt: the generic rules apply.
using DrawnText = std::function<std::optional<QString>(const QWidget& control)>;

// Skinned: the controls take the sizes and places of the skin's pictures, not of the
// style, so only their texts and the overlaps of texts are judged.
enum class Sizing { Style, Skin };

QStringList LayoutFaults(const QWidget& window, const DrawnText& drawn_text = {}, Sizing sizing = Sizing::Style);

// A caption as a button draws it: "&&" is a literal "&", a single "&" marks the next
// letter and is not drawn.
QString ShownCaption(const QString& caption);
