// PipeWireStreamDriver: a PipeWireStream without a PipeWire connection,
// whose buffer callbacks the owner calls in PipeWire's place, one at a time
// as PipeWire's loop thread would: tests use it to add, fill, take back and
// reuse the stream's buffers exactly as they need, which no real producer
// can be made to do on demand. Buffers the stream gives back to the
// producer are recorded instead.
//
// Threads: the callbacks from one thread at a time; the stream as usual.
#pragma once

#include "platform/screen_format.h"

#include <memory>
#include <mutex>
#include <vector>

struct pw_buffer;

namespace kv {

class PipeWireStream;

class PipeWireStreamDriver {
public:
    // A stream whose pictures have that format.
    explicit PipeWireStreamDriver(const ScreenFormat& format);
    ~PipeWireStreamDriver();
    PipeWireStreamDriver(const PipeWireStreamDriver&) = delete;
    PipeWireStreamDriver& operator=(const PipeWireStreamDriver&) = delete;

    PipeWireStream& stream() { return *m_stream; }

    void addBuffer(pw_buffer* buffer);
    void removeBuffer(pw_buffer* buffer);
    // The producer filled buffer and the stream takes it.
    void process(pw_buffer* buffer);
    // The buffers given back to the producer so far, in order.
    std::vector<pw_buffer*> queued() const;

private:
    std::unique_ptr<PipeWireStream> m_stream;
    struct Queued {
        mutable std::mutex lock;
        std::vector<pw_buffer*> buffers;
    };
    std::shared_ptr<Queued> m_queued;
};

} // namespace kv
