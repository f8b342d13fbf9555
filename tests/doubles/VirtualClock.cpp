#include "VirtualClock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <thread>

namespace {
// Serves the events already pending, without waiting; true when any was.
bool dispatchPending() {
    QAbstractEventDispatcher* d = QThread::currentThread()->eventDispatcher();
    if (!d) return false;
    QCoreApplication::sendPostedEvents();
    return d->processEvents(QEventLoop::AllEvents);
}
}  // namespace

QDateTime VirtualClock::wallTime() { return wall_ ? *wall_ : QDateTime::currentDateTime(); }

void VirtualClock::pumpOnce() { dispatchPending(); }

bool VirtualClock::waitUntil(const std::function<bool()>& cond, qint64 limitMs) {
    const qint64 deadline = now_ + limitMs;
    int idle = 0;
    while (!cond()) {
        if (now_ >= deadline) return false;
        if (dispatchPending()) {
            idle = 0;
            continue;
        }
        // Give a peer in another thread or process a moment before time moves on.
        if (++idle < 3) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            continue;
        }
        idle = 0;
        const qint64 step = qMin(step_, deadline - now_);
        now_ += step;
        waited_ += step;
    }
    return true;
}
