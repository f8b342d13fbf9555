#pragma once
#include <QString>

#include "Reporting.h"

class ConnectionState;
class Services;

// The per-user folder for downloads the user did not name: "Save Path", a
// separator and the "User" value, and in it a folder of the run's own. Built
// at each connection and each Apply of the naming options.
//
// Creates the folder (mode 0700, so that other users of the machine cannot
// read the reports) inside a "Save Path" that is there (only the program's
// own cache folder is made with its parents), and in it the run's own folder
// (RunFolder), kept while the rule gives the same user's folder; gWorkDir is
// the run's folder. Runs of one user at once never share a work folder.
// Stopped when there is no folder fit for the reports: it could not be made,
// or what stands there is a link, another user's, or writable by others, or
// the way to it goes through a link of another user (SafeOutputFile); then
// gWorkDir is empty, so that nothing is written there or cleared from there,
// and the failure names the folder that was refused.
Outcome ApplyWorkDirectoryRule(Services& services, ConnectionState& state);

// The work folder that a "Save Path" gives: the path, a separator and the
// "User" value made safe for one folder name ("Default" when not set).
QString WorkDirectoryUnder(Services& services, const QString& savePath);
// Creates the user's work folder under `savePath` as the rule does (not the
// run's own in it); false when it is refused.
bool MakeWorkDirectory(Services& services, const QString& savePath);

// Whether a file of this path lies directly in the work folder (files there
// are the program's own: created new and for the user only).
bool InWorkDirectory(const ConnectionState& state, const QString& path);

// The folder GetTempPath gave, with a trailing separator: on Windows one of
// the user's own, so here the user's cache folder (XDG_CACHE_HOME, by default
// ~/.cache), never the temporary folder that all users share.
QString SystemTempFolder(Services& services);

// The platform's path separator, and whether a path ends with one.
QChar PathSeparator();
bool EndsWithSeparator(const QString& path);

// A text that may name one file or folder: characters that are not allowed in
// file names, or that would reach another folder, become "_". Host-supplied
// parts of PC file names pass through this.
QString SafeNamePart(const QString& part);
