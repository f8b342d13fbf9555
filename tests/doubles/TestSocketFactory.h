#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "platform/HostSocket.h"

// Test double: the link's sockets, made as the test says (a scripted host, a
// socket that closes at once, one that never connects).
class TestSocketFactory : public HostSocketFactory {
public:
    using Make = std::function<std::unique_ptr<HostSocket>()>;
    explicit TestSocketFactory(Make make) : make_(std::move(make)) {}
    std::unique_ptr<HostSocket> makeSocket() override { return make_(); }

private:
    Make make_;
};
