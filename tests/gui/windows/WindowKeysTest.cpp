// The keys of every window: the menus' shortcuts wherever the focus is, one
// control per Alt letter, the tab order, the options' tabs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTest>

#include "client/app/frmMain.h"
#include "client/connection/ui/frmOptions.h"
#include "client/control/ui/frmSplf.h"
#include "client/download/ProcessType.h"
#include "tests/support/EveryWindow.h"

namespace {
// The letter after a lone "&" of a caption, lower-cased; none for "&&".
QChar altLetter(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return {};
}

// What each Alt letter reaches in a window: its buttons, boxes, labels with a
// buddy, group boxes and the menus of its menu bar. A control that is not
// shown takes no Alt letter, so only those shown together count.
QMultiMap<QChar, QString> altLetters(QWidget* window) {
    QMultiMap<QChar, QString> letters;
    auto note = [&](const QString& caption, const QString& what) {
        const QChar c = altLetter(caption);
        if (!c.isNull()) letters.insert(c, what + QStringLiteral(" \"") + caption + QLatin1Char('"'));
    };
    auto shown = [window](const QWidget* w) { return w->isVisibleTo(window); };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (shown(b)) note(b->text(), b->objectName());
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        if (g->isCheckable() && shown(g)) note(g->title(), g->objectName());
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() && shown(l)) note(l->text(), l->objectName());
    for (QTabBar* t : window->findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i) note(t->tabText(i), t->objectName());
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        for (QAction* a : bar->actions()) note(a->text(), QStringLiteral("menu"));
    return letters;
}
}  // namespace

namespace {
void expectOneControlPerLetter(QWidget* window) {
    const QMultiMap<QChar, QString> letters = altLetters(window);
    for (const QChar c : letters.uniqueKeys())
        EXPECT_EQ(letters.count(c), 1) << "Alt+" << QString(c).toStdString() << ": "
                                       << letters.values(c).join(QStringLiteral(", ")).toStdString();
}
}  // namespace

// No two controls shown together answer the same Alt letter: in each window,
// and on the spooled-file screen with the option frames of each destination.
TEST(WindowKeys, EveryAltLetterNamesOneControlPerWindow) {
    EveryWindow all;
    for (const EveryWindow::Window& w : all.windows) {
        SCOPED_TRACE(w.name.toStdString());
        expectOneControlPerLetter(w.widget);
        if (auto* splf = qobject_cast<frmSplf*>(w.widget)) {
            for (const ProcessType& p : ProcessTypeTable()) {
                SCOPED_TRACE(p.text.toStdString());
                splf->cboProcessType->setEditText(p.text);
                splf->cboProcessType_Click();
                expectOneControlPerLetter(splf);
            }
        }
    }
}

// The option frames of the spooled-file screen: every control has its Alt
// letter, and each reaches its control.
TEST(WindowKeys, EveryOptionOfTheScreensFramesHasItsAltLetter) {
    EveryWindow all;
    auto* splf = dynamic_cast<frmSplf*>(&all.t.ctx.frmSplf());
    ASSERT_NE(splf, nullptr);
    for (QGroupBox* frame : {splf->fraFormatting, splf->fraText, splf->fraHTML, splf->fraPDF, splf->fraEmail,
                             splf->fraMacro, splf->fraParse}) {
        SCOPED_TRACE(frame->objectName().toStdString());
        for (QAbstractButton* b : frame->findChildren<QAbstractButton*>())
            EXPECT_FALSE(altLetter(b->text()).isNull())
                << b->objectName().toStdString() << " \"" << b->text().toStdString() << '"';
    }
    for (QLabel* l : {splf->lblPageLength, splf->lblTabs, splf->lblFontSizeHTML, splf->lblPaperSize, splf->lblFontSize,
                      splf->lblVertSize}) {
        EXPECT_FALSE(altLetter(l->text()).isNull()) << l->objectName().toStdString();
        EXPECT_NE(l->buddy(), nullptr) << l->objectName().toStdString();
    }
    // Alt+I reaches "Include print control characters" with the text options shown.
    splf->cboProcessType->setEditText(QStringLiteral("Text file"));
    splf->cboProcessType_Click();
    splf->show();
    QApplication::setActiveWindow(splf);
    ASSERT_TRUE(QTest::qWaitForWindowActive(splf, 5000));
    const bool before = splf->chkPrtCtl->isChecked();
    // A button's Alt letter clicks it once its press has shown.
    QTest::keyClick(splf, Qt::Key_I, Qt::AltModifier);
    QTest::qWait(250);
    EXPECT_NE(splf->chkPrtCtl->isChecked(), before);
    QTest::keyClick(splf, Qt::Key_A, Qt::AltModifier);
    QTest::qWait(250);
    EXPECT_TRUE(splf->optAddReplace[3]->isChecked());
    splf->hide();
}

