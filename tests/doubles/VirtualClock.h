#pragma once
#include "platform/Clock.h"

#include <QDateTime>
#include <optional>

// Virtual time for tests: events are served as they come; whenever none is
// pending, time jumps ahead by a step, so a 45-second wait costs almost nothing
// while real loopback traffic still flows. The date and time of day are the
// system's until a test sets them; they stand still then.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(qint64 stepMs = 250) : step_(stepMs) {}
    qint64 nowMs() override { return now_; }
    QDateTime wallTime() override;
    void setWallTime(const QDateTime& when) { wall_ = when; }
    void pumpOnce() override;
    bool waitUntil(const std::function<bool()>& cond, qint64 limitMs) override;
    void advance(qint64 ms) { now_ += ms; }
    // Total virtual time spent in waits (for assertions on the retry ladder).
    qint64 waited() const { return waited_; }

private:
    qint64 now_ = 1'000'000;
    qint64 step_;
    qint64 waited_ = 0;
    std::optional<QDateTime> wall_;
};
