/*
 * Keeps a spooled-file grid and a screen's controls in plain containers, so callers can set and
 * read them with no widgets behind them. Grid rows are numbered from 1, and each row has a
 * matching selection flag. The screen's option groups act as radio buttons: at most one button in
 * a group is on.
 */
#include "PlainSplfScreen.h"

// Rows and their selection flags are always cleared together, so the two lists stay the same
// length; columns are kept unless withColumns asks otherwise.
void PlainSplfGrid::clear(bool withColumns) {
    rows_.clear();
    selected_.clear();
    if (withColumns) {
        keys_.clear();
        headers_.clear();
    }
}

void PlainSplfGrid::addColumn(const QString& key, const QString& header, int) {
    keys_ << key;
    headers_ << header;
}

void PlainSplfGrid::addRow() {
    rows_.append(QMap<QString, QString>());
    selected_.append(false);
}

// Row numbers are 1-based, so row 1 is rows_[0], and callers pass 1 to rowCount().
void PlainSplfGrid::setCellValue(int row, const QString& key, const QString& value) { rows_[row - 1][key] = value; }

QString PlainSplfGrid::cellValue(int row, const QString& key) const { return rows_[row - 1].value(key); }

void PlainSplfGrid::setCellSelected(int row, int, bool selected) { selected_[row - 1] = selected; }

bool PlainSplfGrid::rowSelected(int row) const { return selected_[row - 1]; }

void PlainSplfScreen::setStatus(const QString& text) {
    status_ = text;
    statusHistory << text;
    if (onStatus) onStatus(text);
}

// Gives the index of the first button that is on, or -1 when none is; a group with only button 2
// on returns 2.
int PlainSplfScreen::chosen(ScreenChoice group) const {
    const auto& buttons = chosen_[index(group)];
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]) return static_cast<int>(i);
    return -1;
}

bool PlainSplfScreen::isChosen(ScreenChoice group, int button) const {
    const auto& buttons = chosen_[index(group)];
    return button >= 0 && button < static_cast<int>(buttons.size()) && buttons[static_cast<size_t>(button)];
}

// Turning a button on clears the whole group first; turning one off touches only that button; a
// button out of range changes nothing.
void PlainSplfScreen::setChosen(ScreenChoice group, int button, bool on) {
    auto& buttons = chosen_[index(group)];
    if (button < 0 || button >= static_cast<int>(buttons.size())) return;
    if (on) buttons.fill(false);
    buttons[static_cast<size_t>(button)] = on;
}
