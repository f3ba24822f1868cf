// Fresh memory costs a page fault for each page on its first touch; on a
// virtual machine a fault can take longer than packing the page's worth of
// pixels. prefaultPages asks the system for the whole pages of a range at
// once, which costs a fraction of faulting them one by one.
#pragma once

#include <cstddef>

namespace kv {

// Makes the whole pages inside [data, data + size) present and writable
// without changing a byte of them. False when the system cannot (an older
// kernel): the pages then come one fault at a time as before.
bool prefaultPages(void* data, size_t size);

} // namespace kv
