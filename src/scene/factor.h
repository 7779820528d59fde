#pragma once

#include <algorithm>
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

// One condition of an expression, such as "mode=2|3". Its values are read when they are set, once for each kind of
// word, so evaluating it parses nothing and writes nothing.
class Factor {
public:
    // How the values are read for a word.
    enum Kind : int32_t { INVALID = 0, HEX_INTEGER = 1, DEC_INTEGER = 2, BOOLEAN = 3, TEXT = 4 };

    Factor() : Factor("", "") {}
    Factor(std::string key, std::string opr, const Word* word = nullptr);

    void Assign(const Factor& other) { *this = other; }
    void Swap(Factor&& other) { *this = std::move(other); }

    // The longest first.
    static std::vector<std::string> Oprs();

    const std::string& Key() const { return key; }
    const Word* GetWord() const { return word; }

    // Replaces the values with those of "a|b|c". -1 for an unknown operator, for "!=" with several values, and for a
    // number out of range.
    int PushValue(const std::string& text);

    // Whether any value compares true. Never, when the values cannot be read as the word's kind.
    bool Compare(const Value& value) const {
        const std::vector<Value>& candidates = operands[value.ValueType()];
        return std::any_of(candidates.begin(), candidates.end(), [&](const Value& operand) {
            return comparison == Comparison::SHARES_A_BIT ? (operand &= value)
                                                          : (operand == value) == (comparison == Comparison::EQUAL);
        });
    }

    Kind CheckValues(const Value& value) const;
    Kind CheckIntValues() const;
    Kind CheckBoolValues() const;

    // None for a number out of range.
    static Value String2Value(const std::string& text, Kind kind);

    // As the configuration has it.
    std::string Format() const;

private:
    enum class Comparison { UNKNOWN, NOT_EQUAL, SHARES_A_BIT, EQUAL };

    static constexpr std::pair<std::string_view, Comparison> oprs[] = {
        {"!=", Comparison::NOT_EQUAL},
        {"&=", Comparison::SHARES_A_BIT},
        {"=", Comparison::EQUAL},
    };

    std::string key;
    std::string opr;
    const Word* word;
    Comparison comparison;
    std::vector<std::string> values;
    std::array<std::vector<Value>, Value::TEXT + 1> operands;  // by the kind of the word
};

}  // namespace tarv
