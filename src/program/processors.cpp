// How many threads a run uses (see processors.hpp).

#include "processors.hpp"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace ccomments {

// Counts the processors the calling thread may run on, at least 1, and uses that count where no
// number of threads was chosen.
unsigned available_processors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    // Also reached when the affinity call fails, as on a machine with more processors than
    // `cpu_set_t` holds; 0 here means unknown.
    const unsigned count = std::thread::hardware_concurrency();
    return count != 0 ? count : 1;
}

unsigned jobs_chosen(unsigned chosen, unsigned cap) {
    // The cap binds either number: 0 chosen on 16 processors with a cap of 8 gives 8.
    return std::min(chosen != 0 ? chosen : available_processors(), cap);
}

}  // namespace ccomments
