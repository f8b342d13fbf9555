/*
 * Turns a described message box (text, button set, icon, title, 1-based default button) into a
 * QMessageBox, runs it modally and turns the pressed button into a vb answer code. buttonsOf fixes
 * the order of each button set, and both the default-button index and the caller's numbering rely
 * on that order; answerOf maps a button back. show picks the parent, builds the box, runs it, and
 * falls back to defaultAnswer when no known button answers.
 */
#include "QtMessageBoxes.h"

#include "WindowTitle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QSpacerItem>
#include <cstdio>

QList<QMessageBox::StandardButton> QtMessageBoxes::buttonsOf(MsgButtons buttons) {
    using B = QMessageBox;
    switch (buttons) {
        case MsgButtons::OKCancel: return {B::Ok, B::Cancel};
        case MsgButtons::AbortRetryIgnore: return {B::Abort, B::Retry, B::Ignore};
        case MsgButtons::YesNoCancel: return {B::Yes, B::No, B::Cancel};
        case MsgButtons::YesNo: return {B::Yes, B::No};
        case MsgButtons::RetryCancel: return {B::Retry, B::Cancel};
        // Any set not listed gets a single OK button.
        default: return {B::Ok};
    }
}

int QtMessageBoxes::answerOf(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok: return vbOK;
        case QMessageBox::Cancel: return vbCancel;
        case QMessageBox::Abort: return vbAbort;
        case QMessageBox::Retry: return vbRetry;
        case QMessageBox::Ignore: return vbIgnore;
        case QMessageBox::Yes: return vbYes;
        case QMessageBox::No: return vbNo;
        // buttonsOf adds none of the other buttons, so 0 appears only for no button at all.
        default: return 0;
    }
}

std::unique_ptr<QMessageBox> QtMessageBoxes::build(const QString& text, MsgButtons buttons, MsgIcon icon,
                                                   const QString& title, int defaultButton,
                                                   QWidget* parentWidget) const {
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
        case MsgIcon::Critical: qicon = QMessageBox::Critical; break;
        case MsgIcon::Question: qicon = QMessageBox::Question; break;
        case MsgIcon::Exclamation: qicon = QMessageBox::Warning; break;
        case MsgIcon::Information: qicon = QMessageBox::Information; break;
        default: break;
    }
    auto box = std::make_unique<QMessageBox>(parentWidget);
    box->setIcon(qicon);
    box->setWindowTitle(title.isEmpty() ? appTitle_ : title);
    box->setTextFormat(Qt::PlainText);  // a host text with '<' is not markup
    box->setText(text);
    const auto list = buttonsOf(buttons);
    QMessageBox::StandardButtons set;
    for (auto b : list) set |= b;
    box->setStandardButtons(set);
    // defaultButton counts from 1; out of range it falls to the first button: YesNoCancel with 3
    // gives Cancel, with 0 or 4 Yes.
    const qsizetype index = (defaultButton >= 1 && defaultButton <= list.size()) ? defaultButton - 1 : 0;
    box->setDefaultButton(list[index]);
    // Escape maps to Cancel where there is one, or to Ok in a one-button box; YesNo and
    // AbortRetryIgnore get no escape button.
    if (list.contains(QMessageBox::Cancel))
        box->setEscapeButton(QMessageBox::Cancel);
    else if (list.size() == 1)
        box->setEscapeButton(QMessageBox::Ok);
    // A box sizes itself by its text: a short text under a long title would
    // cut the title. A row of the title's width keeps it whole.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QMargins m = grid->contentsMargins();
        // The title's width less the grid's left and right margins, so the content row plus
        // margins is as wide as the title needs.
        const int width = WindowTitle::widthFor(box->windowTitle()) - m.left() - m.right();
        // A spacer of no height on a new last row, across every column, widens the box without
        // adding height.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return box;
}

int QtMessageBoxes::show(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                         int defaultButton) {
    // The caller's parent when given, else the active window; with neither, the box has no parent.
    QWidget* p = parent ? parent() : QApplication::activeWindow();
    auto box = build(text, buttons, icon, title, defaultButton, p);
    box->exec();
    // A box closed without a click (Escape, the close button) counts as its escape button; with
    // none, the answer is 0.
    QAbstractButton* pressed = box->clickedButton() ? box->clickedButton() : box->escapeButton();
    const int answer = pressed ? answerOf(box->standardButton(pressed)) : 0;
    // Answer 0 falls back to defaultAnswer for this button set and default button.
    return answer ? answer : defaultAnswer(buttons, defaultButton);
}
