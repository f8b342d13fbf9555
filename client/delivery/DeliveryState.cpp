#include "DeliveryState.h"

#include "OfficeDelivery.h"
#include "client/download/RunContext.h"

DeliveryState& DeliveryOf(RunContext& ctx) {
    if (!ctx.delivery) ctx.delivery = std::make_shared<DeliveryState>();
    return *ctx.delivery;
}

void DeliveryState::releaseWordProApp() {
    if (wordProAppHeld && officeState) officeState->gWordProApp.reset();
    wordProAppHeld = false;
}
