// The frames a recording holds so far, packed or waiting to be, read
// consistently while the packer runs.
#pragma once

#include "core/document/glimpser.h"

namespace kvtest {

// The packer moves a frame from the queue to the list between the two counts'
// reads, which would count it once too few: the counts are read again until
// the list stayed the same across them (it only grows while recording).
inline int framesSoFar(const kv::glimpser& document)
{
    for (;;) {
        const int listed = document.frame_count();
        const int pending = document.queue_pending();
        if (document.frame_count() == listed)
            return listed + pending;
    }
}

} // namespace kvtest
