/*
 * Tests the key notation and the keyboards that use it. `SendKeys::parse` turns a string into a
 * list of `KeyStroke`s and rejects bad notation with a `KeysError` numbered 5. `WidgetKeyboard`
 * delivers the strokes to the focus widget of a shown window, and it also activates windows by
 * title. `RecordingKeyboard` is a double that keeps the strings it was sent and flips its lock
 * states when it sees lock keys.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/SendKeys.h"
#include "platform/ui/WidgetKeyboard.h"
#include "tests/doubles/RecordingKeyboard.h"
#include "tests/support/TestSupport.h"

namespace {
using M = Qt::KeyboardModifier;
// Builds a named-key stroke; named keys such as Home or Tab carry no text by default.
KeyStroke k(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    return {key, mods, text};
}
// Builds a plain typed character: the key code is the upper-case code of the character and the
// text is the character as given, so t('c') has key 'C' and text "c".
KeyStroke t(char c) { return {QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c))}; }
}  // namespace

TEST(SendKeys, ReadsTheKeystrokeNotation) {
    // `+(ab)c` shifts both grouped letters, giving text "A" and "B", and leaves c unshifted.
    // Braces quote the special characters, `{TAB 3}` and `{x 2}` repeat a key, a space is an
    // ordinary character, and an empty string gives no strokes.
    const std::pair<const char*, std::vector<KeyStroke>> cases[] = {
        {"{Home}+{End}", {k(Qt::Key_Home), k(Qt::Key_End, M::ShiftModifier)}},
        {"%FHF", {k('F', M::AltModifier), t('H'), t('F')}},
        {"+{TAB}", {k(Qt::Key_Tab, M::ShiftModifier)}},
        {"^{END}~", {k(Qt::Key_End, M::ControlModifier), k(Qt::Key_Return)}},
        {"{TAB 3}", {k(Qt::Key_Tab), k(Qt::Key_Tab), k(Qt::Key_Tab)}},
        {"+(ab)c", {k('A', M::ShiftModifier, "A"), k('B', M::ShiftModifier, "B"), t('c')}},
        {"{+}{^}{%}{~}{{}{}}{(}{)}", {t('+'), t('^'), t('%'), t('~'), t('{'), t('}'), t('('), t(')')}},
        {"^+{f4}", {k(Qt::Key_F4, M::ControlModifier | M::ShiftModifier)}},
        {"{x 2}", {t('x'), t('x')}},
        {"a b", {t('a'), t(' '), t('b')}},
        {"", {}},
    };
    for (const auto& [keys, expected] : cases) {
        // Sizes are compared apart from the whole list so that a count mismatch shows on its own
        // line.
        const auto got = SendKeys::parse(QString::fromLatin1(keys));
        EXPECT_EQ(got.size(), expected.size()) << keys;
        EXPECT_TRUE(got == expected) << keys;
    }
    // A path with no special characters gives one stroke per character; "/tmp/spool/QSYSPRT 1.txt"
    // has 24.
    EXPECT_EQ(SendKeys::parse(QStringLiteral("/tmp/spool/QSYSPRT 1.txt")).size(), 24u);
}

TEST(SendKeys, BadNotationIsRunTimeErrorFive) {
    // The cases are an unclosed brace, an unknown key name, an unclosed group, a stray closing
    // parenthesis, a stray closing brace, a modifier with nothing to act on, a count that is not a
    // number, and empty braces.
    for (const char* bad : {"{TAB", "{NOSUCHKEY}", "(ab", "ab)", "}", "+", "{TAB x}", "{}"}) {
        try {
            SendKeys::parse(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const KeysError& e) {
            // Every kind of bad notation reports the same error number.
            EXPECT_EQ(e.number, 5) << bad;
        }
    }
}

TEST(WidgetKeyboard, KeysReachTheFocusWidgetOfOurWindow) {
    ensureApplication();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Sign on to the iSeries"));
    auto* layout = new QVBoxLayout(&window);
    auto* user = new QLineEdit(QStringLiteral("ANN"));
    user->setObjectName(QStringLiteral("txtUserId"));
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    auto* action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    int saves = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++saves; });
    window.addAction(action);
    layout->addWidget(user);
    layout->addWidget(ok);
    window.show();

    // Activation is asynchronous, so events are served up to 100 times until the window is active;
    // otherwise the keys could miss the focus widget.
    window.activateWindow();
    for (int i = 0; i < 100 && !window.isActiveWindow(); ++i) QApplication::processEvents();
    user->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), user);
    WidgetKeyboard keyboard;
    keyboard.sendKeys(QStringLiteral("{Home}+{End}"), true);
    EXPECT_EQ(user->selectedText(), QStringLiteral("ANN"));
    // The first "b" replaces the selected "ANN", "ob" follows, and the two backspaces leave "b",
    // so "ill" gives "bill".
    keyboard.sendKeys(QStringLiteral("bob{BS}{BS}ill"), true);
    EXPECT_EQ(user->text(), QStringLiteral("bill"));
    keyboard.sendKeys(QStringLiteral("^s"), true);
    EXPECT_EQ(saves, 1);
    // Alt+O triggers the OK button through its "&OK" mnemonic.
    keyboard.sendKeys(QStringLiteral("%o"), true);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(user->text(), QStringLiteral("bill"));  // the mnemonic went to the button
    // The whole string is parsed before any key is sent, so the valid "x" before the bad key never
    // reaches the field.
    EXPECT_THROW(keyboard.sendKeys(QStringLiteral("x{BAD}"), true), KeysError);
    EXPECT_EQ(user->text(), QStringLiteral("bill"));  // nothing of a bad string is sent

    // Titles are matched without regard to case, and the start of a title is enough.
    EXPECT_TRUE(keyboard.activate(QStringLiteral("sign on to the iseries")));
    EXPECT_TRUE(keyboard.activate(QStringLiteral("Sign on")));
    EXPECT_FALSE(keyboard.activate(QStringLiteral("Composition")));
    EXPECT_FALSE(keyboard.activateTask(4242));
    EXPECT_EQ(keyboard.lockState(LockKey::CapsLock), 0);
}

TEST(RecordingKeyboard, RecordsKeysAndFlipsLocksForLockKeys) {
    RecordingKeyboard keyboard;
    // NumLock starts on, so the `{NUMLOCK}` sent later turns it off, while `{CAPSLOCK}` turns
    // CapsLock on.
    keyboard.setLock(LockKey::NumLock, true);
    keyboard.sendKeys(QStringLiteral("{CAPSLOCK}abc"), true);
    keyboard.sendKeys(QStringLiteral("{NUMLOCK}"), false);
    EXPECT_TRUE(keyboard.lockOn(LockKey::CapsLock));
    EXPECT_FALSE(keyboard.lockOn(LockKey::NumLock));
    EXPECT_EQ(keyboard.keys(), QStringList({"{CAPSLOCK}abc", "{NUMLOCK}"}));
    // The second send passed wait as false, and the recorded entry keeps that flag.
    EXPECT_FALSE(keyboard.sent()[1].wait);
    EXPECT_THROW(keyboard.sendKeys(QStringLiteral("{"), true), KeysError);
    // `canActivate` decides which titles succeed, and `activations()` records every attempt,
    // including the ones that fail.
    keyboard.canActivate = [](const QString& title) { return title == QStringLiteral("Lotus Notes"); };
    EXPECT_FALSE(keyboard.activate(QStringLiteral("Composition")));
    EXPECT_TRUE(keyboard.activate(QStringLiteral("Lotus Notes")));
    EXPECT_EQ(keyboard.activations(), QStringList({"Composition", "Lotus Notes"}));
}
