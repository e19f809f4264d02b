#pragma once

#include "schema.h"

#include <string>

namespace localcloud {

namespace http {
class Server;
}
class Cloud;

void registerAuth(http::Server& server, Cloud& cloud);
void registerRest(http::Server& server, Cloud& cloud);
void registerStorage(http::Server& server, Cloud& cloud);
void registerMailbox(http::Server& server, Cloud& cloud);

// Replays one accounts journal entry (the "accounts" member of a line) onto the state; throws when it does
// not fit.
void applyAccountsEntry(Json& state, const Json& accounts);
// Called before a replay of the files into a new state begins, on the thread that replays.
void beginAccountsReplay();

// Load commands (outside any request). Both take the file's text and throw with a readable message when it
// does not fit.
int loadCalendars(Cloud& cloud, const std::string& jsonText);
void loadVideoteca(Cloud& cloud, const std::string& jsonText);

}  // namespace localcloud
