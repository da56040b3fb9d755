#pragma once

struct LoginAccount;
struct ServiceEndpoint;

namespace service {

class MessageSink;

// The quit command of the sign-out: sends the command with the account's credentials to `service` on
// a connection of its own and reads once. True when the service confirmed; the outcome's message goes
// to `sink` (the user tab's `userMessageLabel`).
bool sendQuitCommand(const ServiceEndpoint& service, const LoginAccount& account, MessageSink& sink);

bool isRegionIndex(int index);

} // namespace service
