/*
 * Compiles a filter text into an SQL condition plus an ordered list of bound values, checking
 * every field name and literal against the table's schema. compileFilter checks length and zero
 * bytes, then hands the text to a recursive-descent Parser that keeps one token of lookahead.
 * advance reads the next token into token_ and tokenText_, and expression, term and factor consume
 * tokens by precedence: OR lowest, then AND, then NOT and parentheses. Each comparison emits
 * "(column op ?)" and appends its literal to params_, so placeholders and values stay in the same
 * order. Any error throws errInvalidFilter at once, and nothing partial is returned.
 */
#include "platform/dbengine/FilterExpression.h"

#include "platform/dbengine/Failure.h"

#include <cerrno>
#include <cstdlib>

namespace dbengine {

namespace {

// Limits on the input: bytes of filter text, and levels of NOT or parentheses, which bounds the
// recursion depth.
constexpr std::size_t kMaxLength = 4000;
constexpr int kMaxDepth = 50;

// Word covers bare names and the keywords AND, OR and NOT; QuotedName is a double-quoted field
// name and Text a single-quoted literal.
enum class Token { End, LeftParen, RightParen, Operator, Word, QuotedName, FieldNumber, Text, Number };

class Parser {
public:
    // The constructor reads the first token, so token_ is valid before any parse method runs.
    Parser(const Schema& schema, std::string_view text) : schema_(schema), text_(text) { advance(); }

    // After the whole expression the next token must be End; for "A = 1 B" parsing stops at B and
    // fails there.
    CompiledFilter run()
    {
        std::string condition = expression(0);
        if (token_ != Token::End) error("AND, OR or the end expected");
        return {std::move(condition), std::move(params_)};
    }

private:
    [[noreturn]] void error(const std::string& what) const
    {
        // Positions are reported 1-based from where the current token starts, after any skipped
        // blanks.
        fail(dbi::errInvalidFilter, "at character " + std::to_string(tokenStart_ + 1), what);
    }

    // Keywords match regardless of ASCII case, so and, And and AND all work.
    bool isKeyword(const char* word) const { return token_ == Token::Word && sameName(tokenText_, word); }

    void advance()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
            ++pos_;
        tokenStart_ = pos_;
        tokenText_.clear();
        if (pos_ >= text_.size()) {
            token_ = Token::End;
            return;
        }
        char c = text_[pos_];
        auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
        auto isWordChar = [&](char ch) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || isDigit(ch) || ch == '_';
        };
        if (c == '(' || c == ')') {
            token_ = c == '(' ? Token::LeftParen : Token::RightParen;
            ++pos_;
        } else if (c == '=' || c == '<' || c == '>' || c == '!') {
            // The two-character operators are <=, <>, >= and !=; any other symbol stands alone,
            // and a lone ! is an error.
            std::size_t length = 1;
            if (pos_ + 1 < text_.size()) {
                char d = text_[pos_ + 1];
                if ((c == '<' && (d == '=' || d == '>')) || (c == '>' && d == '=') || (c == '!' && d == '=')) length = 2;
            }
            tokenText_ = std::string(text_.substr(pos_, length));
            if (tokenText_ == "!") error("!= expected");
            token_ = Token::Operator;
            pos_ += length;
        } else if (c == '"' || c == '\'') {
            token_ = c == '"' ? Token::QuotedName : Token::Text;
            ++pos_;
            for (;;) {
                if (pos_ >= text_.size()) error(c == '"' ? "closing \" expected" : "closing ' expected");
                if (text_[pos_] == c) {
                    // Inside quotes a doubled quote character stands for one, so 'it''s' yields
                    // it's; the closing quote is consumed and not kept.
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == c) {
                        tokenText_ += c;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                tokenText_ += text_[pos_++];
            }
        } else if (c == '#') {
            // A field number is # followed by 1 to 5 digits, such as #3; fieldOfToken checks it
            // against the schema later.
            ++pos_;
            while (pos_ < text_.size() && isDigit(text_[pos_])) tokenText_ += text_[pos_++];
            if (tokenText_.empty() || tokenText_.size() > 5) error("a field number after # expected");
            token_ = Token::FieldNumber;
        } else if (isDigit(c) || c == '-' || c == '+' || c == '.') {
            // A number token is taken loosely: an optional sign, digits and dots in any mix, then
            // an optional exponent. number() later rejects forms such as 1.2.3 or a bare sign.
            std::size_t start = pos_;
            if (c == '-' || c == '+') ++pos_;
            while (pos_ < text_.size() && (isDigit(text_[pos_]) || text_[pos_] == '.')) ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
                ++pos_;
                if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
                while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
            }
            tokenText_ = std::string(text_.substr(start, pos_ - start));
            token_ = Token::Number;
        } else if (isWordChar(c)) {
            while (pos_ < text_.size() && isWordChar(text_[pos_])) tokenText_ += text_[pos_++];
            token_ = Token::Word;
        } else {
            error(std::string("unexpected character '") + c + "'");
        }
    }

