/*
 * Fills the score table once, when the screen is set up. Init loads the finished games, puts a
 * saved running game among them, then writes line after line through LineTexts, whose seven texts
 * must stay in column order. The place returned for the running game decides both which line is
 * marked and which one shows a label instead of a date.
 */
#include "ui/UIScores.h"

#include <ctime>

#include "core/GameState.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UIText.h"

namespace pz {

namespace {

// The day is in UTC, so it can differ from the player's local date. A time that gmtime_r can't
// convert gives an empty text. For four-digit years the ten characters and the terminator fit the
// buffer.
std::string IsoDate(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (gmtime_r(&time, &parts) == nullptr) {
        return "";
    }
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

}  // namespace

PZ_REFERENCES(UIScores, UIEntity, cells, emptyText, totalsText)

std::string UIScores::Tr(const std::string& key) const {
    LocalizedString text = strings;
    text.SetKey(key);
    return text.GetLocalizedString();
}

// Leftover seconds are dropped: 11259 s make 187 minutes, so 3 hours and a rest of 7, padded to
// "07".
std::string UIScores::Duration(int seconds) const {
    const int minutes = seconds / 60;
    std::string rest = std::to_string(minutes % 60);
    if (rest.size() < 2) {
        rest.insert(0, "0");
    }
    return Localization::Format(Tr("scores.duration"), {std::to_string(minutes / 60), rest});
}

std::vector<std::string> UIScores::LineTexts(int place, const ScoreEntry& entry) const {
    return {std::to_string(place) + ".",
            strings.FormatNumber(entry.population),
            Tr("building." + std::to_string(entry.highestBuilding)),
            strings.FormatNumber(entry.turns),
            strings.FormatNumber(entry.merges),
            std::to_string(entry.longestChain),
            IsoDate(entry.date)};
}

void UIScores::Init() {
    UIEntity::Init();
    std::vector<ScoreEntry> scores = GameState::LoadScores();
    // The game the player can continue is shown where it stands now, when
    // it would make the list; else the last finished game, if it did.
    int marked = GameState::LoadLastGamePlace();
    // Zero matches no line, because places count from 1.
    int running = 0;
    if (GameState::IsGameSaved()) {
        const GameState::GameCounts counts = GameState::LoadGameCounts();
        running = ScoreHistory::Insert(
            scores, ScoreEntry{GameState::LoadPopulationScore(), GameState::LoadHighestBuilding(),
                               counts.turns, counts.merges, counts.longestChain, 0});
        marked = running;
    }
    for (std::size_t line = 0; line < ScoreHistory::kLength; ++line) {
        const bool shown = line < scores.size();
        // Unused lines get no texts at all, so the cell code below must test shown before it
        // indexes texts.
        const std::vector<std::string> texts =
            shown ? LineTexts(static_cast<int>(line) + 1, scores[line])
                  : std::vector<std::string>();
        for (std::size_t column = 0; column < COLUMNS; ++column) {
            const std::size_t index = line * COLUMNS + column;
            UIText* cell = index < cells.size() ? cells[index].Get() : nullptr;
            if (cell == nullptr) {
                continue;
            }
            const bool isRunning = static_cast<int>(line) + 1 == running;
            // The running game has no date yet.
            cell->SetText(!shown                               ? ""
                          : isRunning && column + 1 == COLUMNS ? Tr("scores.current")
                                                               : texts[column]);
            if (shown && static_cast<int>(line) + 1 == marked) {
                cell->SetColor(MARK_COLOR);
            }
        }
    }
    if (UIText* text = emptyText.Get()) {
        text->SetText(scores.empty() ? Tr("scores.empty") : "");
    }
    if (UIText* text = totalsText.Get()) {
        text->SetText(Localization::Format(Tr("scores.totals"),
                                           {strings.FormatNumber(GameState::LoadGamesPlayed()),
                                            Duration(GameState::LoadSecondsPlayed())}));
    }
}

}  // namespace pz
