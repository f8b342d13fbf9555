/*
 * Checks that SendKeysKeepingLocks sends its key string and then toggles back each lock key whose
 * state the keys changed, with RecordingKeyboard holding lock states and recording sent strings
 * and toggles.
 */
#include <gtest/gtest.h>

#include "client/connection/KeyboardLocks.h"
#include "tests/doubles/RecordingKeyboard.h"
#include "tests/support/TestSupport.h"

namespace {
// Gives the context's keyboard double a name, for setting locks and reading what was recorded.
struct LocksContext : TestContext {
    RecordingKeyboard* keys = keyboard;
};
}  // namespace

TEST(SendKeysKeepingLocks, ALockKeyThatTheKeysSwitchedIsSwitchedBack) {
    LocksContext t;
    t.keys->setLock(LockKey::NumLock, true);
    SendKeysKeepingLocks(t.ctx.run.services, QStringLiteral("{CAPSLOCK}abc"), true);
    EXPECT_FALSE(IsCapsLockOn(t.ctx.run.services));
    EXPECT_TRUE(IsNumLockOn(t.ctx.run.services));
    EXPECT_EQ(t.keys->toggles(), std::vector<LockKey>{LockKey::CapsLock});
    EXPECT_EQ(t.keys->keys(), QStringList({"{CAPSLOCK}abc"}));
}

TEST(SendKeysKeepingLocks, UnchangedLocksAreLeftAlone) {
    LocksContext t;
    t.keys->setLock(LockKey::ScrollLock, true);
    SendKeysKeepingLocks(t.ctx.run.services, QStringLiteral("{Home}+{End}"), true);
    EXPECT_NE(IsScrollLockOn(t.ctx.run.services), 0);
    EXPECT_TRUE(t.keys->toggles().empty());
}

TEST(SendKeysKeepingLocks, ToggledBackInOrderNumCapsScroll) {
    LocksContext t;
    SendKeysKeepingLocks(t.ctx.run.services, QStringLiteral("{SCROLLLOCK}{CAPSLOCK}{NUMLOCK}"), false);
    // Restoring toggles come in the order Num, Caps, Scroll, whatever the order of the keys in the
    // string.
    EXPECT_EQ(t.keys->toggles(), (std::vector<LockKey>{LockKey::NumLock, LockKey::CapsLock, LockKey::ScrollLock}));
    EXPECT_FALSE(IsNumLockOn(t.ctx.run.services) || IsCapsLockOn(t.ctx.run.services) ||
                 IsScrollLockOn(t.ctx.run.services));
}

TEST(SendKeysKeepingLocks, WhereTogglingDoesNothingTheKeysChangesStay) {
    LocksContext t;
    // Toggles here have no effect: one restoring toggle is still made, and Caps Lock stays on.
    t.keys->togglesWork = false;
    SendKeysKeepingLocks(t.ctx.run.services, QStringLiteral("{CAPSLOCK}"), true);
    EXPECT_TRUE(IsCapsLockOn(t.ctx.run.services));
    EXPECT_EQ(t.keys->toggles().size(), 1u);
}
