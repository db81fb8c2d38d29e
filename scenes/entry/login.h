#pragma once
// CLogIn: the two ways to start a logon on the open connection. A small node made where it is
// needed and dropped after the call; it never connects, it only sends the logon.

#include <string>

#include "engine/core/node.h"

class CLogIn : public engine::Node {
public:
    const char* typeName() const override { return "CLogIn"; }

    // Logs on with the saved ID and password (empty when not saved).
    void ConnectServer();
    // Saves the ID and password (the password in protected storage), then logs on with them.
    // The logon uses these values even when protected storage could not keep the password.
    void ConnectServer(const std::string& id, const std::string& password);
};

// Puts the ID and password into the main controller and sends the logon. Only the ID is logged.
void sendLogOn(const std::string& id, const std::string& password);
