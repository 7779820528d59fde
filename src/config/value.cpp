/*
 * Turns a Value into text, using one shared empty string when it holds none.
 */
#include "config/value.h"

namespace tarv {
namespace {

const std::string NO_TEXT;

}  // namespace

// Being constant-initialised, it can be used even while other static objects are constructed.
constinit const Value Value::nullValue;

const std::string& Value::String() const {
    return text != nullptr ? *text : NO_TEXT;
}

std::string Value::Format() const {
    if (kind == NONE) {
        return "v_null";
    }
    return kind == TEXT ? String() : std::to_string(payload);
}

}  // namespace tarv
