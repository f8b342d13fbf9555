#pragma once
#include <memory>

struct EmailState;
class MailStandIns;
class OfficeStandIns;
struct OfficeState;
class RunContext;
enum class MacroProgram;

// What the office and e-mail deliveries keep for the run. The run holds it;
// the deliveries make it on first use.
class DeliveryState {
public:
    // What the e-mail deliveries keep between reports and for the run, made on first use.
    EmailState& email() { return *sharedEmail(); }
    // Shared: the mail service's notice may come while the program ends.
    const std::shared_ptr<EmailState>& sharedEmail();
    // The WordPro object kept for the run, the Word 6/95 link's limits, the macro fields.
    OfficeState& office();

    // The mail programs of this platform; a download's end hands their open messages to
    // the user. None until the run installs them.
    MailStandIns* mailStandIns() const { return mailStandIns_.get(); }
    void mailStandInsInstalled(std::shared_ptr<MailStandIns> standIns) { mailStandIns_ = std::move(standIns); }
    // The office programs of this platform, behind the desktop automation.
    OfficeStandIns& officeStandInsInstalled(std::shared_ptr<OfficeStandIns> standIns) {
        officeStandIns_ = std::move(standIns);
        return *officeStandIns_;
    }

    // The program's macro fields were loaded in this run: the stop sequence remembers them.
    bool macroFieldsLoaded(MacroProgram program) const;
    void macroFieldsLoadedNow(MacroProgram program);

    // The WordPro automation object is held for the run (office().gWordProApp), and how it is let go.
    bool wordProAppHeld() const { return wordProAppHeld_; }
    void holdWordProApp() { wordProAppHeld_ = true; }
    void wordProAppLost() { wordProAppHeld_ = false; }
    // Lets the WordPro automation object go, when it is held (the stop sequence's first step).
    void releaseWordProApp();

private:
    std::shared_ptr<EmailState> emailState_;
    std::shared_ptr<MailStandIns> mailStandIns_;
    std::shared_ptr<OfficeStandIns> officeStandIns_;
    std::shared_ptr<OfficeState> officeState_;
    bool excelMacroFormLoaded_ = false;
    bool wordMacroFormLoaded_ = false;
    bool wordProAppHeld_ = false;
};

// The run's delivery state, made on first use.
DeliveryState& DeliveryOf(RunContext& ctx);
