#pragma once

// Memory freed after reading megabytes (here and on a worker thread) handed back to the system,
// where the allocator keeps it otherwise.
namespace FreeMemory {

void giveBack();

} // namespace FreeMemory