// Tab goes through each window as it reads: a field, the button beside it,
// the next field, then the buttons from left to right ("&Open" before "E&xit").
TEST(WindowKeys, TheTabOrderFollowsEachWindowsReadingOrder) {
    EveryWindow all;
    const QStringList saveAs = {"txtSave", "cmdBrowse", "OKButton", "cmdOpenAll", "CancelButton"};
    const struct {
        const char* window;
        QStringList order;
    } cases[] = {
        {"frmMain", {"txtOutq", "cmdListOutqs", "cboLibrary", "txtWrkSplf", "cmdOK", "cmdExit"}},
        {"frmSave", saveAs},
        {"frmSaveHtml", saveAs},
        {"frmSaveXml", saveAs},
        {"frmPDF", saveAs},
        {"frmExcel", {"txtMacroSheet", "cmdBrowse", "txtMacroName", "cmdOK", "cmdCancel"}},
        {"frmWord", {"txtMacroFile", "cmdBrowse", "txtMacroName", "cmdOK", "cmdCancel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* window = nullptr;
        for (const EveryWindow::Window& w : all.windows)
            if (w.name == QLatin1String(c.window)) window = w.widget;
        ASSERT_NE(window, nullptr);
        for (qsizetype i = 0; i + 1 < c.order.size(); ++i) {
            QWidget* from = window->findChild<QWidget*>(c.order[i]);
            ASSERT_NE(from, nullptr) << c.order[i].toStdString();
            QWidget* next = from->nextInFocusChain();
            // A box's own line edit stands between it and the next control.
            while (next && next->focusProxy() == from) next = next->nextInFocusChain();
            while (next && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->objectName(), c.order[i + 1]) << "after " << c.order[i].toStdString();
        }
    }
}

// Each options item opens its own tab, and Ctrl+Tab goes round the tabs.
TEST(WindowKeys, EachOptionsItemOpensItsTabAndCtrlTabMovesOn) {
    TestContext t;
    frmMain& m = t.ctx.mainWindow();
    frmOptions& o = t.ctx.optionsWindow();
    int shownTab = -1;
    t.presenter->hooks[QStringLiteral("frmOptions")] = [&](QWidget*) { shownTab = o.tbsOptions->currentIndex(); };
    m.itmWaitTime_Click();
    EXPECT_EQ(shownTab, frmOptions::kWaitTimeTab);
    EXPECT_TRUE(o.fraIPAddress[1]->isVisibleTo(&o));
    EXPECT_FALSE(o.fraIPAddress[0]->isVisibleTo(&o));
    m.itmChangeAddress_Click();
    EXPECT_EQ(shownTab, frmOptions::kAddressTab);

    o.show();
    QApplication::setActiveWindow(&o);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&o, 5000));
    QTest::keyClick(&o, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(o.tbsOptions->currentIndex(), frmOptions::kWaitTimeTab);
    EXPECT_TRUE(o.fraIPAddress[1]->isVisible());
    QTest::keyClick(&o, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(o.tbsOptions->currentIndex(), frmOptions::kAddressTab);
    QTest::keyClick(&o, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(o.tbsOptions->currentIndex(), frmOptions::kWaitTimeTab);
    o.hide();
}
