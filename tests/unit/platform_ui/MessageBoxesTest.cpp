/*
 * Tests both implementations of the message boxes, which answer with a vb* code. `QtMessageBoxes`
 * opens a modal `QMessageBox` with the requested buttons, icon, 1-based default button and title,
 * and it falls back to the application title given to its constructor. Because `show` blocks in
 * the box's modal loop, each test first arms `onNextBox` to act on the box from inside that loop.
 * `BatchMessageBoxes` shows nothing: it passes each message to a callback as one string, with the
 * title on every line, and answers with the default button.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/QtMessageBoxes.h"
#include "tests/support/TestSupport.h"

namespace {
// Runs `act` on the next message box that opens (polling, bounded).
void onNextBox(std::function<void(QMessageBox*)> act) {
    // The timer is on the heap and deletes itself with `deleteLater`, so it outlives the caller's
    // frame. Its 1 ms ticks run inside the modal loop of the box that `show` opens.
    auto* timer = new QTimer;
    // The counter is shared so that the copied lambda can change it. After 500 ticks without a box
    // the polling stops and `act` is never called.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        // The cast gives null when there is no active modal widget or when that widget is not a
        // message box.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && ++*tries < 500) return;
        timer->stop();
        timer->deleteLater();
        if (box) act(box);
    });
    timer->start(1);
}
}  // namespace

TEST(QtMessageBoxes, ShowsTheAskedButtonsIconDefaultAndTitleAndAnswersWithThePressedButton) {
    ensureApplication();
    struct Case {
        MsgButtons buttons;
        MsgIcon icon;
        int defaultButton;
        QList<QMessageBox::StandardButton> expected;
        QMessageBox::Icon qicon;
        QMessageBox::StandardButton press;
        int answer;
    };
    using B = QMessageBox;
    // `defaultButton` is 1-based into `expected`, so 2 with AbortRetryIgnore makes Retry the
    // default button.
    const Case cases[] = {
        {MsgButtons::OK, MsgIcon::None, 1, {B::Ok}, B::NoIcon, B::Ok, vbOK},
        {MsgButtons::OKCancel, MsgIcon::Exclamation, 2, {B::Ok, B::Cancel}, B::Warning, B::Cancel, vbCancel},
        {MsgButtons::AbortRetryIgnore,
         MsgIcon::Critical,
         2,
         {B::Abort, B::Retry, B::Ignore},
         B::Critical,
         B::Ignore,
         vbIgnore},
        {MsgButtons::YesNoCancel, MsgIcon::Question, 3, {B::Yes, B::No, B::Cancel}, B::Question, B::Yes, vbYes},
        {MsgButtons::YesNo, MsgIcon::Information, 2, {B::Yes, B::No}, B::Information, B::No, vbNo},
        {MsgButtons::RetryCancel, MsgIcon::Critical, 1, {B::Retry, B::Cancel}, B::Critical, B::Retry, vbRetry},
    };
    QtMessageBoxes boxes(QStringLiteral("iSeries Spoolwright"));
    for (const Case& c : cases) {
        bool seen = false;
        // The polling is armed before `show`, because `show` does not return until a button is
        // pressed.
        onNextBox([&](QMessageBox* box) {
            seen = true;
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Tolvane"));
            EXPECT_EQ(box->text(), QStringLiteral("File <x> is not found."));
            // The text must be plain, so "<x>" is shown as written and not read as markup.
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->icon(), c.qicon);
            QList<QMessageBox::StandardButton> shown;
            for (QAbstractButton* b : box->buttons()) shown << box->standardButton(b);
            EXPECT_EQ(shown.size(), c.expected.size());
            for (auto b : c.expected) EXPECT_TRUE(shown.contains(b));
            EXPECT_EQ(box->defaultButton(), box->button(c.expected[c.defaultButton - 1]));
            // The click closes the box, and `show` returns the vb code of the pressed button.
            box->button(c.press)->click();
        });
        EXPECT_EQ(boxes.show(QStringLiteral("File <x> is not found."), c.buttons, c.icon, QStringLiteral("Tolvane"),
                             c.defaultButton),
                  c.answer);
        // `seen` fails the case if polling gave up before the box appeared.
        EXPECT_TRUE(seen);
    }
}

TEST(QtMessageBoxes, EscapeGivesCancelAndAnEmptyTitleIsTheApplicationsTitle) {
    ensureApplication();
    QtMessageBoxes boxes(QStringLiteral("iSeries Spoolwright"));
    QString title;
    onNextBox([&](QMessageBox* box) {
        title = box->windowTitle();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The key event is delivered synchronously; with OK and Cancel buttons, Escape answers
        // Cancel.
        QApplication::sendEvent(box, &escape);
    });
    EXPECT_EQ(boxes.show(QStringLiteral("Replace?"), MsgButtons::OKCancel, MsgIcon::Exclamation, QString(), 1),
              vbCancel);
    EXPECT_EQ(title, QStringLiteral("iSeries Spoolwright"));
}

// Every line of a message begins with the title (or the run's prefix): a log
// filtered by it keeps the reasons of a message of several lines.
TEST(BatchMessageBoxes, WritesTitleAndTextAndAnswersTheDefaultButton) {
    QStringList lines;
    BatchMessageBoxes boxes([&](const QString& l) { lines << l; });
    // No one is asked: button 2 of OKCancel is the answer, vbCancel.
    EXPECT_EQ(
        boxes.show(QStringLiteral("Replace?"), MsgButtons::OKCancel, MsgIcon::Exclamation, QStringLiteral("Save"), 2),
        vbCancel);
    // With no default button given, the first button, Yes, is the answer.
    EXPECT_EQ(boxes.show(QStringLiteral("Error number: 7\r\nDescription: x"), MsgButtons::YesNo, MsgIcon::Critical,
                         QStringLiteral("Tolvane")),
              vbYes);
    // Each message is one callback line; "\r\n" is split into lines joined by "\n", and each line
    // is prefixed with the title.
    EXPECT_EQ(lines, QStringList({QStringLiteral("Save: Replace?"),
                                  QStringLiteral("Tolvane: Error number: 7\nTolvane: Description: x")}));
    lines.clear();
    // A prefix given to the constructor replaces the title "x" on every line, and the empty line
    // still gets the prefix.
    BatchMessageBoxes prefixed([&](const QString& l) { lines << l; }, QStringLiteral("Tolvane"));
    prefixed.show(QStringLiteral("first\nsecond\r\n\nlast"), MsgButtons::OK, MsgIcon::None, QStringLiteral("x"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("Tolvane: first\nTolvane: second\nTolvane: \nTolvane: last")});
}

// A report's name from the host may hold an escape sequence: the terminal
// that shows the message must not act on it.
TEST(BatchMessageBoxes, ShowsControlCharactersAsQuestionMarks) {
    QStringList lines;
    BatchMessageBoxes boxes([&](const QString& l) { lines << l; });
    // The escape character, tab, delete, the C1 character and the lone "\r" each become '?', while
    // "\r\n" still ends a line.
    boxes.show(QString::fromUtf8("INV\x1b[2JOICE\tis\x7f gone\xc2\x9b\r\nnext line\rback"), MsgButtons::OK,
               MsgIcon::None, QStringLiteral("Tolvane"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("Tolvane: INV?[2JOICE?is? gone?\nTolvane: next line?back")});
}
