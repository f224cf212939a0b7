// The joker menu says how many cards the player holds, so that its prices
// can be read against them.

#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "platform/ui/UIText.h"
#include "ui/UIJokerMenu.h"

namespace pz::test {
namespace {

struct HeldCase {
    int cards;
    std::string text;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.cards << " cards";
}

class JokerMenuHeld : public ::testing::TestWithParam<HeldCase> {
  protected:
    UiFixture f;
};

TEST_P(JokerMenuHeld, NamesTheCardsHeld) {
    f.data->currentJokerCards = GetParam().cards;
    UIJokerMenu* menu = f.ShowNow<UIJokerMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->heldText->GetText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cards, JokerMenuHeld,
                         ::testing::Values(HeldCase{0, "Your jokers: 0"},
                                           HeldCase{1, "Your jokers: 1"},
                                           HeldCase{12, "Your jokers: 12"}),
                         [](const auto& info) { return std::to_string(info.param.cards); });

}  // namespace
}  // namespace pz::test
