/*
 * Holds the run's services. Settings are read and written under one application title and section,
 * failures and questions go through the reporter and asker, and window handlers run so that no
 * exception reaches the event loop. The reporter and asker look up msg and presenter each time
 * they are used, so boxes or a presenter put in after construction take effect. With no settings
 * store, reads give their fallback and writes do nothing.
 */
#include "Services.h"

#include "ConnectionState.h"

// Each lambda reads msg and presenter when it is called, not now. A run counts as unattended in
// batch mode or when the presenter says so, and this is checked again at each question.
Services::Services(const RunMode* mode)
    : reporter(std::make_unique<MessageBoxReporter>([this] { return msg.get(); }, mode)),
      asker(std::make_unique<MessageBoxAsker>(
          [this] { return msg.get(); },
          [this, mode] { return (mode && mode->gBatchMode) || (presenter && presenter->unattended); })) {
    // The output folders take their time from the run's clock, so a test clock drives their
    // tidying too.
    outputFolders.now = [this] { return static_cast<time_t>(now().toSecsSinceEpoch()); };
}

QString Services::stored(const char* name, const QString& whenNotStored) const {
    return settings ? settings->get(QString::fromLatin1(kAppTitle), QString::fromLatin1(kSection),
                                    QString::fromLatin1(name), whenNotStored)
                    : whenNotStored;
}

void Services::store(const char* name, const QString& value) {
    if (settings)
        settings->save(QString::fromLatin1(kAppTitle), QString::fromLatin1(kSection), QString::fromLatin1(name), value);
}

QString Services::getSetting(const TextKey& key) { return stored(key.name, QString::fromLatin1(key.whenNotSet)); }

std::optional<bool> Services::getSetting(const TruthKey& key) {
    const QString v = stored(key.name);
    // An unstored value yields the key's whenNotSet as it is.
    if (!HasValue(v)) return key.whenNotSet;
    if (key.reading == Reading::Loose) return readAsBoolean(v);
    // Any reading but Loose accepts only the exact BoolText texts after trimming; anything else
    // gives nullopt rather than false.
    for (const bool b : {true, false})
        if (v.trimmed() == BoolText(b)) return b;
    return std::nullopt;
}

std::optional<int> Services::getSetting(const NumberKey& key) {
    const QString v = stored(key.name);
    if (!HasValue(v)) return key.whenNotSet;
    const bool loose = key.reading == Reading::Loose;
    // Any reading but Loose also requires the text to be the number's own digits. "05" parses to
    // 5, but QString::number(5) is "5", so it is refused. With AsWritten, " 5" is refused the same
    // way. Loose trims the text and takes whatever toInt accepts.
    const QString digits = key.reading == Reading::AsWritten ? v : v.trimmed();
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || (!loose && QString::number(n) != digits)) return std::nullopt;
    return n;
}

void Services::saveSetting(const TextKey& key, const QString& value) { store(key.name, value); }

void Services::saveSetting(const TruthKey& key, bool value) { store(key.name, BoolText(value)); }

void Services::saveSetting(const TruthKey& key, Qt::CheckState state) {
    store(key.name, QString::number(CheckStateNumber(state)));
}

void Services::saveSetting(const NumberKey& key, int value) { store(key.name, QString::number(value)); }

QString Services::getKept(const TextKey& key) { return stored(key.name, QString::fromLatin1(kNotKept)); }

void Services::saveNotKept(const TextKey& key) { store(key.name, QString::fromLatin1(kNotKept)); }

void Services::removeSetting(const TextKey& key) {
    if (settings)
        settings->remove(QString::fromLatin1(kAppTitle), QString::fromLatin1(kSection), QString::fromLatin1(key.name));
}

void Services::seed(const char* name, const QString& value) {
    // Reads before it writes, so calling it at every start never replaces a value already present.
    if (!HasValue(stored(name))) store(name, value);
}

int Services::msgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title, int defaultButton) {
    return ShowBox(msg.get(), text, buttons, icon, title, defaultButton);
}

QString Services::settingsSaveProblem() const {
    return settings ? settings->saveProblem(QString::fromLatin1(kAppTitle)) : QString();
}

QString Services::settingsFileName() const {
    return settings ? settings->fileName(QString::fromLatin1(kAppTitle)) : QString();
}

void Services::report(const Failure& failure) {
    if (reporter) reporter->report(failure);
}

Failure Services::tell(Failure failure) {
    report(failure);
    return failure;
}

int Services::ask(const Question& question) {
    // With no asker, the default button answers, the same fallback ShowBox uses when there are no
    // boxes.
    return asker ? asker->ask(question) : MessageBoxes::defaultAnswer(question.buttons, question.defaultButton);
}

// Throws, so each caller's stack unwinds up to runHandler or the executable.
void Services::endProgram(int status, const QString& reason) { throw ProgramEnd{status, reason}; }

void Services::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const ProgramEnd& e) {
        // An installed end of process takes the ProgramEnd; otherwise it is kept, and a later one
        // replaces it.
        if (endInEvent_)
            endInEvent_->endProcess(e);
        else
            programEnded_ = e;
    } catch (const std::exception& e) {
        // Nothing may cross the event loop: what no step expected is told,
        // the command ends there and the program goes on.
        report(Failure{QStringLiteral("Error 5 ") + QString::fromLocal8Bit(e.what()), MsgIcon::Critical,
                       QString::fromLatin1(kAppTitle)});
    } catch (...) {
        // Exceptions of any other type get a fixed text with the same number and title.
        report(Failure{QStringLiteral("Error 5 An unexpected error ended this command."), MsgIcon::Critical,
                       QString::fromLatin1(kAppTitle)});
    }
}
