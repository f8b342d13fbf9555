/*
 * Plays the host's side of a link in memory: each request sent is recorded in the shared
 * ScriptedHost, then answered from its script by appending reply bytes to a buffer that getData
 * drains.
 */
#include "ScriptedHostSocket.h"

#include <algorithm>

void ScriptedHostSocket::sendData(const std::string& bytes) {
    if (state_ != Connected) throw SocketError(40006, "Wrong protocol or connection state");
    host_->requests.push_back(bytes);
    const int n = static_cast<int>(host_->requests.size()) - 1;
    // A request with 'X' at offset 99 is a cancel; it gets a blank 1024-byte reply, and the script
    // is left untouched.
    if (bytes.size() >= 100 && bytes[99] == 'X') {
        ++host_->cancelRequests;
        buffer_ += std::string(1024, ' ');
        emit dataArrival(1024);
        return;
    }
    if (host_->script.empty() || host_->script.front().kind == ScriptedHost::Step::Drop) {
        if (!host_->script.empty()) host_->script.pop_front();
        state_ = Closed;
        emit peerClosed();
        return;
    }
    // A Silence step is used up but sends nothing; afterReply still runs with the request's index.
    const ScriptedHost::Step step = host_->script.front();
    host_->script.pop_front();
    if (step.kind == ScriptedHost::Step::Reply) {
        buffer_ += step.bytes;
        emit dataArrival(static_cast<qint64>(step.bytes.size()));
    }
    if (host_->afterReply) host_->afterReply(n);
}

std::string ScriptedHostSocket::getData(qsizetype maxBytes) {
    const size_t n = std::min(buffer_.size(), static_cast<size_t>(maxBytes));
    std::string out = buffer_.substr(0, n);
    buffer_.erase(0, n);
    return out;
}