    // ORs of terms. The depth checks here and in factor stop recursion once more than kMaxDepth
    // levels of parentheses or NOT have been entered.
    std::string expression(int depth)
    {
        if (depth > kMaxDepth) error("expression nested too deeply");
        std::string result = term(depth);
        while (isKeyword("OR")) {
            advance();
            result += " OR " + term(depth);
        }
        return result;
    }

    std::string term(int depth)
    {
        std::string result = factor(depth);
        while (isKeyword("AND")) {
            advance();
            result += " AND " + factor(depth);
        }
        return result;
    }

    // NOT and a left parenthesis each raise the depth by one; anything else must be a comparison.
    std::string factor(int depth)
    {
        if (depth > kMaxDepth) error("expression nested too deeply");
        if (isKeyword("NOT")) {
            advance();
            return "NOT " + factor(depth + 1);
        }
        if (token_ == Token::LeftParen) {
            advance();
            std::string inner = expression(depth + 1);
            if (token_ != Token::RightParen) error(") expected");
            advance();
            // The parentheses are kept in the output so the SQL groups the same way as the text.
            return "(" + inner + ")";
        }
        return comparison();
    }

    const FieldInfo& fieldOfToken()
    {
        if (token_ == Token::FieldNumber) {
            unsigned long number = std::strtoul(tokenText_.c_str(), nullptr, 10);
            if (number < 1 || number > schema_.fields.size()) error("field " + tokenText_ + " does not exist");
            return schema_.fields[number - 1];
        }
        // A bare AND, OR or NOT is never taken as a field name; a bare or quoted name resolves to
        // the first field whose name matches case-insensitively.
        if ((token_ == Token::Word && !isKeyword("AND") && !isKeyword("OR") && !isKeyword("NOT")) ||
            token_ == Token::QuotedName) {
            for (const FieldInfo& field : schema_.fields)
                if (sameName(field.name, tokenText_)) return field;
            error("no field \"" + tokenText_ + "\"");
        }
        error("a field name expected");
    }

    // Parses field, operator and literal in that order; != is written as <> in the SQL, and the
    // other operators pass through unchanged.
    std::string comparison()
    {
        const FieldInfo& field = fieldOfToken();
        advance();
        if (token_ != Token::Operator) error("a comparison operator expected");
        std::string op = tokenText_ == "!=" ? "<>" : tokenText_;
        advance();
        // Memo and byte fields are refused only after the operator has been read, so the reported
        // position is that of the literal.
        if (field.type == dbi::fldBlob || field.type == dbi::fldBytes)
            error("field \"" + field.name + "\" cannot be filtered");
        // String fields need a quoted text; every other type, including dates, times and logicals,
        // needs a number.
        if (field.isString()) {
            if (token_ != Token::Text) error("a text in quotes expected for field \"" + field.name + "\"");
            params_.push_back(tokenText_);
        } else {
            if (token_ != Token::Number) error("a number expected for field \"" + field.name + "\"");
            params_.push_back(number());
        }
        advance();
        // Only the generated column name and the operator reach the SQL; the literal is bound
        // through params_. For example, quantity >= 5 on field 3 gives "(f3 >= ?)" with 5
        // appended.
        return "(" + field.column + " " + op + " ?)";
    }

    // A token without ., e or E is parsed as a 64-bit integer, and otherwise as a double. errno,
    // the end pointer and the empty-read test reject overflow, trailing characters and bare signs,
    // so "-", "1e" and "1.2.3" all fail here.
    Value number()
    {
        const char* begin = tokenText_.c_str();
        char* end = nullptr;
        errno = 0;
        bool integral = tokenText_.find_first_of(".eE") == std::string::npos;
        if (integral) {
            long long value = std::strtoll(begin, &end, 10);
            if (errno == 0 && end && *end == '\0' && end != begin) return std::int64_t{value};
        } else {
            double value = std::strtod(begin, &end);
            if (errno == 0 && end && *end == '\0' && end != begin) return value;
        }
        error("invalid number \"" + tokenText_ + "\"");
    }

    const Schema& schema_;
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t tokenStart_ = 0;
    Token token_ = Token::End;
    std::string tokenText_;
    std::vector<Value> params_;
};

} // namespace

// Both checks run before tokenizing, so an over-long text fails with the item "length" rather than
// a position; the limit counts bytes.
CompiledFilter compileFilter(const Schema& schema, std::string_view text)
{
    if (text.size() > kMaxLength) fail(dbi::errInvalidFilter, "length", "at most 4000 characters expected");
    if (text.find('\0') != std::string_view::npos) fail(dbi::errInvalidFilter, "text", "a zero byte inside");
    return Parser(schema, text).run();
}

} // namespace dbengine
