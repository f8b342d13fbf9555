/*
 * Sizes windows from twip measures and centres them on their own or the primary screen.
 */
#include "WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowGeometry {

void sizeAndCentre(QWidget* window, int widthTwips, int heightTwips) {
    window->resize(pixels(widthTwips), pixels(heightTwips));
    centre(window);
}

void centre(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // Example: a 1920×1080 screen at (0,0) and a 400×300 window give (760,390).
    window->move(area.x() + (area.width() - window->width()) / 2, area.y() + (area.height() - window->height()) / 2);
}

}  // namespace WindowGeometry
