#include "DeliveryState.h"

#include "client/download/RunContext.h"

DeliveryState& DeliveryOf(RunContext& ctx) {
    if (!ctx.delivery) ctx.delivery = std::make_shared<DeliveryState>();
    return *ctx.delivery;
}
