#include "highscore/HighscoreManager.h"

#include <memory>

#include "core/GameState.h"
#include "core/Logger.h"
#include "highscore/HighscoreRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/store/KeyValueStore.h"

namespace pz {

std::vector<Settings::EnvOverride> HighscoreManager::EnvOverrides() {
    return {{URL_SETTING, URL_VARIABLE}, {CREDENTIAL_SETTING, CREDENTIAL_VARIABLE}};
}

void HighscoreManager::Configure(const Settings& settings, HttpClient* httpClient) {
    webUrl = settings.Get(URL_SETTING).value_or("");
    credential = settings.Get(CREDENTIAL_SETTING).value_or("");
    client = httpClient;
}

HttpClient::BasicCredential HighscoreManager::GetCredential() {
    return HighscoreRequest::SplitCredential(credential);
}

bool HighscoreManager::ShouldUploadScore(int score) {
    if (IsNewPersonalRecord(score)) {
        return true;
    }
    // The record stands, but the service may never have accepted it.
    return !GameState::HighscoreSubmitted();
}

bool HighscoreManager::IsNewPersonalRecord(int score) {
    return !GameState::HighscoreValueAvailable() || GameState::LoadHighscoreValue() < score;
}

Process HighscoreManager::UploadScore(std::string username, int score, int cityIcon) {
    Logger::Log("Update Score: " + std::to_string(score), LogLevel::INFO);
    // A lower score than the record would not change the service's entry;
    // the record itself is sent again instead.
    if (GameState::HighscoreValueAvailable() && GameState::LoadHighscoreValue() >= score) {
        score = GameState::LoadHighscoreValue();
    }
    if (const std::string missing = MissingConfiguration(); !missing.empty()) {
        FailUpload(missing, score);
        co_return;
    }

    // Held by this frame only: abandoning the process drops it, which takes
    // the transfer out of the client at once.
    const std::shared_ptr<HttpRequest> request = client->Put(
        webUrl, HighscoreRequest::UploadBody(username, score, cityIcon), {}, GetCredential());
    co_await Until{[&request] { return request->IsDone(); }};

    // A data-processing error (an answer cut off at the client's size limit)
    // is a failure too: a cut answer can still look like a valid entry.
    if (request->result() != HttpResult::Success) {
        const std::string message = request->error();
        request->Release();
        FailUpload(message, score);
        co_return;
    }
    const std::string text = request->text();
    request->Release();
    if (text.empty()) {
        errorMessage = "Empty text";
        Logger::Log("Upload not successful", LogLevel::ERROR);
        highscoreUser.reset();
        hasError = true;
    } else {
        Logger::Log("Upload successful", LogLevel::INFO);
        highscoreUser = HighscoreEntryData(text, &HighscoreManager::Log);
        hasError = !highscoreUser->isValid;
        if (hasError) {
            // The answer itself is not repeated: it can be anything.
            Logger::Log("Highscore answer is not a valid entry", LogLevel::ERROR);
        }
    }
    UpdateHighscoreCache(score);
}

void HighscoreManager::UpdateHighscoreCache(int backupScore) {
    // No answer at all counts as a failed upload, whatever hasError says.
    const bool failed = hasError || !highscoreUser.has_value();
    // Compared with the record in the save file itself, in the same commit
    // as the write: the values in memory may be older than the file.
    if (!GameState::SaveRecordIfBeaten(backupScore, failed ? "" : highscoreUser->uuid,
                                       failed ? backupScore : highscoreUser->population,
                                       failed ? -1 : highscoreUser->nr)) {
        return;
    }
    Logger::Log("Update Highscore Cache", LogLevel::INFO);
    Logger::Log("UUID: " + GameState::LoadHighscoreUUID(), LogLevel::INFO);
    Logger::Log("Population: " + std::to_string(GameState::LoadHighscoreValue()), LogLevel::INFO);
    Logger::Log("Rank: " + std::to_string(GameState::LoadHighscoreRank()), LogLevel::INFO);
}

std::string HighscoreManager::MissingConfiguration() {
    std::string problems;
    auto add = [&problems](const std::string& problem) {
        problems += (problems.empty() ? "" : "; ") + problem;
    };
    if (webUrl.empty()) {
        add(std::string("set ") + URL_SETTING + " (or " + URL_VARIABLE + ")");
    }
    if (credential.empty()) {
        add(std::string("set ") + CREDENTIAL_SETTING + " (or " + CREDENTIAL_VARIABLE +
            ") to \"user:password\"");
    } else if (credential.find(':') == std::string::npos) {
        // The value itself is not shown: it is a secret.
        add(std::string(CREDENTIAL_SETTING) + " must have the form \"user:password\"");
    }
    if (client == nullptr) {
        add("no HTTP client is connected");
    }
    return problems.empty() ? problems : "The highscore service is not configured: " + problems;
}

void HighscoreManager::FailUpload(const std::string& message, int score) {
    errorMessage = message;
    Logger::Log("Highscore upload failed: " + message, LogLevel::ERROR);
    highscoreUser.reset();
    hasError = true;
    UpdateHighscoreCache(score);
}

void HighscoreManager::Log(const std::string& message, int level) {
    const int clamped = level < 0 ? 0 : (level > 3 ? 3 : level);
    Logger::Log(message, static_cast<LogLevel>(clamped));
}

}  // namespace pz
