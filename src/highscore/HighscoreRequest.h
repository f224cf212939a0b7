#pragma once

#include <string>

namespace pz {

// The pieces of an upload to the highscore service that need no network.
class HighscoreRequest {
public:
    HighscoreRequest() = delete;

    // "Basic " and the Base64 of the credential ("user:password") as ISO-8859-1
    // bytes; characters outside Latin-1 are sent as '?'.
    static std::string AuthorizationHeader(const std::string& credential);

    // Removes commas, carriage returns and line feeds: in the comma-separated
    // body they would let a player name forge the score or icon fields.
    static std::string SanitizeUserName(std::string name);

    // "name,score,icon" with the name sanitized.
    static std::string UploadBody(const std::string& user, int score, int cityIcon);
};

}  // namespace pz
