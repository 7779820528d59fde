#pragma once

#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "utils/parse_xml.h"
#include "utils/str_params.h"

namespace tarv {

// The parameters that algorithm modules may ask for. The main XML declares them, at first use; the host changes their
// values. Any thread.
class AlgoParameters {
public:
    static AlgoParameters* Instance();

    AlgoParameters();

    // Keys that are not declared are ignored.
    void SetParameters(const StrParams& params);

    // -1 for a key that is not declared, and for an empty value.
    int GetParameters(std::string_view key, std::string& value) const;

    // The same for a module, which may ask in every period: it allocates nothing. Also -1 when the value does not fit
    // with its terminator.
    int CopyValue(std::string_view key, std::span<char> buffer) const;

private:
    void ParseItems(const ParseXml& node);

    mutable std::mutex lock;  // guards the values; the innermost lock
    std::map<std::string, std::string, std::less<>> parameters;
};

// The callback through which a module reaches CopyValue.
int AlgoGetParameters(const char* key, char* value, int size);

}  // namespace tarv
