#pragma once
#include <QString>
#include <QtGlobal>
#include <utility>

// The download layer's state for the run: the run's counts, the batch run's
// file name, the full view's file and the delivered report's note. Each value
// changes only by the operation that says what its caller did.
class DownloadState {
public:
    // Whether the screen's minus-sign option applies to the destination chosen
    // (the spooled-file screen says so as it enables its controls).
    bool minusSignApplicable() const { return minusSignApplicable_; }
    void minusSignOffered(bool applicable) { minusSignApplicable_ = applicable; }

    // The reports a run still delivers: as many as it selected, one fewer for
    // each delivered, never below one (the last one's delivery ends the message).
    qint32 selectedCount() const { return selectedCount_; }
    void selectReports(qint32 count) { selectedCount_ = count; }
    void reportDone() {
        if (selectedCount_ > 1) --selectedCount_;
    }

    // The run's settings came from a settings file: the remembered values stay as they were.
    bool settingsFromFile() const { return settingsFromFile_; }
    void settingsReadFromFile() { settingsFromFile_ = true; }

    // The file name the batch run's command line gives ("" in a run with windows).
    const QString& batchFileName() const { return batchFileName_; }
    void nameBatchFile(const QString& name) { batchFileName_ = name; }

    // The file the full view shows.
    const QString& fullViewFile() const { return fullViewFile_; }
    void viewInFull(const QString& file) { fullViewFile_ = file; }

    // What a delivered report's user must know besides where it went (page
    // breaks a worksheet could not hold, a document kept): each note added
    // after the last, a procedure's summary in place of them all; the report's
    // run takes it when the report ends.
    void noteDelivery(const QString& text) {
        if (!deliveryNote_.isEmpty()) deliveryNote_ += QLatin1Char(' ');
        deliveryNote_ += text;
    }
    void replaceDeliveryNote(const QString& text) { deliveryNote_ = text; }
    QString takeDeliveryNote() { return std::exchange(deliveryNote_, QString()); }

    // A message of the run's attachments is open: the next report joins it.
    bool mailStarted() const { return mailStarted_; }
    void startMail() { mailStarted_ = true; }
    void endMail() { mailStarted_ = false; }

private:
    bool minusSignApplicable_ = false;
    qint32 selectedCount_ = 0;
    bool settingsFromFile_ = false;
    QString batchFileName_;
    QString fullViewFile_;
    QString deliveryNote_;
    bool mailStarted_ = false;
};
