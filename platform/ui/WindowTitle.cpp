#include "WindowTitle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

namespace {
// The window's icon and its three buttons beside the title.
constexpr int kTitleBarFurniture = 120;
}  // namespace

namespace WindowTitle {
int widthFor(const QString& title) {
    // Title bars draw their text bold, in about the desktop's own font.
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarFurniture;
}

void fit(QWidget* window) {
    const int needed = widthFor(window->windowTitle());
    if (window->minimumWidth() < needed) window->setMinimumWidth(needed);
    if (window->width() < needed) window->resize(needed, window->height());
}
}  // namespace WindowTitle
