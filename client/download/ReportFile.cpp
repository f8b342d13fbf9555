#include "ReportFile.h"

#include "PcFileName.h"
#include "RunContext.h"
#include "client/connection/WorkDirectory.h"

SafeOutputFile::Options ReportFile::optionsFor(RunContext& ctx, const QString& path, bool append, bool nameWasFree) {
    SafeOutputFile::Options o;
    o.mode = append ? SafeOutputFile::Mode::Add : SafeOutputFile::Mode::Replace;
    o.ownerOnly = o.newOnly = InWorkDirectory(ctx.connection, path);
    if (nameWasFree && !append)
        o.nextFreeName = [path](const QSet<QString>& passedOver) { return NextFreeName(path, passedOver); };
    Clock* clock = ctx.services.clock.get();
    HostLink* link = &ctx.link;
    // A cancel (the user's, a stop signal) ends the wait for another run's file at once.
    o.pause = [clock, link, path](qint64 ms) {
        clock->waitUntil([link] { return link->cancelRequested(); }, ms);
        if (link->cancelRequested())
            throw PcFileError{70, QStringLiteral("%1 is being written by another program, and the wait for it was "
                                                 "cancelled")
                                      .arg(path)};
    };
    o.folders = &ctx.services.outputFolders;
    return o;
}

void ReportFile::check(RunContext& ctx, const QString& path, bool append) {
    SafeOutputFile::check(path, optionsFor(ctx, path, append));
}

void ReportFile::open(RunContext& ctx, const QString& path, bool append, bool nameWasFree) {
    ctx_ = &ctx;
    file_.open(path, optionsFor(ctx, path, append, nameWasFree));
    if (file_.createdTarget()) ctx.connection.noteCreatedFile(file_.path());
}

void ReportFile::commit() {
    const QString opened = file_.path();
    file_.commit();
    // The name was taken at the last moment by another program: this run made the next one.
    if (ctx_ && file_.path() != opened) ctx_->connection.noteCreatedFile(file_.path());
}
