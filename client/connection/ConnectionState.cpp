/*
 * Keeps the sign-on credentials as fixed-width fields, all spaces until a sign-on hands them over,
 * and resets the record of the last list when a new one starts.
 */
#include "ConnectionState.h"

#include "HostMessages.h"
#include "SignOn.h"

using SignOnScrambling::kPasswordLength;
using SignOnScrambling::kUserIdLength;

ConnectionState::ConnectionState() { forgetCredentials(); }

// Only the user ID is checked, because holdScrambled and forgetCredentials always set both fields
// together.
bool ConnectionState::holdsCredentials() const { return userId_.find_first_not_of(' ') != std::string::npos; }

void ConnectionState::holdScrambled(const std::string& userId, const std::string& password) {
    userId_ = HostWire::field(userId, kUserIdLength);
    password_ = HostWire::field(password, kPasswordLength);
}

void ConnectionState::forgetCredentials() {
    userId_.assign(kUserIdLength, ' ');
    password_.assign(kPasswordLength, ' ');
}

void ConnectionState::listStarted() {
    listLeftOut_.clear();
    listCut_ = false;
}
