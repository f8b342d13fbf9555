/*
 * Makes the run's delivery state and its shared e-mail and office parts on first access and keeps
 * them for the rest of the run. It also records the per-program macro-field flags and whether the
 * held automation object is still held.
 */
#include "DeliveryState.h"

#include "EmailCommon.h"
#include "OfficeDelivery.h"
#include "client/download/RunContext.h"

DeliveryState& DeliveryOf(RunContext& ctx) {
    if (!ctx.delivery) ctx.delivery = std::make_shared<DeliveryState>();
    return *ctx.delivery;
}

const std::shared_ptr<EmailState>& DeliveryState::sharedEmail() {
    if (!emailState_) emailState_ = std::make_shared<EmailState>();
    return emailState_;
}

OfficeState& DeliveryState::office() {
    if (!officeState_) officeState_ = std::make_shared<OfficeState>();
    return *officeState_;
}

bool DeliveryState::macroFieldsLoaded(MacroProgram program) const {
    return program == MacroProgram::Excel ? excelMacroFormLoaded_ : wordMacroFormLoaded_;
}

void DeliveryState::macroFieldsLoadedNow(MacroProgram program) {
    (program == MacroProgram::Excel ? excelMacroFormLoaded_ : wordMacroFormLoaded_) = true;
}

void DeliveryState::releaseWordProApp() {
    // The held flag is cleared even when no office state exists, so a second call does nothing.
    if (wordProAppHeld_ && officeState_) officeState_->gWordProApp.reset();
    wordProAppHeld_ = false;
}
