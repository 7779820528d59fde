#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "utils/parse_xml.h"

namespace tarv {

// The format of a stream, a chain or one of an algorithm's channels.
class AlgoFormat {
public:
    void Assign(const AlgoFormat& other) { *this = other; }
    void Swap(AlgoFormat&& other) { *this = std::move(other); }

    // From a format element; 0 or -1.
    int Init(const ParseXml& node);

    uint32_t BitWidth() const { return bitWidth; }
    uint32_t FrameTms() const { return frameTms; }
    int Rate() const { return rates.empty() ? 0 : rates.front(); }
    const std::vector<int>& SupportRates() const { return rates; }

    void SetBitWidth(uint32_t bits) { bitWidth = bits; }
    void SetFrameTms(uint32_t ms) { frameTms = ms; }

    // Adds to the rates.
    void SetRate(uint32_t rate) { rates.push_back(static_cast<int>(rate)); }

    // A single rate matches any list that holds it. Longer lists must hold the same rates, in any order.
    bool IsMatchRate(const AlgoFormat& other) const;
    static bool IsVectorMatch(std::span<const int> a, std::span<const int> b);

    // Not transitive, because of the rule for a single rate.
    bool operator==(const AlgoFormat& other) const {
        return bitWidth == other.bitWidth && frameTms == other.frameTms && IsMatchRate(other);
    }

    std::string ToString() const;

private:
    int InitRate(const ParseXml& node);

    uint32_t bitWidth = 0;
    uint32_t frameTms = 0;  // the length of a period in milliseconds
    std::vector<int> rates;
};

}  // namespace tarv
