/*
 * Reads a Plural-Forms header into a tree of operations and runs that tree to pick the form for a
 * number. Parse cuts the two fields out of the header with Field, Parser builds the tree by
 * recursive descent, and FormFor evaluates it through Node::Eval. A syntax error leaves the parser
 * as an exception from Fail; Parse catches it and returns nothing, so callers of Parse deal with
 * an empty result rather than a throw.
 */
#include "platform/ui/PluralRule.h"

#include <cctype>
#include <stdexcept>
#include <vector>

namespace pz {

// One operation of the expression tree: `op` names it ('n' the number,
// '#' a constant, '?' the conditional, "==", "&&", ... the binary ones).
struct PluralRule::Node {
    std::string op;
    // Read only for '#'; the other operations leave it at 0.
    unsigned long value = 0;
    // The operands in source order: none for "n" and "#", one for "!", two for the binary
    // operations, three for "?". Eval indexes them unchecked, so whoever builds a node must supply
    // the right number.
    std::vector<std::unique_ptr<Node>> args;

    // Works as C does on unsigned long: comparisons and logic give 0 or 1, and a subtraction below
    // zero wraps, so for n = 1 "n-2" is a huge number and "n-2 < 5" is false.
    unsigned long Eval(unsigned long n) const {
        if (op == "n") {
            return n;
        }
        if (op == "#") {
            return value;
        }
        if (op == "!") {
            return args[0]->Eval(n) == 0 ? 1 : 0;
        }
        if (op == "?") {
            return args[0]->Eval(n) != 0 ? args[1]->Eval(n) : args[2]->Eval(n);
        }
        // The right operand waits until "&&" and "||" have been handled, so that these two can
        // skip it when the left one settles the result.
        const unsigned long a = args[0]->Eval(n);
        if (op == "&&") {
            return a != 0 && args[1]->Eval(n) != 0 ? 1 : 0;
        }
        if (op == "||") {
            return a != 0 || args[1]->Eval(n) != 0 ? 1 : 0;
        }
        const unsigned long b = args[1]->Eval(n);
        if (op == "==")
            return a == b;
        if (op == "!=")
            return a != b;
        if (op == "<")
            return a < b;
        if (op == ">")
            return a > b;
        if (op == "<=")
            return a <= b;
        if (op == ">=")
            return a >= b;
        if (op == "+")
            return a + b;
        if (op == "-")
            return a - b;
        if (op == "*")
            return a * b;
        // A catalogue dividing by zero is wrong, but must not crash the game.
        if (op == "/")
            return b == 0 ? 0 : a / b;
        if (op == "%")
            return b == 0 ? 0 : a % b;
        // No operator in the parser's table gets here. One added there needs its own case above,
        // or it would evaluate to 0.
        return 0;
    }
};

namespace {

using NodePtr = std::unique_ptr<PluralRule::Node>;

// Recursive descent over C's precedence levels, the ones gettext allows.
class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    // The conditional binds loosest, so it is tried around a whole binary expression. Both
    // branches recurse into Expression, which nests chains to the right: "n==1 ? 0 : n==2 ? 1 : 2"
    // holds a second conditional as its last operand and gives 1 for n = 2.
    NodePtr Expression() {
        NodePtr condition = Binary(0);
        Skip();
        if (Eat("?")) {
            NodePtr yes = Expression();
            Expect(":");
            NodePtr no = Expression();
            return Make("?", std::move(condition), std::move(yes), std::move(no));
        }
        return condition;
    }

    // Expression stops at the first thing it cannot continue with; without this check "n != 1 2"
    // would pass as "n != 1".
    void ExpectEnd() {
        Skip();
        if (pos_ < text_.size() && text_[pos_] != ';') {
            Fail("unexpected \"" + std::string(text_.substr(pos_, 1)) + "\"");
        }
    }

  private:
    // Must equal the number of rows in kOperators: it is the level at which Binary stops indexing
    // them and goes on to Unary.
    static constexpr int kLevels = 6;

    // Parses operators of this level and tighter ones, level 0 being the loosest. Operands come
    // from the next level, so "n%10 == 1" groups the remainder first. The loop folds each result
    // into `left`, which groups equals from the left: "n-3-2" is (n-3)-2, 5 for n = 10.
    NodePtr Binary(int level) {
        if (level == kLevels) {
            return Unary();
        }
        // Within a row the first match wins, so "<=" and ">=" stand before "<" and ">"; otherwise
        // "<" would match and leave a "=" that Unary rejects.
        static const std::vector<std::vector<std::string>> kOperators = {
            {"||"}, {"&&"}, {"==", "!="}, {"<=", ">=", "<", ">"}, {"+", "-"}, {"*", "/", "%"}};
        NodePtr left = Binary(level + 1);
        for (;;) {
            Skip();
            const std::string* found = nullptr;
            for (const std::string& op : kOperators[static_cast<std::size_t>(level)]) {
                if (text_.substr(pos_, op.size()) == op) {
                    found = &op;
                    break;
                }
            }
            if (found == nullptr) {
                return left;
            }
            pos_ += found->size();
            left = Make(*found, std::move(left), Binary(level + 1));
        }
    }

