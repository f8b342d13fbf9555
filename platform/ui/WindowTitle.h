#pragma once
#include <QString>

class QWidget;

// A window's title is drawn by the window manager, in its bar beside the
// window's icon and buttons: a window narrower than that cuts its title.
namespace WindowTitle {
// The width a window needs for its title to show whole.
int widthFor(const QString& title);
// Widens the window, when it is narrower than its title needs.
void fit(QWidget* window);
}  // namespace WindowTitle
