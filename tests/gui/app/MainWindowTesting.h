#pragma once
// What the main window's tests share: the settings store that keeps the order
// of its writes, and a key press as the window system delivers it.
#include <QApplication>
#include <QKeyEvent>

#include "tests/doubles/RecordingSettingsStore.h"
#include "tests/support/TestSupport.h"

// A key press as the window system delivers it: shortcuts first, unless the
// focused widget claims the key for itself.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);
inline void pressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
    if (qt_sendShortcutOverrideEvent(w, 0, key, mods, QString(), false, 1)) return;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &release);
}
