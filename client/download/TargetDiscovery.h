#pragma once
#include <QStringList>

class DeliveryTargets;
class Services;

// The destinations offered on this PC: the seven local ones, then each mail
// and office program that the machine registry shows (the platform's
// stand-ins register theirs there). Tells the targets the commands and
// versions found, that the deliveries read.
QStringList DiscoverDeliveryTargets(Services& services, DeliveryTargets& targets);
