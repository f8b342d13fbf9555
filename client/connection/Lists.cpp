#include "Lists.h"

#include <QFont>
#include <QStringList>

#include "ConnectView.h"
#include "ConnectionState.h"
#include "HostLink.h"
#include "ListRecords.h"
#include "Services.h"
#include "SplfGrid.h"
#include "platform/Codec.h"
#include "platform/MousePointer.h"

namespace {

const char* const kGridKeys[] = {"Date", "File", "User", "Outq", "Pages", "Form", "JobNumber", "Job", "UserData"};
}  // namespace

ListExchange exchangeList(HostLink& link, Services& services, const ConnectionState& state, const HostRequest& request,
                          const QString& what, const std::function<void(const HostReply& reply)>& onBlock,
                          Telling& telling) {
    ListExchange x;
    // A failure of the link is told while the list still holds the link (the
    // host commands stay off under its box): the hold goes into the telling
    // after it, and is let go where it stands there.
    struct HeldUntilTold {
        Telling& telling;
        const std::size_t before;
        std::shared_ptr<HostLink::Hold> hold;
        ~HeldUntilTold() {
            if (telling.items().size() > before) telling.hold(std::move(hold));
        }
    } held{telling, telling.items().size(), std::make_shared<HostLink::Hold>(link)};
    // What its link calls hand back goes to the list's caller to tell.
    auto told = [&](const LinkAnswer& answer) {
        if (answer.failure()) x.told = telling.add(answer);
        return answer.result();
    };
    x.result = told(link.sendReceive(request, x.last));
    if (x.result != LinkResult::Reply) return x;
    x.blocks = 1;
    if (listBlockEnd(x.last.text()) == ListBlockEnd::Invalid) return x;
    for (;;) {
        const bool more = listBlockEnd(x.last.text()) == ListBlockEnd::More;
        // The next request goes out before this block is taken apart: the
        // host prepares its answer meanwhile, and a long list costs little
        // more than its exchange.
        const bool ahead = more && x.blocks < state.maxListBlocks;
        LinkResult sent = LinkResult::Reply;
        if (ahead) sent = told(link.sendRequest(request));
        try {
            onBlock(x.last);
        } catch (...) {
            HostReply dropped;
            if (ahead && sent == LinkResult::Reply) told(link.dropOwedReply(dropped));
            throw;
        }
        if (!more) return x;
        if (ahead) {
            x.result = sent == LinkResult::Reply ? told(link.receiveReply(x.last)) : sent;
            if (x.result != LinkResult::Reply) return x;
            ++x.blocks;
            continue;
        }
        x.cut = true;
        // Told while the list goes on: what arrived is still listed.
        services.report(Failure{QStringLiteral("The iSeries was still sending more %1 after %2 blocks.  "
                                               "The list has been cut there.")
                                    .arg(what)
                                    .arg(x.blocks),
                                MsgIcon::Exclamation, BoxTitle()});
        // The host still holds the rest; told to drop it, it answers the next request afresh.
        told(link.abandonTransfer());
        return x;
    }
}

OutqCheck checkOutq(HostLink& link, Services& services, const ConnectionState& state, const QString& outq,
                    const QString& library) {
    OutqCheck check;
    const HostRequest request(OutqQueryRequest(Codec::fromUnicode(outq), Codec::fromUnicode(library)));
    bool first = true;
    const ListExchange x = exchangeList(
        link, services, state, request, QStringLiteral("outqs"),
        [&](const HostReply& reply) {
            if (first) check.library = outqCheckLibrary(reply.text());
            first = false;
        },
        check.telling);
    check.cut = x.cut;
    if (x.result != LinkResult::Reply || x.cut) {
        check.outcome = Outcome::Told(x.told);
        return check;
    }
    if (listBlockEnd(x.last.text()) == ListBlockEnd::Invalid) {
        check.telling.message(Failure{QStringLiteral("iSeries library or outq not found."), MsgIcon::None, BoxTitle()});
        check.notFound = true;
        return check;
    }
    check.outcome = Outcome::Done();
    return check;
}

void ShowListedRows(SplfGrid& grid) {
    for (const char* key : kGridKeys) grid.autoWidthColumn(QString::fromLatin1(key));
    grid.setCellSelected(1, 1, true);
}

namespace {
// A list refused while the link is busy: nothing is asked of the host.
StepResult refusedWhileBusy(const Failure& refused) {
    StepResult r{Outcome::Told(refused), {}};
    r.telling.message(refused);
    return r;
}
}  // namespace

