/*
 * Checks the two clocks behind `waitUntil(condition, limitMs)`, which returns whether the
 * condition held before the limit. The `VirtualClock` moves its own time in fixed steps, costs no
 * real time, and counts the time it advanced in `waited()`. Queued Qt events are served before
 * time moves, and `pumpOnce` serves them without moving time. `RealClock` waits on the wall clock.
 * `ensureApplication` comes first in each test because the zero-delay `QTimer`s need a running
 * application.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/Clock.h"
#include "tests/doubles/VirtualClock.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(VirtualClock, LongWaitsCostNoRealTimeAndEndAtTheirLimit) {
    ensureApplication();
    struct Case {
        qint64 stepMs, limitMs;
    };
    // The last step is cut to the limit: a wait never runs past it.
    for (const Case c : {Case{250, 45000}, Case{250, 100}, Case{1000, 2500}, Case{250, 0}}) {
        // The argument is the step. For step 1000 and limit 2500, time goes 1000, 2000, then a
        // step cut to 2500, so both checks see 2500; with limit 0 no step is taken.
        VirtualClock clock(c.stepMs);
        const qint64 start = clock.nowMs();
        EXPECT_FALSE(clock.waitUntil([] { return false; }, c.limitMs)) << c.limitMs;
        EXPECT_EQ(clock.nowMs() - start, c.limitMs) << c.limitMs;
        EXPECT_EQ(clock.waited(), c.limitMs) << c.limitMs;
    }
}

TEST(VirtualClock, AWaitForAConditionEndsAsSoonAsItHolds) {
    ensureApplication();
    VirtualClock clock;
    const qint64 start = clock.nowMs();
    // A condition that already holds ends the wait before any step, so the clock has not moved.
    EXPECT_TRUE(clock.waitUntil([] { return true; }, 5000));
    EXPECT_EQ(clock.nowMs(), start);

    // Made true by time: at the first step that reaches it.
    EXPECT_TRUE(clock.waitUntil([&] { return clock.nowMs() >= start + 1000; }, 60000));
    // The wait stops at the first step that satisfies the condition, well short of the 60000
    // limit.
    EXPECT_EQ(clock.nowMs(), start + 1000);

    // Made true by an event: served before time moves on.
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    const qint64 before = clock.nowMs();
    // The zero-delay timer fires while the wait serves pending events, before any step is taken.
    EXPECT_TRUE(clock.waitUntil([&] { return fired; }, 60000));
    EXPECT_EQ(clock.nowMs(), before);
}

TEST(VirtualClock, PumpOnceServesPendingEventsWithoutMovingTime) {
    ensureApplication();
    VirtualClock clock;
    int fired = 0;
    QTimer::singleShot(0, [&] { ++fired; });
    const qint64 before = clock.nowMs();
    clock.pumpOnce();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock.nowMs(), before);
}

TEST(RealClock, AWaitEndsWhenItsConditionHoldsOrAtItsLimit) {
    ensureApplication();
    RealClock clock;
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    EXPECT_TRUE(clock.waitUntil([&] { return fired; }, 60000));

    const qint64 start = clock.nowMs();
    EXPECT_FALSE(clock.waitUntil([] { return false; }, 30));
    // A real wait may run past the 30 ms limit but never ends before it, hence GE rather than EQ.
    EXPECT_GE(clock.nowMs() - start, 30);
}

}  // namespace
