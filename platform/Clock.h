#pragma once
#include <QDateTime>
#include <QtGlobal>
#include <functional>

// Every wait of the program goes through a Clock: it lets window and socket
// events run while it waits, so the window stays responsive and Cancel works.
// A wait for a condition ends as soon as the condition holds; every wait has a
// limit. It also tells the date and time of day, which a run puts on what it
// writes; waits and time-outs never go by that.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds.
    virtual qint64 nowMs() = 0;
    // The date and time of day.
    virtual QDateTime wallTime() = 0;
    // Let pending events run once, without blocking.
    virtual void pumpOnce() = 0;
    // Let events run until cond() holds or limitMs have passed; true when cond held.
    virtual bool waitUntil(const std::function<bool()>& cond, qint64 limitMs) = 0;
    // A timed pause that lets events run.
    void waitMs(qint64 ms) {
        waitUntil([] { return false; }, ms);
    }
};

// Real time: blocks in the event dispatcher until the next event or the limit.
class RealClock : public Clock {
public:
    qint64 nowMs() override;
    QDateTime wallTime() override;
    void pumpOnce() override;
    bool waitUntil(const std::function<bool()>& cond, qint64 limitMs) override;
};