StepResult ListOutputQueues(HostLink& link, Services& services, ConnectionState& state, const QString& library,
                            OutqListView& view) {
    if (const std::optional<Failure> refused = link.refusalWhileBusy()) return refusedWhileBusy(*refused);
    setMousePointer(MousePointer::Hourglass);
    view.status(QStringLiteral("Retrieving a list of outqs.  "));
    view.clearOutqs();

    const HostRequest request(OutqListRequest(Codec::fromUnicode(library)));
    StepResult r{Outcome::Told(), {}};
    const ListExchange x = exchangeList(
        link, services, state, request, QStringLiteral("outqs"),
        [&](const HostReply& reply) { view.addOutqs(outqListRows(reply.text())); }, r.telling);
    r.outcome = Outcome::Told(x.told);
    if (x.result != LinkResult::Reply) {
        if (x.blocks == 0) r.telling.then(FollowUp::PointerNormal);
        return r;
    }
    if (x.blocks == 1 && listBlockEnd(x.last.text()) == ListBlockEnd::Invalid) {
        r.telling
            .message(Failure{QStringLiteral("No output queues selected.  There may be none present in the library."),
                             MsgIcon::Exclamation, BoxTitle()})
            .then(FollowUp::PointerNormal);
        state.gNoOutqs = true;
        r.outcome = Outcome::Told();
        return r;
    }
    view.status(QStringLiteral("Please specify a user, an outq or both.  "));
    setMousePointer(MousePointer::Normal);
    r.outcome = Outcome::Done();
    return r;
}

StepResult GetSpoolFiles(HostLink& link, Services& services, ConnectionState& state, SplfGrid& grid,
                         const QString& outq, const QString& library, const QString& user, const QString& outqShown) {
    // The grid is not touched while the link is busy with another transfer.
    if (const std::optional<Failure> refused = link.refusalWhileBusy()) return refusedWhileBusy(*refused);
    StepResult r{Outcome::Told(), {}};
    int step = 1;
    try {
        setMousePointer(MousePointer::Hourglass);
        grid.clear();

        const QFont pagesFont(QStringLiteral("Courier New"));
        QStringList gridKeys;
        for (const char* key : kGridKeys) gridKeys << QString::fromLatin1(key);
        QStringList refused;
        state.listStarted();
        const HostRequest request(
            SpoolListRequest(Codec::fromUnicode(outq), Codec::fromUnicode(library), Codec::fromUnicode(user)));
        const ListExchange x = exchangeList(
            link, services, state, request, QStringLiteral("spool files"),
            [&](const HostReply& reply) {
                step = step == 1 ? 2 : 3;
                const bool allQueues = outqShown == QLatin1String("*ALL");
                // A block's rows go into the list at once, in the grid's column order.
                std::vector<QStringList> rows;
                for (SpoolListEntry& e : spoolListEntries(reply.text())) {
                    const QString why = e.refusal();
                    if (!why.isEmpty()) {
                        refused << QStringLiteral("%1 of job %2 (%3)").arg(e.file, e.jobNumber, why);
                        state.leaveOut({QStringLiteral("%1 of job %2").arg(e.file, e.jobNumber), why});
                        continue;
                    }
                    // The entry's texts move into the row: a long list copies none of them.
                    QStringList& row = rows.emplace_back();
                    row.reserve(9);
                    for (QString* cell : {&e.date, &e.file, &e.user, allQueues ? &e.outq : nullptr, &e.pages, &e.form,
                                          &e.jobNumber, &e.job, &e.userData})
                        row.append(cell ? std::move(*cell) : outqShown);
                }
                const int first = grid.rowCount() + 1;
                grid.addRows(gridKeys, std::move(rows));
                // The font is the column's: once a block is enough.
                if (grid.rowCount() >= first) grid.setCellFont(first, QStringLiteral("Pages"), pagesFont);
            },
            r.telling);
        grid.listEnded();
        state.listEnded(x.cut);
        if (x.result != LinkResult::Reply) {
            r.outcome = Outcome::Told(x.told);
            return r;
        }
        step = 4;
        if (!refused.isEmpty()) {
            r.telling.message(
                Failure{QStringLiteral("%1 spool file(s) cannot be downloaded and are left out of the list: %2%3")
                            .arg(refused.size())
                            .arg(refused.first())
                            .arg(refused.size() > 1 ? QStringLiteral(" and others.") : QStringLiteral(".")),
                        MsgIcon::Exclamation, BoxTitle()});
        }
        if (grid.rowCount() == 0 || listBlockEnd(x.last.text()) == ListBlockEnd::Invalid) {
            r.telling
                .message(Failure{QStringLiteral("There are no spool files available. "), MsgIcon::None, BoxTitle()})
                .then(FollowUp::PointerNormal);
            return r;
        }
        // The user reads what was left out before a row is chosen.
        if (r.telling.hasMessage())
            r.telling.then(Telling::Listed{&grid});
        else
            ShowListedRows(grid);
        r.telling.then(FollowUp::PointerNormal);
        r.outcome = Outcome::Done();
        return r;
    } catch (const std::exception& e) {
        r.telling.message(Failure{QStringLiteral("Error in GetSpoolFiles function.  ") + QStringLiteral("0 ") +
                                      QString::fromLocal8Bit(e.what()) + QLatin1Char(' ') + QString::number(step),
                                  MsgIcon::Critical, BoxTitle()});
        r.outcome = Outcome::Told();
        return r;
    }
}
