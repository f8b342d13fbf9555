#include "RunContext.h"

#include "platform/TcpHostSocket.h"

RunContext::RunContext() {
    services.makeSocket = [] { return std::make_unique<TcpHostSocket>(); };
    link.addObserver(&jobPortReset_);
}

RunContext::~RunContext() { link.removeObserver(&jobPortReset_); }
