#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace demarre {

// Remembers the results of a pure function of one double for recently seen
// arguments. Batch tables repeat their calibres, plates and angles row after
// row while the transcendental functions are most of a solve's cost; since
// the function is pure, a remembered result is exactly the value a fresh call
// gives. Direct-mapped: a new argument simply replaces the one in its slot.
//
// The slots come from calloc on the first call: fresh zero pages, touched
// only where a result lands. Held in place (as thread-local tables are), they
// would be cleared at every thread's start, a hundred page faults that were
// most of the cost of a program that solves once. Zero is an unused slot.
template <class Result, int kSlotBits = 12>
class RecentResults {
public:
    template <class Compute>
    Result Get(double argument, Compute compute) {
        if (!slots_) {
            slots_.reset(static_cast<Slot*>(std::calloc(kSlots, sizeof(Slot))));
            if (!slots_) return compute(argument);
        }
        std::uint64_t key;
        std::memcpy(&key, &argument, sizeof key);
        Slot& slot = slots_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
        if (!slot.used || slot.key != key) slot = {key, true, compute(argument)};
        return slot.value;
    }

private:
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    struct Slot {
        std::uint64_t key;
        bool used;
        Result value;
    };
    struct Free {
        void operator()(Slot* slots) const { std::free(slots); }
    };
    std::unique_ptr<Slot[], Free> slots_;
};

}  // namespace demarre
