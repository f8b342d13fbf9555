/*
 * Records each dialog the code under test asks this view to show and answers it from queues the
 * test filled in advance. Each sign-on or server-start dialog consumes at most one queued answer,
 * in order.
 */
#include "RecordingConnectView.h"

#include "client/connection/ConnectionState.h"

void RecordingConnectView::showConnectionOptions() {
    ++connectionOptionsShown;
    if (onConnectionOptions) onConnectionOptions();
}

// cancelSignOn applies to one dialog only: it is cleared as it is used, and then no answer is
// taken. With no answer queued, answer_ keeps its earlier value and the connection state is not
// told of an OK, so the dialog stays unanswered.
void RecordingConnectView::showSignOn(const QString& userId) {
    signOnUsers << userId;
    cancelled_ = false;
    if (cancelSignOn) {
        cancelSignOn = false;
        cancelled_ = true;
        return;
    }
    if (signOnAnswers.empty()) return;
    answer_ = signOnAnswers.front();
    signOnAnswers.pop_front();
    // The dialog's OK.
    state_.acceptSignOn();
}

std::optional<SignOnAnswer> RecordingConnectView::askServerStartSignOn(const QString& userId) {
    serverStartUsers << userId;
    // A queued nullopt (Cancel) and an empty queue both give nullopt, but only the queued entry is
    // consumed.
    const bool answered = !serverStartAnswers.empty() && serverStartAnswers.front().has_value();
    SignOnAnswer a;
    if (answered) a = *serverStartAnswers.front();
    if (!serverStartAnswers.empty()) serverStartAnswers.pop_front();
    if (!answered) return std::nullopt;
    return a;
}
