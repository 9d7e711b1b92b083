#pragma once
// How many threads a run uses: what -j asks, or the processors the process
// may run on. Apart from parallel_scan, so that what needs the count alone
// (--apply's parse of EDITS) does not take in the scan's threads.

namespace ccomments {

// The processors this process may run on (its affinity mask), at least 1.
unsigned available_processors();

// The threads -j asks for, `chosen` (0, the default, for one per available
// processor), at most `cap`.
unsigned jobs_chosen(unsigned chosen, unsigned cap);

}  // namespace ccomments
