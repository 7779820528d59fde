#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace tarv {

// A fact that is an integer, a boolean, a text or absent. Copies share a text, so none of them allocates.
class Value {
public:
    enum Kind : int32_t { NONE = 0, INTEGER = 1, BOOLEAN = 2, TEXT = 3 };

    // What a failed look-up refers to.
    static const Value nullValue;

    Value() = default;
    explicit Value(long number) : kind(INTEGER), payload(number) {}
    explicit Value(bool flag) : kind(BOOLEAN), payload(flag ? 1 : 0) {}
    explicit Value(const std::string& text) : kind(TEXT), text(std::make_shared<const std::string>(text)) {}
    explicit Value(const char*) = delete;  // it would be taken for a boolean

    Value(const Value&) = default;
    Value(Value&&) = default;
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) = default;
    virtual ~Value() = default;

    void Assign(const Value& other) { *this = other; }
    void Swap(Value&& other) { *this = std::move(other); }

    Kind ValueType() const { return kind; }

    // For the kinds NONE and TEXT, the largest long.
    long Long() const { return payload; }

    // False for the kind NONE and for every text, even "true".
    bool Bool() const { return (kind == INTEGER || kind == BOOLEAN) && payload != 0; }

    // Empty for anything but a text.
    const std::string& String() const;

    std::string Format() const;

    bool operator==(const Value& other) const {
        return kind == other.kind && payload == other.payload && (kind != TEXT || String() == other.String());
    }

    // A test, not an assignment: whether two integers share a bit.
    bool operator&=(const Value& other) const {
        return kind == INTEGER && other.kind == INTEGER && (payload & other.payload) != 0;
    }

private:
    Kind kind = NONE;
    long payload = std::numeric_limits<long>::max();
    std::shared_ptr<const std::string> text;
};

}  // namespace tarv
