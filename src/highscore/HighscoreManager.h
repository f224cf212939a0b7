#pragma once

#include <optional>
#include <string>
#include <vector>

#include "highscore/HighscoreEntryData.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/Process.h"
#include "platform/store/Settings.h"

namespace pz {

// The online highscore service and the personal record kept in GameState.
//
// Only static members: there is one service per run. The game ships no
// address and no credential; both come from the settings file (or their
// environment overrides), and without them an upload fails at once with a
// clear message and nothing is contacted.
//
// The credential and the Authorization header libcurl makes from it are
// never logged.
class HighscoreManager {
  public:
    HighscoreManager() = delete;

    static constexpr const char* URL_SETTING = "highscore.url";
    static constexpr const char* CREDENTIAL_SETTING = "highscore.credential";  // "user:password"
    static constexpr const char* URL_VARIABLE = "PLAZORA_HIGHSCORE_URL";
    static constexpr const char* CREDENTIAL_VARIABLE = "PLAZORA_HIGHSCORE_CREDENTIAL";

    // The environment overrides of the two settings, for the Settings
    // constructor: Settings(file, console, HighscoreManager::EnvOverrides()).
    static std::vector<Settings::EnvOverride> EnvOverrides();

    // Reads the address and the credential from `settings` and uploads
    // through `client` from now on; call it again after the settings change.
    // The client is not owned. Whoever owns it polls it once per frame, as
    // HttpClient expects (engine.AddFrameService([&] { client.Poll(); })),
    // keeps it alive while uploads may start, and calls Configure again with
    // nullptr before it goes. An upload already under way holds its own
    // request and is safe when the client goes: it ends as a connection error.
    // With nullptr every upload fails as "not configured".
    static void Configure(const Settings& settings, HttpClient* client);

    // Where scores are PUT: the value of highscore.url.
    static inline std::string webUrl;
    // The online list. Nothing in the game fetches it yet, so it stays empty.
    static inline std::optional<std::vector<HighscoreEntryData>> highscoreList;
    // True when the last upload failed or its answer could not be read.
    static inline bool hasError = false;
    // The service's answer to the last upload; absent after a failure.
    static inline std::optional<HighscoreEntryData> highscoreUser;
    // Why the last failed upload failed. A later success does not clear it:
    // read it only while hasError is true.
    static inline std::optional<std::string> errorMessage;

    // The configured credential, sent as Basic authentication byte for byte.
    static HttpClient::BasicCredential GetCredential();

    // True unless the stored record is at least `score` and was already
    // accepted by the service (it has a UUID).
    static bool ShouldUploadScore(int score);
    // No record stored yet, or `score` beats it.
    static bool IsNewPersonalRecord(int score);

    // Sends the score (or the stored record, when that is at least as high)
    // with the player's name and city icon, waits for the answer without ever
    // blocking a frame, sets hasError, highscoreUser and errorMessage, and
    // updates the stored record. Start it on the component it belongs to
    // (component.StartProcess(UploadScore(...))): destroying that component's
    // object abandons the upload and releases the request.
    static Process UploadScore(std::string username, int score, int cityIcon);

    // Stores the record when `backupScore` beats the stored one: the last
    // upload's UUID, population and rank, or "", `backupScore` and -1 after
    // a failed upload. Logs what is stored then.
    static void UpdateHighscoreCache(int backupScore);

  private:
    // Why an upload cannot start (the settings to set), or empty when it can.
    static std::string MissingConfiguration();
    static void FailUpload(const std::string& message, int score);
    static void Log(const std::string& message, int level);

    static inline std::string credential;
    static inline HttpClient* client = nullptr;
};

}  // namespace pz
