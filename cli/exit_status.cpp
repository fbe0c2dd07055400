#include "cli/exit_status.h"

#include "engine/core/sweep.h"

namespace demarre::cli {

int ExitStatus(const engine::SweepFault& fault) {
    switch (fault.kind) {
        case engine::SweepFault::Kind::usage:
        case engine::SweepFault::Kind::size:
            return kExitUsage;
        case engine::SweepFault::Kind::value:
            return kExitFailed;
        case engine::SweepFault::Kind::unknown:
            return kExitGate;
    }
    return kExitUsage;
}

}  // namespace demarre::cli
