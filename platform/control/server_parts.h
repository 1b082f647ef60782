// The two halves of the host's side: the instance (instance.cpp: the lock, the listening
// socket, and keeping both in their place) hands its listening socket to the connections
// (server.cpp), which serve the clients it accepts and tell of those refused
// (refusals.cpp).
#pragma once

#include "platform/control/control.h"

namespace control {

// Clients of the listening socket are admitted and served from the message loop.
void AcceptConnections(int listening, RequestHandler handler);
// Stops accepting on the listening socket (left open); the clients it gave are served on.
void StopAccepting(int listening);
// Drops every client.
void DropConnections();

// A connection of another user, refused: told at most once a second, with a count.
void TellRefusal(const std::string& who);
// Tells the refusals counted and not yet told (at the end).
void TellCountedRefusals();

} // namespace control
