/*
 * Holds the colours being edited as rows in memory, addressed by row index. Build comes first,
 * since the other methods work on the rows it makes; SchemeLines turns those rows back into text.
 */
#include "mainwindow/skin/ColourEditor.h"

namespace {

// The value of a "key=value" line; 0 when it is no number.
TColor LineColour(const QString& line) { return line.section(u'=', 1).trimmed().toInt(); }

}  // namespace

void ColourEditor::Build(const QStringList& key_value_lines) {
    rows_.clear();
    for (const QString& line : key_value_lines) {
        const QString key = line.section(u'=', 0, 0);
        rows_.push_back({key, QStringLiteral("  ") + ColourCaption(key), LineColour(line)});
    }
    selected_ = rows_.empty() ? -1 : 0;
    built_ = true;
}

void ColourEditor::Select(int row) {
    if (row >= 0 && row < int(rows_.size()))
        selected_ = row;
}

bool ColourEditor::Choose(TColor colour) {
    // The first test guards the index, because selected_ is -1 while there are no rows. Choosing
    // the colour already shown leaves SaveEnabled as it was.
    if (selected_ < 0 || rows_[size_t(selected_)].colour == colour)
        return false;
    rows_[size_t(selected_)].colour = colour;
    SaveEnabled = true;
    return true;
}

QStringList ColourEditor::SchemeLines() const {
    QStringList lines;
    for (const ColourEditorRow& row : rows_)
        lines.append(row.key + u'=' + QString::number(row.colour));
    return lines;
}

void ColourEditor::ShowLines(const QStringList& key_value_lines) {
    // Lines pair with rows by position, not by key, and surplus on either side is ignored.
    for (size_t i = 0; i < rows_.size() && i < size_t(key_value_lines.size()); ++i)
        rows_[i].colour = LineColour(key_value_lines[qsizetype(i)]);
}
