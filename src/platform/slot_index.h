#pragma once

#include <atomic>
#include <cstddef>

namespace tarv {

// Which records to read for a stream that is not in the slot where it was last found.
enum class SlotSearch {
    ALL_RECORDS,  // for an open or an update: a new record may have the address of an old one
    NEW_RECORDS,  // for a period: only those that were never found to be another stream's
};

// Finds a stream's record in the HAL's slots without reading those of other streams, which the HAL may be about to
// free. Any thread. What it remembers is only a hint, and is checked against the record at every use.
template <typename Record, size_t SLOTS>
class SlotIndex {
public:
    const Record* Find(const std::atomic<Record*> (&slots)[SLOTS], int handle, SlotSearch search) {
        for (size_t slot = 0; slot < SLOTS; ++slot) {
            if (int remembered = lastFound[slot].handle; remembered == handle) {
                if (const Record* record = slots[slot]; record != nullptr && record->io_handle == handle) {
                    return record;
                }
                lastFound[slot].handle.compare_exchange_strong(remembered, NO_HANDLE);
            }
        }
        for (size_t slot = 0; slot < SLOTS; ++slot) {
            const Record* record = slots[slot];
            const bool known = record == lastFound[slot].record && lastFound[slot].handle != NO_HANDLE;
            if (record != nullptr && (!known || search == SlotSearch::ALL_RECORDS) && record->io_handle == handle) {
                lastFound[slot].record = record;
                lastFound[slot].handle = handle;
                return record;
            }
        }
        return nullptr;
    }

private:
    static constexpr int NO_HANDLE = -1;

    struct Found {
        std::atomic<const Record*> record = nullptr;
        std::atomic<int> handle = NO_HANDLE;
    };

    Found lastFound[SLOTS];
};

}  // namespace tarv
