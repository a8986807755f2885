/*
 * Walks a C++ source text once, character by character, and collects its string literals with
 * their line numbers. stringLiterals looks at the next character, hands comments, raw strings,
 * quoted strings and character literals to helpers, and takes anything else singly. The helpers
 * share one Reader, so each must leave it just past what it read for the loop to go on correctly.
 * No preprocessing is done: literals in inactive #if branches are collected too.
 */
#include "SourceLiterals.h"

#include <cctype>

namespace resourcescan {
namespace {

// A cursor over text it does not own, so the source must outlive it. peek gives '\0' beyond the
// end and needs no check, whereas take reads unchecked and may only be called while done() is
// false.
class Reader {
public:
    explicit Reader(std::string_view s) : m_s(s) {}

    bool done() const { return m_pos >= m_s.size(); }
    char peek(size_t ahead = 0) const { return m_pos + ahead < m_s.size() ? m_s[m_pos + ahead] : '\0'; }
    char take() {
        char c = m_s[m_pos++];
        // Lines are counted only here, so every character has to pass through take for the
        // reported lines to stay right.
        if (c == '\n')
            ++m_line;
        return c;
    }
    int line() const { return m_line; }
    size_t pos() const { return m_pos; }
    std::string_view rest() const { return m_s.substr(m_pos); }

private:
    std::string_view m_s;
    size_t m_pos = 0;
    int m_line = 1;
};

void skipLineComment(Reader& r) {
    while (!r.done() && r.peek() != '\n')
        r.take();
}

void skipBlockComment(Reader& r) {
    r.take();
    r.take();
    while (!r.done() && !(r.peek() == '*' && r.peek(1) == '/'))
        r.take();
    if (!r.done()) {
        r.take();
        r.take();
    }
}

// One escape after the backslash; only the ones resource names could hold need decoding exactly.
void readEscape(Reader& r, std::string& out) {
    if (r.done())
        return;
    char c = r.take();
    switch (c) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '0':
            out += '\0';
            break;
        default:
            out += c;
            break;  // \" \\ \' \? and the rest stand for themselves here
    }
}

// With a null out the text is read and dropped, which is how character literals are skipped.
void readQuoted(Reader& r, char quote, std::string* out) {
    r.take();  // opening quote
    while (!r.done()) {
        char c = r.take();
        // A newline ends an unclosed literal, so a stray quote costs at most the rest of its line.
        if (c == quote || c == '\n')
            return;
        // Escapes are consumed here as a unit, so an escaped quote does not reach the closing test
        // above.
        if (c == '\\') {
            std::string decoded;
            readEscape(r, decoded);
            if (out)
                *out += decoded;
            continue;
        }
        if (out)
            *out += c;
    }
}

// R"delim( ... )delim"; the reader stands on the quote after R.
void readRaw(Reader& r, std::string& out) {
    r.take();
    std::string delim;
    while (!r.done() && r.peek() != '(' && r.peek() != '\n')
        delim += r.take();
    if (r.done() || r.peek() != '(')
        return;
    r.take();
    // The delimiter is part of the end mark, so in R"x(a)b)x" the first ')' is content and the
    // text is "a)b". Backslashes are copied as they are.
    const std::string end = ")" + delim + "\"";
    while (!r.done() && r.rest().substr(0, end.size()) != end)
        out += r.take();
    for (size_t i = 0; i < end.size() && !r.done(); ++i)
        r.take();
}

bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The last letter of u8R"(...)", uR, UR, LR.
bool isEncodingPrefix(char c) {
    return c == 'u' || c == 'U' || c == 'L' || c == '8';
}

}  // namespace

std::vector<SourceLiteral> stringLiterals(std::string_view source) {
    std::vector<SourceLiteral> out;
    Reader r(source);
    // Adjacent literals ("UI/" "main_bg.png") are one literal; anything but blanks and comments
    // between them ends it.
    bool joinable = false;
    char previous = '\0';
    while (!r.done()) {
        char c = r.peek();
        if (c == '/' && r.peek(1) == '/') {
            skipLineComment(r);
            continue;
        }
        if (c == '/' && r.peek(1) == '*') {
            skipBlockComment(r);
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            r.take();
            continue;
        }
        // Has to come before the plain quote test: once the R was taken as an ordinary character,
        // the string would be read with escapes.
        if (c == 'R' && r.peek(1) == '"' && (!isIdentifierChar(previous) || isEncodingPrefix(previous))) {
            r.take();
            std::string text;
            // Noted before reading, since a raw string can span lines.
            int line = r.line();
            readRaw(r, text);
            // joinable is set only after a literal was stored, so out.back() exists. The joined
            // literal keeps the line of its first piece.
            if (joinable)
                out.back().text += text;
            else
                out.push_back({text, line});
            joinable = true;
            previous = '"';
            continue;
        }
        if (c == '"') {
            std::string text;
            int line = r.line();
            readQuoted(r, '"', &text);
            if (joinable)
                out.back().text += text;
            else
                out.push_back({text, line});
            joinable = true;
            previous = '"';
            continue;
        }
        if (c == '\'' && !isIdentifierChar(previous)) {
            // A character literal; a quote after a digit or letter is a digit separator (1'000).
            readQuoted(r, '\'', nullptr);
            joinable = false;
            previous = '\'';
            continue;
        }
        previous = r.take();
        // In f("a", "b") the comma clears the flag, so the two strings stay separate.
        joinable = false;
    }
    return out;
}

}  // namespace resourcescan
