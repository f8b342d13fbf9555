/*
 * Delivers key strokes written in SendKeys notation to the program's own widgets and brings its
 * top-level windows to the front. Each stroke goes to the target, the focused widget or the active
 * window, looked up again for every stroke because earlier keys can move the focus. Ctrl and Alt
 * strokes first try enabled action shortcuts and Alt button mnemonics in that window, and only a
 * stroke that matches none becomes key events. activate and activateTask choose a visible
 * top-level window by title or by process id.
 */
#include "WidgetKeyboard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include "platform/SendKeys.h"

namespace {
bool triggerShortcut(QWidget* focus, const KeyStroke& k) {
    // Plain and Shift strokes are never shortcuts and always become key events.
    if (!(k.modifiers & (Qt::ControlModifier | Qt::AltModifier))) return false;
    QWidget* window = focus->window();
    const QKeySequence seq(QKeyCombination(k.modifiers, static_cast<Qt::Key>(k.key)));
    for (QAction* a : window->findChildren<QAction*>()) {
        // The first enabled action whose shortcuts hold the stroke takes it.
        if (a->isEnabled() && a->shortcuts().contains(seq)) {
            a->trigger();
            return true;
        }
    }
    if (k.modifiers == Qt::AltModifier) {
        // The key code is read as a character and marked with '&', so Alt+S matches a button
        // labelled "&Save".
        const QKeySequence mnemonic = QKeySequence::mnemonic(QStringLiteral("&") + QChar(char16_t(k.key)));
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (b->isEnabled() && b->isVisible() && QKeySequence::mnemonic(b->text()) == mnemonic) {
                b->click();
                return true;
            }
        }
    }
    return false;
}
}  // namespace

void WidgetKeyboard::sendKeys(const QString& keys, bool wait) {
    const std::vector<KeyStroke> strokes = SendKeys::parse(keys);  // bad notation throws before any key
    for (const KeyStroke& k : strokes) {
        // Looked up for every stroke, since the previous one may have moved the focus or closed
        // the widget.
        QPointer<QWidget> to = target ? target() : QApplication::focusWidget();
        if (!to) to = QApplication::activeWindow();
        if (!to) return;  // no window of ours to take the keys
        if (triggerShortcut(to, k)) continue;
        // Sent at once; the press can delete the widget, so the release goes only to a widget
        // still alive.
        if (wait) {
            QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
            QCoreApplication::sendEvent(to, &press);
            if (!to) continue;
            QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
            QCoreApplication::sendEvent(to, &release);
        } else {
            // Posted for the event loop to handle later, which takes over the events.
            QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, k.key, k.modifiers, k.text));
            QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, k.key, k.modifiers, k.text));
        }
    }
    // Posted events left pending by the handlers are delivered before the call returns.
    if (wait) QCoreApplication::sendPostedEvents();
}

namespace {
// The first visible top-level window that `fits`, raised and activated.
bool activateFirst(const std::function<bool(QWidget*)>& fits) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && fits(w)) {
            w->raise();
            w->activateWindow();
            return true;
        }
    return false;
}
}  // namespace

bool WidgetKeyboard::activate(const QString& title) {
    if (title.isEmpty()) return false;
    // AppActivate: an exact title first, else one that starts with it.
    return activateFirst([&](QWidget* w) { return w->windowTitle().compare(title, Qt::CaseInsensitive) == 0; }) ||
           activateFirst([&](QWidget* w) { return w->windowTitle().startsWith(title, Qt::CaseInsensitive); });
}

bool WidgetKeyboard::activateTask(qint64 taskId) {
    // Only our own process has windows we can reach.
    if (taskId != QCoreApplication::applicationPid()) return false;
    QWidget* active = QApplication::activeWindow();
    // The active window when it is visible; with no active window, the first visible top-level
    // one.
    return activateFirst([&](QWidget* w) { return !active || w == active; });
}
