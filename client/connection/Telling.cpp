/*
 * Collects, in order, what a step has to tell and then do: failure messages, follow-up actions,
 * status texts, naming and list displays, and held programs. Each builder appends one item and
 * returns the Telling, so calls chain. append merges another Telling, and first and last search
 * for failures. TellAll walks the items in the order they were added: it reports failures through
 * the services, updates views, releases held objects, and runs each follow-up against the link,
 * the services or the optional connect view.
 */
#include "Telling.h"

#include "Connect.h"
#include "ConnectView.h"
#include "HostLink.h"
#include "Lists.h"
#include "Services.h"
#include "platform/MousePointer.h"

// Every builder goes through here, so items keep the order they were added in, e.g.
// t.message(f).then(FollowUp::Disconnect) tells f before disconnecting.
Telling& Telling::push(Item item) {
    items_.push_back(std::move(item));
    return *this;
}

Telling& Telling::message(Failure failure) { return push(std::move(failure)); }
Telling& Telling::then(FollowUp followUp) { return push(followUp); }
Telling& Telling::then(Shown shown) { return push(std::move(shown)); }
Telling& Telling::then(Naming naming) { return push(naming); }
Telling& Telling::then(Listed listed) { return push(listed); }
// A null pointer adds nothing, so TellAll never meets an empty Held. A non-null one stays alive
// until TellAll reaches it.
Telling& Telling::hold(std::shared_ptr<void> program) { return program ? push(Held{std::move(program)}) : *this; }

// The status and reason live on the Telling, not in the item. A later endProgram, or an append
// that carries an end, overwrites both before TellAll reads them.
Telling& Telling::endProgram(int exitStatus, const QString& reason) {
    exitStatus_ = exitStatus;
    endReason_ = reason;
    return then(FollowUp::EndProgram);
}

// With no failure, the answer's empty optional comes back and nothing is added. Otherwise the
// message goes first, then LinkClosed and CancelStatus as the answer asks, so the user reads it
// before the link closes. The reference points into answer.
const std::optional<Failure>& Telling::add(const LinkAnswer& answer) {
    if (!answer.failure()) return answer.failure();
    message(*answer.failure());
    if (answer.closesWhenTold()) then(FollowUp::LinkClosed);
    if (answer.failure()->cancelNotice) then(FollowUp::CancelStatus);
    return answer.failure();
}

Telling& Telling::append(const Telling& more) {
    items_.insert(items_.end(), more.items_.begin(), more.items_.end());
    // The other Telling's end replaces ours only if it has one: ours (2,"x") after appending
    // (0,"") stays (2,"x"), and after appending (0,"done") it becomes (0,"done").
    if (!more.endReason_.isEmpty() || more.exitStatus_ != 0) {
        exitStatus_ = more.exitStatus_;
        endReason_ = more.endReason_;
    }
    return *this;
}

// Returns a copy of the earliest failure and skips every other kind of item. last does the same
// from the end.
std::optional<Failure> Telling::first() const {
    for (const Item& i : items_)
        if (const Failure* f = std::get_if<Failure>(&i)) return *f;
    return std::nullopt;
}

bool Telling::hasMessage() const { return first().has_value(); }

std::optional<Failure> Telling::last() const {
    for (auto i = items_.rbegin(); i != items_.rend(); ++i)
        if (const Failure* f = std::get_if<Failure>(&*i)) return *f;
    return std::nullopt;
}

namespace {
// Asks whether the host address should change; a change ends the program,
// and the user reads so.
void offerUrlChange(Services& services, ConnectView& view) {
    // Only Yes goes on. The URL is read before and after the options so that the end notice is
    // reported only when the user really changed it.
    if (services.ask(Question{QStringLiteral("Would you like to modify the URL name?"), MsgButtons::YesNo,
                              MsgIcon::None, BoxTitle(), 1, kAskAgainNo}) != vbYes)
        return;
    const QString before = services.getSetting(Setting::URL);
    view.showConnectionOptions();
    if (services.getSetting(Setting::URL) != before)
        services.report(
            Failure{QStringLiteral("The selected iSeries URL name has been changed.  This utility will deallocate "
                                   "any conversations and end.  You may then restart."),
                    MsgIcon::None, BoxTitle()});
}
}  // namespace

// Any item that none of the get_if tests matches is read by std::get as a FollowUp, which throws
// std::bad_variant_access if it holds another type.
void TellAll(Telling& telling, Services& services, HostLink& link, ConnectView* view) {
    for (Telling::Item& item : telling.items_) {
        if (const Failure* failure = std::get_if<Failure>(&item)) {
            services.report(*failure);
            continue;
        }
        if (const Telling::Shown* shown = std::get_if<Telling::Shown>(&item)) {
            // Focus items only move the focus and show no text. The other kinds set the status,
            // and StatusDrawn also repaints it at once.
            if (shown->kind == Telling::Shown::Focus) {
                shown->where->giveFocus();
                continue;
            }
            shown->where->status(shown->text);
            if (shown->kind == Telling::Shown::StatusDrawn) shown->where->refresh();
            continue;
        }
        if (const Telling::Naming* naming = std::get_if<Telling::Naming>(&item)) {
            naming->where->showNamingOptions(services.getSetting(Setting::FullName));
            continue;
        }
        if (const Telling::Listed* listed = std::get_if<Telling::Listed>(&item)) {
            ShowListedRows(*listed->grid);
            continue;
        }
        if (Telling::Held* held = std::get_if<Telling::Held>(&item)) {
            // The Telling lets go of its share here, so items before this one are told while the
            // program is still held. The item stays in the list, empty.
            held->what.reset();
            continue;
        }
        switch (std::get<FollowUp>(item)) {
            case FollowUp::LinkClosed: link.closeBroken(); break;
            case FollowUp::CancelStatus: link.cancelTookEffect(); break;
            case FollowUp::PointerNormal: setMousePointer(MousePointer::Normal); break;
            case FollowUp::NoAutoConnect: services.saveSetting(Setting::AutoConnect, false); break;
            case FollowUp::OfferUrlChange:
                // A follow-up that needs the connect view is skipped when there is none.
                if (view) offerUrlChange(services, *view);
                break;
            case FollowUp::NamingOptions:
                if (view) view->showNamingOptions();
                break;
            case FollowUp::Disconnect: Disconnect(link); break;
            case FollowUp::ControlsBack:
                if (view) {
                    view->workingControlsEnabled(true);
                    view->focusOpen();
                }
                break;
            case FollowUp::Pump: services.clock->pumpOnce(); break;
            // Takes the status and reason the Telling holds at this moment. This is the last case,
            // so no break is needed.
            case FollowUp::EndProgram: services.endProgram(telling.exitStatus(), telling.endReason());
        }
    }
}
