/*
 * Turns the remembered or typed sign-on credentials into the scrambled pair the host expects, and
 * keeps that pair in the connection state. The scrambling maps each character to its 1-based place
 * in the shared alphabet, shifts it by its 1-based place in the field and wraps once; unscrambling
 * takes the shift back off. SignOn first tries the remembered user with a saved password that
 * passes isScrambledPassword. Only when that fails does it show the dialog and wait on the clock,
 * handling a cancel, a time-out or an unattended run.
 */
#include "SignOn.h"

#include "Connect.h"
#include "ConnectView.h"
#include "ConnectionState.h"
#include "HostLink.h"
#include "Services.h"
#include "platform/Codec.h"
#include "platform/MousePointer.h"

namespace SignOnScrambling {
namespace {
// Returns the 1-based place of c in the alphabet, or 0 when c is absent; the other functions test
// for that 0.
int alphabetPosition(char c) {
    for (int k = 0; k < kAlphabetLength; ++k)
        if (kSignOnAlphabet[k] == c) return k + 1;
    return 0;
}
}  // namespace

std::string scrambleField(const std::string& field) {
    std::string out = field;
    for (size_t idx = 0; idx < out.size(); ++idx) {
        const int i = static_cast<int>(idx) + 1;
        // Example: a character at place 90 in field position 10 gives 100, wrapped to 6. One wrap
        // covers sums up to 188, so a field of at most 94 positions stays in range.
        int n = alphabetPosition(out[idx]) + i;
        if (n > kAlphabetLength) n -= kAlphabetLength;
        if (n <= kAlphabetLength) out[idx] = kSignOnAlphabet[n - 1];
    }
    return out;
}

std::string unscrambleField(const std::string& field) {
    std::string out = field;
    for (size_t idx = 0; idx < out.size(); ++idx) {
        const int i = static_cast<int>(idx) + 1;
        const int n = alphabetPosition(out[idx]);
        if (n == 0) continue;
        int k = n - i;
        while (k <= 0) k += kAlphabetLength;
        out[idx] = kSignOnAlphabet[k - 1];
    }
    return out;
}

QChar firstUncarriedCharacter(const QString& text) {
    for (QChar c : text) {
        // Code points above 0x7E are rejected before the narrowing to char, so a wide character
        // cannot pass as an alphabet member.
        if (c.unicode() > 0x7E || alphabetPosition(static_cast<char>(c.unicode())) == 0) return c;
    }
    return {};
}

bool isScrambledPassword(const std::string& saved) {
    // Only the full 128-position field counts; a shorter text, or one with a character outside the
    // alphabet, leads to the dialog instead.
    if (saved.size() != kPasswordLength) return false;
    for (char c : saved)
        if (alphabetPosition(c) == 0) return false;
    return true;
}
}  // namespace SignOnScrambling

using namespace SignOnScrambling;

SignOnResult SignOn(Services& services, ConnectionState& state, HostLink& link, SignOnPrompt& prompt) {
    const QString keptUser = services.getKept(Setting::User).trimmed();
    // Plain until scrambled at the end: the state only ever holds the scrambled pair.
    std::string userId = std::string(kUserIdLength, ' ');
    std::string password = std::string(kPasswordLength, ' ');
    bool haveSavedPassword = false;
    if (IsKept(keptUser)) {
        // Padded or cut to 10 positions and kept plain here; the user ID from either path is
        // scrambled once, at the end.
        userId = HostWire::field(Codec::fromUnicode(keptUser), kUserIdLength);
        // Read back byte-exact: a scrambled form may begin with a blank, and a
        // trimmed or damaged one would send a wrong password that counts
        // towards disabling the user profile.
        const std::string saved = Codec::fromUnicode(services.getKept(Setting::Password));
        // A saved password is already scrambled, so it is used as read and is not scrambled again.
        if (isScrambledPassword(saved)) {
            password = saved;
            haveSavedPassword = true;
        }
    }

    if (!haveSavedPassword) {
        state.signOnDialogShown();
        setMousePointer(MousePointer::Normal);
        // An unattended run waits for no answer: nobody would give one. It says
        // what is missing instead of a dialog's time-out that never ran.
        if (services.presenter && services.presenter->unattended) {
            Disconnect(link);
            SignOnResult stopped{Outcome::Told(), {}, {}, {}};
            stopped.telling
                .message(Failure{QStringLiteral("There is no saved password for user ") +
                                     Codec::toUnicode(userId).trimmed() +
                                     QStringLiteral(", and an unattended run cannot ask for one.  Sign on once in the "
                                                    "program's window with \"Save password\" ticked."),
                                 MsgIcon::Critical, BoxTitle()})
                .endProgram(kExitSignOnCancelled, QStringLiteral("No saved password"));
            // The outcome carries the telling's last item, so the caller gets the end-of-program
            // notice along with the result.
            stopped.outcome = Outcome::Told(stopped.telling.last());
            return stopped;
        }
        prompt.showSignOn(Codec::toUnicode(userId).trimmed());
        const bool answered = services.clock->waitUntil(
            [&] { return state.gSignOnAccepted() || prompt.signOnCancelled(); }, state.signOnDialogTimeoutMs);
        // This is checked before the time-out because a cancel also ends the wait, and that wait
        // then counts as answered.
        if (prompt.signOnCancelled()) services.endProgram(kExitSignOnCancelled, QStringLiteral("Sign-on cancelled"));
        if (!answered) {
            Disconnect(link);
            prompt.discardSignOn();
            const int answer =
                services.ask(Question{QStringLiteral("Signon to the iSeries has timed out.  Would you like to retry?"),
                                      MsgButtons::YesNo, MsgIcon::None, BoxTitle(), 1, kAskAgainNo});
            if (answer == vbYes) return {Outcome::Told(), {}, {}, {}};
            services.endProgram(kExitSignOnCancelled, QStringLiteral("Sign-on timed out"));
        }
        setMousePointer(MousePointer::Hourglass);
        const SignOnAnswer typed = prompt.signOnAnswer();
        userId = HostWire::field(Codec::fromUnicode(typed.userId), kUserIdLength);
        // Only the typed password is scrambled here, after being padded to its full 128 positions.
        password = scrambleField(HostWire::field(Codec::fromUnicode(typed.password), kPasswordLength));
    }
    state.holdScrambled(scrambleField(userId), password);
    return {Outcome::Done(), state.gUserId(), state.gPassword(), {}};
}
