// put_variable against a plain reference written from the store's steps, on random blocks.
//
// DIRMARK_DIFFERENTIAL_CASES sets the number of cases (tools/fuzz runs many more).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "dirmark/store.h"
#include "dirmark_machine.h"

// At -O3, g++ 12 warns that a copy inside std::string's operator+ (char_traits.h) may overlap
// itself, which it cannot: a known false alarm of that compiler.
#pragma GCC diagnostic ignored "-Wrestrict"

namespace {

// The store's steps over a byte string as long as the capacity, with the mends: a list ends
// within the capacity or the block is full, a first NUL byte is an empty list, and a
// replacement without room that would store the value already there succeeds untouched.
class Reference {
public:
    explicit Reference(std::string block) : b_(std::move(block)) {}

    const std::string& block() const { return b_; }

    int put(std::string& text) {
        const size_t equals = text.find('=');
        if (equals != std::string::npos) {
            for (size_t i = 0; i < equals; ++i)
                if (text[i] >= 'a' && text[i] <= 'z') text[i] = char(text[i] - 0x20);
            const std::string name = text.substr(0, equals);
            const std::string value = text.substr(equals + 1);
            const long old = find(name);
            if (old >= 0) {
                if (length(size_t(old)) + free() < value.size() + 1)
                    return b_.compare(size_t(old), length(size_t(old)), value) == 0 ? 0 : -1;
                remove(size_t(old) - name.size() - 1);
                if (value.empty()) return 0;
            }
        }
        if (text.size() + 1 > free()) return -1;
        const size_t at = used() - 1;
        b_.replace(at, text.size() + 2, text + std::string(2, '\0'));
        return 0;
    }

private:
    // The first i with two NULs at i and i + 1, plus 2; 1 for an empty list; 0 for no end.
    size_t used() const {
        if (!b_.empty() && b_[0] == '\0') return 1;
        for (size_t i = 0; i + 1 < b_.size(); ++i)
            if (b_[i] == '\0' && b_[i + 1] == '\0') return i + 2;
        return 0;
    }
    size_t free() const { return used() == 0 ? 0 : b_.size() - used(); }
    size_t length(size_t at) const { return b_.find('\0', at) - at; }

    long find(const std::string& name) const {
        if (used() <= 1) return -1;
        for (size_t p = 0;;) {
            if (b_[p] == '\0' && b_[p + 1] == '\0') return -1;
            if (b_[p] == '\0') ++p;
            if (b_.compare(p, name.size(), name) == 0 && b_[p + name.size()] == '=')
                return long(p + name.size() + 1);
            p = b_.find('\0', p);
        }
    }

    void remove(size_t start) {
        size_t source = start + length(start);
        size_t destination = start;
        while (b_[source] != '\0' || b_[source + 1] != '\0')
            b_[destination++] = b_[++source];
        b_[destination] = '\0';
    }

    std::string b_;
};

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    unsigned below(unsigned n) {
        return std::uniform_int_distribution<unsigned>(0, n - 1)(random_);
    }

    std::string name() {
        static const char* const kNames[] = {"A",    "B",    "CWD",   "CW",    "DRV", "PATH",
                                             "path", "Path", "\xe4x", "\xc4X", "",    "Z9"};
        return kNames[below(std::size(kNames))];
    }
    std::string value() {
        static const char kBytes[] = "x=\\:/ 09\xe4\xff=";
        std::string value;
        for (unsigned n = below(12); n > 0; --n)
            value += kBytes[below(sizeof kBytes - 1)];
        return value;
    }
    // A variable, or now and then a text without '='.
    std::string text() { return below(8) == 0 ? name() + value() : name() + "=" + value(); }

    // A block of paragraphs, and its bytes: strings, the closing NUL and leftovers, or (rarely)
    // an empty list or no list end at all.
    std::pair<uint16_t, std::string> block() {
        std::string list;
        for (unsigned n = below(6); n > 0; --n) {
            std::string text = this->text();
            if (text.empty()) text = "E";
            list += text + '\0';
        }
        list += '\0';
        const unsigned kind = below(20);
        if (kind == 0) list = std::string(1, '\0') + value() + '\0';
        const uint16_t paragraphs = uint16_t((list.size() + 15) / 16 + below(2));
        std::string bytes = list;
        bytes.resize(paragraphs * 16u, '\0');
        for (size_t i = list.size(); i < bytes.size(); ++i)
            bytes[i] = below(3) == 0 ? '\0' : char('a' + below(26));
        if (kind == 1) bytes.assign(paragraphs * 16u, 'N');
        return {paragraphs, bytes};
    }

private:
    std::mt19937 random_;
};

unsigned case_count() {
    const char* count = std::getenv("DIRMARK_DIFFERENTIAL_CASES");
    return count != nullptr ? unsigned(std::strtoul(count, nullptr, 10)) : 3000;
}

TEST(DirmarkStoreDifferential, PutVariable_MatchesTheReference) {
    Generator generate(20261222);
    const unsigned cases = case_count();
    unsigned stored = 0, refused = 0, failures = 0;
    for (unsigned i = 0; i < cases && failures < 10; ++i) {
        const auto [paragraphs, bytes] = generate.block();
        std::string text = generate.text();
        const std::string what = "case " + std::to_string(i) + ", text '" + text + "'";
        SCOPED_TRACE(what);
        model::MachineConfig config;
        config.environment = {};
        DirmarkMachine host(dirmark_test::plain_layout(paragraphs), config);
        host.set_block(bytes);
        Reference reference(bytes);
        std::string expected_text = text;
        const int expected = reference.put(expected_text);

        const int16_t result = dirmark::put_variable(text.data());

        const bool same = result == expected && text == expected_text &&
                          host.block(uint32_t(bytes.size())) == reference.block() &&
                          host.machine.records().stray_writes.empty();
        EXPECT_TRUE(same) << "result " << result << " for " << expected
                          << (host.machine.records().stray_writes.empty() ? "" : ", stray writes");
        failures += same ? 0 : 1;
        (result == 0 ? stored : refused) += 1;
    }
    std::cout << cases << " cases: " << stored << " stored, " << refused << " refused, " << failures
              << " differing\n";
}

} // namespace
