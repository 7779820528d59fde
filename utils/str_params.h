#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tarv/audio_types.h"

namespace tarv {

// An immutable set of parameters, from a text such as "a=1;b". A bare key has an empty value, nothing is trimmed, and
// of two equal keys the later counts.
class StrParams {
public:
    explicit StrParams(std::string_view kv = {});

    bool Has(std::string_view key) const { return Find(key).has_value(); }
    std::optional<std::string> Find(std::string_view key) const;

    // The value's length, or -1 with `value` left alone when the key is absent. Only "true" is true.
    int Get(std::string_view key, std::string& value) const;
    int Get(std::string_view key, bool& value) const;

    const std::string& ToStr() const { return text; }
    StrParms* GetCptr() const { return text.c_str(); }

    // A line of the detail log.
    void Print(const char* tag) const;

private:
    std::string text;
    std::map<std::string, std::string, std::less<>> values;
};

// Asks the participants in order until one has an answer. An empty text is no answer.
template <typename Participants, typename Ask>
std::string FirstAnswer(const Participants& participants, Ask ask) {
    for (const auto& participant : participants) {
        if (std::string answer = ask(participant); !answer.empty()) {
            return answer;
        }
    }
    return {};
}

}  // namespace tarv