    // "!" takes just the next unary operand, so "!n == 0" means (!n) == 0. Parentheses start over
    // at the loosest level.
    NodePtr Unary() {
        Skip();
        if (Eat("!")) {
            return Make("!", Unary());
        }
        if (Eat("(")) {
            NodePtr inner = Expression();
            Expect(")");
            return inner;
        }
        if (Eat("n")) {
            return Make("n");
        }
        if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            auto node = std::make_unique<PluralRule::Node>();
            node->op = "#";
            // Builds the constant digit by digit: "12" gives 1, then 1 * 10 + 2.
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
                node->value = node->value * 10 + static_cast<unsigned long>(text_[pos_++] - '0');
            }
            return node;
        }
        Fail(pos_ < text_.size() ? "unexpected \"" + std::string(text_.substr(pos_, 1)) + "\""
                                 : std::string("the expression ends too early"));
        return nullptr;
    }

    template <class... Args>
    static NodePtr Make(std::string op, Args&&... args) {
        // The operands are pushed one at a time, in the order passed, because unique_ptr can be
        // moved but not copied out of an initializer list.
        auto node = std::make_unique<PluralRule::Node>();
        node->op = std::move(op);
        (node->args.push_back(std::forward<Args>(args)), ...);
        return node;
    }

    void Skip() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
    }
    // Moves past the token only on a match, though past blanks in either case, so callers can try
    // one token after another.
    bool Eat(std::string_view token) {
        Skip();
        if (text_.substr(pos_, token.size()) == token) {
            pos_ += token.size();
            return true;
        }
        return false;
    }
    void Expect(std::string_view token) {
        if (!Eat(token)) {
            Fail("\"" + std::string(token) + "\" expected");
        }
    }
    [[noreturn]] static void Fail(const std::string& why) { throw std::invalid_argument(why); }

    // A view only: the text must outlive the parser. The nodes keep no part of it.
    std::string_view text_;
    // Never goes beyond text_.size(); substr would throw there, while at the end it just gives an
    // empty view that matches no token.
    std::size_t pos_ = 0;
};

// The value after "name=" up to the next ';' (or the end).
std::optional<std::string_view> Field(std::string_view header, std::string_view name) {
    std::size_t at = 0;
    while ((at = header.find(name, at)) != std::string_view::npos) {
        std::size_t p = at + name.size();
        while (p < header.size() && header[p] == ' ') {
            ++p;
        }
        // The name must begin a field: a search for "plural" also hits the inside of "nplurals",
        // where the 'n' before it rules the hit out.
        const bool starts = at == 0 || header[at - 1] == ' ' || header[at - 1] == ';';
        if (starts && p < header.size() && header[p] == '=') {
            const std::size_t end = header.find(';', p);
            // In "nplurals=3;" the '=' is at 8 and the ';' at 10, so one character is taken.
            // Without a ';', npos as the length takes the rest.
            return header.substr(p + 1, end == std::string_view::npos ? end : end - p - 1);
        }
        at = p;
    }
    return std::nullopt;
}

}  // namespace

// Gives form 0 for 1 and form 1 for the rest, which fits the default of two forms in forms_.
PluralRule::PluralRule() : expression_(Parser("n != 1").Expression()) {}
PluralRule::PluralRule(int forms, std::unique_ptr<Node> expression)
    : forms_(forms), expression_(std::move(expression)) {}
// Defined here, as are the moves, because unique_ptr needs the complete Node to delete it and the
// header only declares it.
PluralRule::~PluralRule() = default;
PluralRule::PluralRule(PluralRule&&) noexcept = default;
PluralRule& PluralRule::operator=(PluralRule&&) noexcept = default;

std::optional<PluralRule> PluralRule::Parse(std::string_view header, std::string* error) {
    const std::optional<std::string_view> count = Field(header, "nplurals");
    const std::optional<std::string_view> plural = Field(header, "plural");
    try {
        if (!count || !plural) {
            throw std::invalid_argument("nplurals= and plural= are both needed");
        }
        // stoi skips leading blanks and throws when there is no number or it is too large; the
        // catch below handles that like a syntax error.
        const int forms = std::stoi(std::string(*count));
        if (forms < 1 || forms > 6) {
            throw std::invalid_argument("nplurals must lie between 1 and 6");
        }
        Parser parser(*plural);
        NodePtr expression = parser.Expression();
        parser.ExpectEnd();
        return PluralRule(forms, std::move(expression));
    } catch (const std::exception& e) {
        if (error != nullptr) {
            *error = e.what();
        }
        return std::nullopt;
    }
}

// A rule that was moved from has no expression and gives form 0. So does a result outside the
// forms, such as 2 with two forms; the comparison is done unsigned, before the cast, so a wrapped
// huge value cannot turn into a negative index.
int PluralRule::FormFor(unsigned long n) const {
    const unsigned long form = expression_ ? expression_->Eval(n) : 0;
    return form < static_cast<unsigned long>(forms_) ? static_cast<int>(form) : 0;
}

}  // namespace pz
