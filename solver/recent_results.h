#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace demarre {

// Remembers the results of a pure function of one double for recently seen
// arguments. Batch tables repeat their calibres, plates and angles row after
// row while the transcendental functions are most of a solve's cost; since
// the function is pure, a remembered result is exactly the value a fresh call
// gives. Direct-mapped: a new argument simply replaces the one in its slot.
template <class Result, int kSlotBits = 12>
class RecentResults {
public:
    template <class Compute>
    Result Get(double argument, Compute compute) {
        std::uint64_t key;
        std::memcpy(&key, &argument, sizeof key);
        Slot& slot = slots_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
        if (!slot.used || slot.key != key) slot = {key, true, compute(argument)};
        return slot.value;
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        bool used = false;
        Result value{};
    };
    std::array<Slot, std::size_t{1} << kSlotBits> slots_{};
};

}  // namespace demarre
