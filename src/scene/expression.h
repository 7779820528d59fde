#pragma once

#include <string>
#include <vector>

#include "scene/factor.h"
#include "tarv/tarv_audio.h"

namespace tarv {

// The devices and the custom key that a stream gets while all the factors hold. Built at initialisation, then only
// read.
class Expression {
public:
    explicit Expression(std::string name) : name(std::move(name)) {}

    void Assign(const Expression& other) { *this = other; }
    void Swap(Expression&& other) { *this = std::move(other); }

    int GetOutDevice() const { return outDevice; }
    int GetInDevice() const { return inDevice; }
    const std::string& GetCustomKey() const { return customKey; }
    const std::vector<Factor>& GetFactors() const { return factors; }

    void SetOutDevice(int id) { outDevice = id; }
    void SetInDevice(int id) { inDevice = id; }
    void SetCustomKey(const std::string& key) { customKey = key; }

    // 0 or -1. `word` is the one that `key` names; a factor without it never holds.
    int AddFactor(const std::string& key, const std::string& opr, const std::string& valueText,
                  const Word* word = nullptr);

    // A line of the detail log.
    void Print() const;

private:
    std::string name;
    std::string customKey;
    int outDevice = TARV_NO_DEVICE;
    int inDevice = TARV_NO_DEVICE;
    std::vector<Factor> factors;
};

}  // namespace tarv
