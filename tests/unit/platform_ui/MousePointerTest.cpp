/*
 * Checks PointerGuard against Qt's override-cursor stack. A guard sets the busy pointer when it is
 * made and puts back the pointer it found when its scope ends or it is released. The first test
 * covers the ways out of a guarded block: a nested guard for the normal pointer, an exception, and
 * a release called twice. The second test changes the one pointer with setMousePointer inside a
 * guard and checks that the guard restores the pointer it saw on entry.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <stdexcept>

#include "platform/MousePointer.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(PointerGuard, GivesThePointerBackOnEveryWayOut) {
    ensureApplication();
    // Starting with no override cursor means the later nullptr checks show that the guards left
    // nothing behind.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        PointerGuard busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // While this guard lives, Normal shows no override cursor at all, even inside the busy
            // guard.
            PointerGuard normal(MousePointer::Normal);  // a dialog in the middle of the work
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        }
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("failed half way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    PointerGuard early;
    early.release();
    early.release();  // once only
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The operations set the one pointer as they go; the guard around them puts
// back what it found, whatever they left.
TEST(PointerGuard, UndoesWhatTheOperationSetInBetween) {
    ensureApplication();
    struct Case {
        MousePointer before, setInside, after;
    };
    const Case cases[] = {
        {MousePointer::Normal, MousePointer::Hourglass, MousePointer::Normal},
        {MousePointer::Normal, MousePointer::ArrowHourglass, MousePointer::Normal},
        {MousePointer::Hourglass, MousePointer::Normal, MousePointer::Hourglass},
        {MousePointer::ArrowHourglass, MousePointer::Normal, MousePointer::ArrowHourglass},
    };
    for (const Case& c : cases) {
        setMousePointer(c.before);
        {
            PointerGuard busy;
            EXPECT_EQ(mousePointer(), MousePointer::Hourglass);
            setMousePointer(c.setInside);
            setMousePointer(c.setInside);  // one pointer, not a stack
            EXPECT_EQ(mousePointer(), c.setInside);
        }
        // In every case, after equals before, so the guard restores what it found, not what was
        // set inside.
        EXPECT_EQ(mousePointer(), c.after);
        // Resetting to Normal between cases leaves no override cursor, so each case starts clean.
        setMousePointer(MousePointer::Normal);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

}  // namespace
