// The texts the tools write, read from where they are written once: a text constant of the
// tools' source, by its name, or a line of a golden file. A test that checks a help, a banner or
// a message never types it again, so that a change of the text is made in one place.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/authorship.h"

namespace texts {

namespace detail {

inline std::string file_bytes(const std::string& path) {
    std::ifstream file{path, std::ios::binary};
    if (!file) throw std::runtime_error("cannot read " + path);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

inline bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':';
}

inline int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of the C string literal whose opening quote is at `at`; `at` ends past the closing
// quote.
inline std::string literal(const std::string& source, std::size_t& at) {
    std::string bytes;
    for (++at; source.at(at) != '"'; ++at) {
        if (source[at] != '\\') {
            bytes += source[at];
            continue;
        }
        const char escape = source.at(++at);
        switch (escape) {
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 't':
            bytes += '\t';
            break;
        case '0':
            bytes += '\0';
            break;
        case 'x': {
            int value = 0;
            while (hex_digit(source.at(at + 1)) >= 0)
                value = value * 16 + hex_digit(source[++at]);
            bytes += char(value);
            break;
        }
        default:
            bytes += escape; // \\, \", \'
        }
    }
    ++at;
    return bytes;
}

} // namespace detail

// The text of the constant `name` in the source file `file` (from the checkout's top folder), as
// the compiler joins it: its string literals, BATTOOLS_VERSION and platform::kAuthorshipNotice,
// up to the semicolon that ends it. Any other name in it is the test's error.
inline std::string source_text(const std::string& file, const std::string& name) {
    const std::string source = detail::file_bytes(std::string(SOURCE_DIR) + "/" + file);
    std::size_t at = std::string::npos;
    for (std::size_t found = source.find(name); found != std::string::npos;
         found = source.find(name, found + 1)) {
        const std::size_t end = found + name.size();
        if (found > 0 && detail::is_name_char(source[found - 1])) continue;
        const std::size_t equals = source.find_first_not_of(" []", end);
        if (equals != std::string::npos && source[equals] == '=' && source[equals + 1] != '=') {
            at = equals + 1;
            break;
        }
    }
    if (at == std::string::npos) throw std::runtime_error("no constant " + name + " in " + file);
    std::string text;
    while (source.at(at) != ';') {
        const char c = source[at];
        if (c == '"') {
            text += detail::literal(source, at);
        } else if (c == '/' && source.at(at + 1) == '/') {
            at = source.find('\n', at);
        } else if (detail::is_name_char(c)) {
            std::size_t end = at;
            while (detail::is_name_char(source.at(end)))
                ++end;
            const std::string word = source.substr(at, end - at);
            if (word == "BATTOOLS_VERSION")
                text += BATTOOLS_VERSION;
            else if (word == "platform::kAuthorshipNotice")
                text += platform::kAuthorshipNotice;
            else
                throw std::runtime_error(name + " in " + file + " holds " + word);
            at = end;
        } else {
            ++at; // blanks, braces and commas
        }
    }
    return text;
}

// The text after "`key` " on its line of the golden file `file`.
inline std::string golden_text(const std::string& file, const std::string& key) {
    std::istringstream lines{detail::file_bytes(std::string(GOLDEN_DIR) + "/" + file)};
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, key.size() + 1, key + " ") == 0) return line.substr(key.size() + 1);
    throw std::runtime_error("no " + key + " in " + file);
}

// `text` with each line feed after a carriage return, as a tool that writes "\n" through
// write_text shows it.
inline std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// `text` without the "$" that ends it for DOS function 09h.
inline std::string without_dollar(std::string text) {
    if (!text.empty() && text.back() == '$') text.pop_back();
    return text;
}

} // namespace texts
