/*
 * Upper-layer window hooks in their plainest form: a PlainSplfScreen, auto-connect straight
 * through ConnectToHost, and no settings files, save-dialog fields or macro fields.
 */
#include "UpperWindows.h"

#include "AppContext.h"
#include "ConnectionWindows.h"
#include "client/connection/PlainSplfScreen.h"

std::unique_ptr<SplfScreenApi> UpperWindows::makeSplfScreen() { return std::make_unique<PlainSplfScreen>(); }

Outcome UpperWindows::autoConnect() { return ConnectToHost(ctx_); }

Outcome UpperWindows::openSettingsFile(const QString&) { return Outcome::Told(); }

Outcome UpperWindows::saveSettingsFile(const QString&, bool) { return Outcome::Told(); }

std::optional<SaveDialogFields> UpperWindows::saveDialogFields(SaveDialogKind) const { return std::nullopt; }

std::optional<MacroFields> UpperWindows::macroFields(MacroProgram) const { return std::nullopt; }
