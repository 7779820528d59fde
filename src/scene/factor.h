#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "config/value.h"

namespace tarv {

// A named fact about a stream, for expressions to test. It is evaluated on the audio thread.
struct Word {
    std::function<Value(int handle)> func;
    size_t slot = 0;  // where a query keeps its value
};

// One condition of an expression, such as "mode=2|3". Its values are read when they are set, so evaluating it parses
// nothing and writes nothing.
class Factor {
public:
    // How the values are read for a word.
    enum Kind : int32_t { INVALID = 0, HEX_INTEGER = 1, DEC_INTEGER = 2, BOOLEAN = 3, TEXT = 4 };

    Factor() : Factor("", "") {}
    Factor(std::string key, std::string opr, const Word* word = nullptr);

    void Assign(const Factor& other) { *this = other; }
    void Swap(Factor&& other) { *this = std::move(other); }

    // The operators, the longest first.
    static std::vector<std::string> Oprs();

    const std::string& Key() const { return key; }
    const Word* GetWord() const { return word; }

    // Replaces the values with those of "a|b|c". -1 for an unknown operator, for "!=" with several values, and for a
    // number out of range.
    int PushValue(const std::string& text);

    // Whether any value compares true. Never, when the values cannot be read as the word's kind.
    bool Compare(const Value& value) const {
        if (!readsAsNumbers[value.ValueType()]) {
            return value.ValueType() == Value::TEXT && CompareText(value.String());
        }
        if (comparison == Comparison::SHARES_A_BIT) {
            return (value.Long() & bits) != 0;
        }
        for (const long number : numbers) {
            if (number == value.Long()) {
                return comparison == Comparison::EQUAL;
            }
        }
        return comparison == Comparison::NOT_EQUAL;
    }

    Kind CheckValues(const Value& value) const;
    Kind CheckIntValues() const;
    Kind CheckBoolValues() const;

    // None for a number out of range.
    static Value String2Value(const std::string& text, Kind kind);

    // The factor's text, as in the configuration.
    std::string Format() const;

private:
    enum class Comparison { UNKNOWN, NOT_EQUAL, SHARES_A_BIT, EQUAL };

    static constexpr std::pair<std::string_view, Comparison> oprs[] = {
        {"!=", Comparison::NOT_EQUAL},
        {"&=", Comparison::SHARES_A_BIT},
        {"=", Comparison::EQUAL},
    };

    bool CompareText(const std::string& text) const;

    std::string key;
    std::string opr;
    const Word* word;
    Comparison comparison;
    std::vector<std::string> values;
    std::vector<long> numbers;                              // the values, where they are numbers
    long bits = 0;                                          // all the numbers, ORed together
    std::array<bool, Value::TEXT + 1> readsAsNumbers = {};  // by the kind of the word
};

}  // namespace tarv
