// The processors this process may run on: the set it was limited to (taskset,
// a container's cpuset), which can be far fewer than the machine has.
#pragma once

namespace kv {

// At least 1.
unsigned usableCores();

} // namespace kv
