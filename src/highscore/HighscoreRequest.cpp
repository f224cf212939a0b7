/*
 * Turns a credential setting and a score into the two pieces a highscore request carries, with no
 * state kept between calls.
 */
#include "highscore/HighscoreRequest.h"

#include <algorithm>

namespace pz {

HttpClient::BasicCredential HighscoreRequest::SplitCredential(const std::string& credential) {
    const std::size_t colon = credential.find(':');
    if (colon == std::string::npos) {
        return {credential, ""};
    }
    // "ann:a:b" gives "ann" and "a:b"; a leading colon gives an empty user name.
    return {credential.substr(0, colon), credential.substr(colon + 1)};
}

std::string HighscoreRequest::SanitizeUserName(std::string name) {
    std::erase_if(name, [](char c) { return c == ',' || c == '\r' || c == '\n'; });
    return name;
}

std::string HighscoreRequest::UploadBody(const std::string& user, int score, int cityIcon) {
    return SanitizeUserName(user) + "," + std::to_string(score) + "," + std::to_string(cityIcon);
}

}  // namespace pz
