/*
 * Gives the device tests the charger node and its two contents, four bytes each with the final
 * NUL.
 */
#pragma once

#include <string>

#include "device/tarv_device.h"
#include "support/overlap.h"
#include "support/phone_test.h"

namespace tarv::test {

constexpr const char* CHARGER_NODE = "/sys/class/qz_power/charger/wireless_charger/cm_ctrl";
inline const std::string CHARGER_LIMITED("1 1\0", 4);
inline const std::string CHARGER_FREE("1 0\0", 4);

}  // namespace tarv::test
