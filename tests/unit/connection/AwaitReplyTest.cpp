/*
 * Checks how SendReceive ends a wait when the peer has already replied and closed. Each case
 * builds a fake socket that reports connected until the request is sent, then reports closed with
 * a fixed number of reply bytes waiting. With exactly 1024 bytes waiting, the call must return
 * Reply with all 1024 bytes. With 1023, it must return LinkLost, leave the reply empty and show
 * the one expected message box.
 */
#include <gtest/gtest.h>

#include "client/connection/HostLink.h"
#include "tests/support/core/CoreTestSupport.h"

namespace {
// A socket whose peer answered and closed before a data-arrival count was seen.
class ClosedWithReplySocket : public HostSocket {
public:
    explicit ClosedWithReplySocket(qsizetype waiting) : waiting_(waiting) {}
    void connectToHost() override {}
    // Flips to Closed on the first sendData, so the link only ever finds the reply bytes on a
    // socket that already reports Closed.
    int state() const override { return sent_ ? Closed : Connected; }
    void sendData(const std::string&) override { sent_ = true; }
    std::string getData(qsizetype maxBytes) override {
        // Nothing is readable before the request is sent. Afterwards each read returns up to
        // maxBytes of 'r' and lowers the count: reading 1000 from 1024 waiting returns 1000 and
        // leaves 24.
        const qsizetype n = qMin(maxBytes, sent_ ? waiting_ : 0);
        waiting_ -= n;
        return std::string(static_cast<size_t>(n), 'r');
    }
    qsizetype bytesAvailable() const override { return sent_ ? waiting_ : 0; }
    void close() override {}
    int lastErrorNumber() const override { return 0; }
    QString lastErrorDescription() const override { return {}; }
    void clearError() override {}

private:
    qsizetype waiting_;
    bool sent_ = false;
};

TEST(AwaitReply, ClosedLinkEndsTheWaitWithWhatCame) {
    struct Case {
        qsizetype waiting;
        LinkResult result;
    };
    // The two cases sit one byte apart, on either side of 1024, to pin where a full reply stops
    // being accepted.
    for (const Case c : {Case{1024, LinkResult::Reply}, Case{1023, LinkResult::LinkLost}}) {
        CoreTestContext t;
        t.ctx.services.sockets =
            std::make_unique<TestSocketFactory>([&] { return std::make_unique<ClosedWithReplySocket>(c.waiting); });
        // Only the short case registers an expected message box.
        if (c.result != LinkResult::Reply) t.boxes->expect(QStringLiteral("If local error, code is 10053 "));
        std::string reply;
        EXPECT_EQ(SendReceive(t.ctx.link, "QPRINT    Q*LIBL", reply), c.result) << c.waiting;
        EXPECT_EQ(reply, c.result == LinkResult::Reply ? std::string(1024, 'r') : std::string()) << c.waiting;
        EXPECT_TRUE(t.boxes->done());
    }
}
}  // namespace
