#pragma once
#include <QSet>
#include <QString>

#include "SpoolFileRow.h"

class DownloadState;
class Services;

// Proposes a PC file name for a spooled file that names no existing file:
// the short numbered name (Spwrt.txt, Spwrt001.txt, ...) or, when
// useAttributes is set and "FullName" is "1", a name made of the report's
// attributes in the order the naming options chose. A directory that is not
// blank gets a trailing separator in the caller's variable; an empty
// extension becomes "txt" there too. Host-supplied parts are made safe for a
// file name first, so that the name stays inside the directory; a name never
// begins with "." or "-" (such a first character becomes "_").
QString BuildPcFileName(Services& services, const DownloadState& download, QString& directory, const SpoolFileRow& row,
                        bool useAttributes, QString& extension);
QString BuildPcFileName(Services& services, const DownloadState& download, QString directory, const SpoolFileRow& row,
                        bool useAttributes, const QString& extension = QString());

// A taken name is numbered: "Spwrt001" after a short name, "... 001" with a
// blank after an attribute name; the longer counter is the second length.
constexpr int kCounterDigits = 3;
constexpr qsizetype kNumberedNameCounterLength = kCounterDigits + 1;

// The attribute a long name begins with, as the naming choices stored now
// say: the last one made of job name, job number, user name, date and time
// and user data wins; with none made the printer file's name comes first.
// The naming dialog opens on the same answer, so that it shows what the
// names do.
enum class NameFirst { FileName, JobName, JobNumber, UserName, DateAndTime, UserData };
NameFirst NamingFirst(Services& services);

// The attribute name before the batch name and the counter (no directory,
// no extension): "QSYSPRT QPADEV0001 JSMITH 004711 0003 2024-01-31 14-05-09".
QString AttributeName(Services& services, const SpoolFileRow& row);

// A name like path that names neither an existing file nor one of `taken`:
// the stem followed by a counter, as the name builder numbers its candidates.
QString NextFreeName(const QString& path, const QSet<QString>& taken);
