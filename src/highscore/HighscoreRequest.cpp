#include "highscore/HighscoreRequest.h"

#include <algorithm>

#include "platform/base/TextCodec.h"

namespace pz {

std::string HighscoreRequest::AuthorizationHeader(const std::string& credential) {
    return "Basic " + TextCodec::Base64Encode(TextCodec::Utf8ToLatin1(credential));
}

std::string HighscoreRequest::SanitizeUserName(std::string name) {
    std::erase_if(name, [](char c) { return c == ',' || c == '\r' || c == '\n'; });
    return name;
}

std::string HighscoreRequest::UploadBody(const std::string& user, int score, int cityIcon) {
    return SanitizeUserName(user) + "," + std::to_string(score) + "," + std::to_string(cityIcon);
}

}  // namespace pz
