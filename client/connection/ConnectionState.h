#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class RunFolder;

// How the program runs: set by the batch run, read by every subsystem.
struct RunMode {
    bool gBatchMode = false;       // a command-line run, from its start to the end of the program
    bool gBatchNoDialogs = false;  // the batch run delivers a whole queue: no dialog, no refusal message
};

// A spooled file the host listed that cannot be downloaded (a number 0000, a
// job name holding "/"): left out of the list, with the reason.
struct LeftOutReport {
    QString report;  // "<file> of job <number>"
    QString reason;
};

// The state of the host connection, the main window's values and the work
// directory, for one run.
class ConnectionState {
public:
    ConnectionState();

    QString gHostAddress;
    qint32 gWaitTime = 6;
    QString gWorkDir;
    // Limits of our own, so that no wait is without end (milliseconds).
    qint64 signOnReplyTimeoutMs = 60000;
    qint64 signOnDialogTimeoutMs = 600000;  // the sign-on dialog's answer

    // Start-up and main window.
    QString gCommandLine;  // the arguments joined by ","
    QString gSettingsFile;
    bool gNoOutqs = false;
    // Limit of our own: a list that still reads "(MORE)" after this many
    // blocks is cut there (10 spooled files or 14 queues a block).
    int maxListBlocks = 50000;

    // The credentials: both blank (10 and 128 characters), or both in the
    // scrambled form the host takes once a sign-on gave them.
    const std::string& gUserId() const { return userId_; }
    const std::string& gPassword() const { return password_; }
    bool holdsCredentials() const;
    // Holds a sign-on's credentials, already scrambled, each in its field.
    void holdScrambled(const std::string& userId, const std::string& password);
    // Both blank again, as at start: the next connection asks for them.
    void forgetCredentials();

    // The sign-on dialog: not accepted while it is up, accepted by its OK.
    bool gSignOnAccepted() const { return signOnAccepted_; }
    void signOnDialogShown() { signOnAccepted_ = false; }
    void acceptSignOn() { signOnAccepted_ = true; }

    // The port of the host's job for this client, as its sign-on reply named
    // it; 0 while there is none (disconnected, or the link was lost).
    qint32 gJobPort() const { return jobPort_; }
    void jobStarted(qint32 port) { jobPort_ = port; }
    void jobEnded() { jobPort_ = 0; }

    // The last list: the spooled files it left out, and whether it was cut at
    // maxListBlocks while the host named more. A new list starts both afresh.
    const std::vector<LeftOutReport>& listLeftOut() const { return listLeftOut_; }
    bool listCut() const { return listCut_; }
    void listStarted();
    void leaveOut(LeftOutReport report) { listLeftOut_.push_back(std::move(report)); }
    void listEnded(bool cut) { listCut_ = cut; }

    // The run's own work folder in the user's (gWorkDir, RunFolder), held while
    // the run lives; one made before for another "Save Path" or user is held
    // too, until the stop sequence clears it.
    const RunFolder* runFolder() const { return runFolders_.empty() ? nullptr : runFolders_.back().get(); }
    void holdRunFolder(std::unique_ptr<RunFolder> folder);

    // Files that this run created (downloads, work files). The stop sequence
    // deletes those lying in gWorkDir and nothing else there.
    void noteCreatedFile(const QString& path);
    const QStringList& createdFiles() const { return createdFiles_; }
    // A folder this run made directly in gWorkDir for files of its own (an
    // attachment keeps its report's name in a folder of its own).
    void noteCreatedFolder(const QString& path);
    // Deletes the noted files in gWorkDir (and the run's other work folders)
    // and in the noted folders directly in it, never following a symbolic
    // link, then removes those folders and gWorkDir when they are left empty,
    // and the user's work folder when no other run holds a folder there.
    // Never fails; returns the files deleted.
    int clearWorkDirectory();

private:
    std::string userId_;
    std::string password_;
    bool signOnAccepted_ = false;
    qint32 jobPort_ = 0;
    std::vector<LeftOutReport> listLeftOut_;
    bool listCut_ = false;
    std::vector<std::shared_ptr<RunFolder>> runFolders_;
    QStringList createdFolders_;
    QStringList createdFiles_;
    // The same names, to tell at once whether one is noted: a queue of thousands of reports.
    QSet<QString> createdIndex_;
};
