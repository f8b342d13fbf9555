/*
 * Tests the Presenter layer through which windows and file, folder and print dialogs are shown.
 * qtFilter turns bar-separated filter strings into Qt's form, with ";;" between filters.
 * QtPresenter holds a modal show in an event loop until the window hides, and shows nothing that
 * waits when unattended. TestPresenter plays expected windows through hooks, answers dialogs from
 * queues and records every name shown.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "platform/ui/QtPresenter.h"
#include "tests/doubles/ui/TestPresenter.h"
#include "tests/support/TestSupport.h"

TEST(Presenter, FiltersWrittenWithBarsBecomeQtFilters) {
    // Descriptions and patterns alternate. A description without parentheses gets its patterns
    // added, ";" between patterns becomes a blank, and text already in Qt form passes through
    // unchanged. For example, "|*.spw" becomes "(*.spw)".
    const std::pair<const char*, const char*> cases[] = {
        {"Text (*.txt)|*.txt|All files (*.*)|*.*", "Text (*.txt);;All files (*.*)"},
        {"Excel workbooks|*.xl*", "Excel workbooks (*.xl*)"},
        {"Word templates|*.dot;*.dotx", "Word templates (*.dot *.dotx)"},
        {"|*.spw", "(*.spw)"},
        {"Settings (*.spw)", "Settings (*.spw)"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Presenter::qtFilter(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(QtPresenter, AModalShowReturnsWhenTheWindowIsHidden) {
    ensureApplication();
    QtPresenter presenter;
    QWidget window;
    bool wasModal = false;
    // The timer fires only once showModal's loop is running, so it sees the window while it is
    // modal, and hiding the window ends that loop.
    QTimer::singleShot(0, &window, [&] {
        wasModal = window.isVisible() && window.isModal();
        window.hide();
    });
    presenter.showModal(&window);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(window.isVisible());
    // After the window hides, showModal sets its modality back to NonModal.
    EXPECT_EQ(window.windowModality(), Qt::NonModal);

    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.hide(); });
    presenter.showModal(&dialog);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(QtPresenter, AnUnattendedRunShowsNothingThatWaits) {
    ensureApplication();
    QtPresenter presenter;
    // When unattended, showModal returns without showing, the file dialogs return an empty string
    // as a cancel would, and printDialog returns true.
    presenter.unattended = true;
    QWidget window;
    presenter.showModal(&window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(presenter.openFileName(nullptr, QStringLiteral("Open"), QString(), QString()), QString());
    EXPECT_EQ(presenter.saveFileName(nullptr, QStringLiteral("Save"), QString(), QString()), QString());
    EXPECT_TRUE(presenter.printDialog(nullptr, nullptr));
}

TEST(TestPresenter, HooksFillAndCloseTheExpectedWindowsInOrder) {
    ensureApplication();
    TestPresenter presenter;
    presenter.strict = true;
    QWidget login;
    login.setObjectName(QStringLiteral("frmLogin"));
    auto* user = new QLineEdit(&login);
    user->setObjectName(QStringLiteral("txtUserId"));
    QWidget options;
    options.setObjectName(QStringLiteral("frmOptions"));
    bool shownDuringHook = false;
    // Hooks are used up in the order they were registered. This one runs while the window is
    // visible and fills the line edit before the presenter hides the window.
    presenter.expectModal(QStringLiteral("frmLogin"), [&](QWidget* w) {
        shownDuringHook = w->isVisible();
        w->findChild<QLineEdit*>(QStringLiteral("txtUserId"))->setText(QStringLiteral("ANN"));
    });
    presenter.expectModal(QStringLiteral("frmOptions"));

    presenter.showModal(&login);
    EXPECT_TRUE(shownDuringHook);
    EXPECT_EQ(user->text(), QStringLiteral("ANN"));
    EXPECT_FALSE(login.isVisible());  // a modal show ends hidden
    // The login expectation is used up, so under strict a second show throws. The name is still
    // recorded, which is why frmLogin appears twice below.
    EXPECT_THROW(presenter.showModal(&login), UnexpectedWindow);
    presenter.showModal(&options);
    EXPECT_TRUE(presenter.done());
    EXPECT_EQ(presenter.shownNames(), QStringList({"frmLogin", "frmLogin", "frmOptions"}));

    int fallback = 0;
    // With no expectation left, onModal takes the show instead of it throwing.
    presenter.onModal = [&](QWidget*) { ++fallback; };
    presenter.showModal(&options);
    EXPECT_EQ(fallback, 1);
    presenter.onModal = {};
    presenter.strict = false;
    // With no onModal and strict off, the window is hidden at once.
    presenter.showModal(&options);  // closed at once
    EXPECT_FALSE(options.isVisible());
    // Five shows in all: two of login, including the one that threw, and three of options.
    EXPECT_EQ(presenter.shownNames().size(), 5);
}

TEST(TestPresenter, DialogsAnswerInOrderThenCancel) {
    TestPresenter presenter;
    // Answers are taken in order across dialog kinds. When fileAnswers runs out, a file dialog
    // returns an empty string; when printAnswers is empty, printDialog returns true.
    presenter.fileAnswers = {QStringLiteral("/tmp/a.spw"), QStringLiteral("/tmp/out")};
    presenter.printAnswers = {false};
    EXPECT_EQ(presenter.openFileName(nullptr, QStringLiteral("Open settings"), {}, {}), QStringLiteral("/tmp/a.spw"));
    EXPECT_EQ(presenter.existingDirectory(nullptr, QStringLiteral("Folder"), {}), QStringLiteral("/tmp/out"));
    EXPECT_EQ(presenter.saveFileName(nullptr, QStringLiteral("Save settings"), {}, {}), QString());
    EXPECT_FALSE(presenter.printDialog(nullptr, nullptr));
    EXPECT_TRUE(presenter.printDialog(nullptr, nullptr));
    // Given a kind, shownNames lists only the titles of dialogs of that kind.
    EXPECT_EQ(presenter.shownNames(QStringLiteral("open")), QStringList({"Open settings"}));
    EXPECT_EQ(presenter.shownNames(QStringLiteral("print")).size(), 2);
}
