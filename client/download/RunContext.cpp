/*
 * Makes the run's socket factory and has a lost link end the job port; the destructor takes that
 * observer off the link.
 */
#include "RunContext.h"

#include "platform/TcpHostSocket.h"

RunContext::RunContext() {
    services.sockets = std::make_unique<TcpHostSocketFactory>();
    link.addObserver(&jobPortReset_);
}

RunContext::~RunContext() { link.removeObserver(&jobPortReset_); }
