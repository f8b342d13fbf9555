/*
 * Stands in for the connect windows when nobody is at the screen. Each request for options or a
 * sign-on either goes ahead with the answer given at construction or writes an explanation, headed
 * by the box title, to standard error. A sign-on with no given answer acts as the dialog's Cancel
 * does: the link is disconnected and cancelled_ is set.
 */
#include "UnattendedConnectView.h"

#include "ConnectionState.h"
#include "HostLink.h"
#include "Reporting.h"
#include "platform/MessageBoxes.h"
#include "platform/StopSignals.h"

// Stream 2 is standard error. given_ answers every sign-on request of the run.
UnattendedConnectView::UnattendedConnectView(ConnectionState& state, HostLink& link, std::optional<SignOnAnswer> given)
    : tell([](const QString& text) {
          // Names from the settings or the host reach a terminal: no escape sequence may act there.
          WriteStandardStream(2, (HeadedLines(BoxTitle(), text) + QLatin1Char('\n')).toLocal8Bit());
      }),
      state_(state),
      link_(link),
      given_(std::move(given)) {}

void UnattendedConnectView::showConnectionOptions() {
    tell(
        QStringLiteral("The connection options (host name, wait time) cannot be changed in an unattended run.  "
                       "Set them once in the program's window."));
}

void UnattendedConnectView::showNamingOptions() {
    tell(
        QStringLiteral("The naming options (the save path) cannot be changed in an unattended run.  "
                       "Set them once in the program's window."));
}

void UnattendedConnectView::showSignOn(const QString& userId) {
    if (given_) {
        // The sign-on is accepted with nothing shown.
        state_.acceptSignOn();
        return;
    }
    tell(QStringLiteral("There is no saved password for user ") + userId +
         QStringLiteral(", and an unattended run cannot ask for one.  Sign on once in the program's window with "
                        "\"Save password\" ticked."));
    // As the dialog's Cancel does: the link the sign-on was to use is closed.
    Disconnect(link_);
    cancelled_ = true;
}

std::optional<SignOnAnswer> UnattendedConnectView::askServerStartSignOn(const QString& userId) {
    // The same given answer serves the server start; nullopt tells the caller that no password is
    // at hand.
    if (given_) return given_;
    tell(QStringLiteral("Starting the host server needs the password of user ") + userId +
         QStringLiteral(", which an unattended run cannot ask for.  Start the server on the host."));
    return std::nullopt;
}
