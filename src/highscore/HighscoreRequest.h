#pragma once

#include <string>

#include "platform/net/HttpClient.h"

namespace pz {

// The pieces of an upload to the highscore service that need no network.
class HighscoreRequest {
  public:
    HighscoreRequest() = delete;

    // The credential setting ("user:password") split at its first colon: a
    // password may hold colons, a user name cannot. Without a colon it is
    // all user name. The bytes are kept as they are (UTF-8).
    static HttpClient::BasicCredential SplitCredential(const std::string& credential);

    // Removes commas, carriage returns and line feeds: in the comma-separated
    // body they would let a player name forge the score or icon fields.
    static std::string SanitizeUserName(std::string name);

    // "name,score,icon" with the name sanitized.
    static std::string UploadBody(const std::string& user, int score, int cityIcon);
};

}  // namespace pz
