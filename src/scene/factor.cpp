#include "scene/factor.h"

#include <algorithm>

#include "utils/log.h"
#include "utils/lookup.h"
#include "utils/misc_helps.h"
#include "utils/text.h"

namespace tarv {
namespace {

bool IsOutOfRange(const std::string& text) {
    return (MiscHelps::IsHexNumerString(text) && !ParseHex(text)) ||
           (MiscHelps::IsDecNumerString(text) && !ParseNumber<int32_t>(text));
}

}  // namespace

Factor::Factor(std::string key, std::string opr, const Word* word)
    : key(std::move(key)),
      opr(std::move(opr)),
      word(word),
      comparison(Lookup(oprs, this->opr).value_or(Comparison::UNKNOWN)) {}

std::vector<std::string> Factor::Oprs() {
    std::vector<std::string> texts;
    for (const auto& [text, meaning] : oprs) {
        texts.emplace_back(text);
    }
    return texts;
}

int Factor::PushValue(const std::string& text) {
    values = MiscHelps::SplitString(text, "|");
    numbers.clear();
    bits = 0;
    readsAsNumbers = {};
    if (comparison == Comparison::UNKNOWN || (comparison == Comparison::NOT_EQUAL && values.size() > 1)) {
        return -1;
    }
    if (const auto bad = std::ranges::find_if(values, IsOutOfRange); bad != values.end()) {
        TARV_LOGE("value %{public}s of factor %{public}s is out of range", *bad, key);
        return -1;
    }
    if (const Kind kind = CheckIntValues(); kind != INVALID) {
        for (const std::string& value : values) {
            bits |= numbers.emplace_back(String2Value(value, kind).Long());
        }
        readsAsNumbers[Value::INTEGER] = true;
        readsAsNumbers[Value::BOOLEAN] = CheckBoolValues() == BOOLEAN && comparison != Comparison::SHARES_A_BIT;
    }
    return 0;
}

bool Factor::CompareText(const std::string& text) const {
    const bool found = std::ranges::find(values, text) != values.end();
    return found ? comparison == Comparison::EQUAL : comparison == Comparison::NOT_EQUAL && !values.empty();
}

Factor::Kind Factor::CheckValues(const Value& value) const {
    switch (value.ValueType()) {
        case Value::INTEGER:
            return CheckIntValues();
        case Value::BOOLEAN:
            return CheckBoolValues();
        case Value::TEXT:
            return TEXT;
        default:
            return INVALID;
    }
}

Factor::Kind Factor::CheckIntValues() const {
    if (values.empty()) {
        return INVALID;
    }
    if (std::ranges::all_of(values, MiscHelps::IsHexNumerString)) {
        return HEX_INTEGER;
    }
    return std::ranges::all_of(values, MiscHelps::IsDecNumerString) ? DEC_INTEGER : INVALID;
}

Factor::Kind Factor::CheckBoolValues() const {
    const auto isBit = [](const std::string& text) { return text == "0" || text == "1"; };
    return std::ranges::all_of(values, isBit) ? BOOLEAN : INVALID;
}

Value Factor::String2Value(const std::string& text, Kind kind) {
    if (kind == HEX_INTEGER || kind == DEC_INTEGER) {
        const std::optional<long> number =
            kind == HEX_INTEGER ? ParseHex(text) : std::optional<long>(ParseNumber<int32_t>(text));
        return number ? Value(*number) : Value();
    }
    return kind == BOOLEAN ? Value(text == "1") : Value(text);
}

std::string Factor::Format() const {
    return key + opr + Join(values, "|");
}

}  // namespace tarv
