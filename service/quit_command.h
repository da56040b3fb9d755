#pragma once

#include <QString>

struct AppContext;
class MessageSink;

// The quit command of the sign-out: sets serviceAddress from region `regionIndex`, sends the command with
// the account's credentials on a connection of its own and reads once. True when the service
// confirmed; the outcome's message goes to `sink` (the user tab's `errorlabel_2`). A region index
// outside the region table sends nothing and returns false without a message: the caller, which
// logs that case itself, checks the index first with isRegionIndex().
bool sendQuitCommand(AppContext& ctx, int regionIndex, const QString& group, const QString& user,
                     const QString& password, MessageSink& sink);

bool isRegionIndex(int index);
