// SoundInfo: the SOUNDINFO record of a StartSound tag (how an event sound is
// started: sync flags, in and out points, loops, one envelope point).
#pragma once

#include <cstdint>
#include <optional>

namespace kv {

class SWFStream;

struct SoundEnvelopePoint {
    uint32_t pos44 = 0; // position in 44 kHz samples
    uint16_t leftLevel = 0;
    uint16_t rightLevel = 0;
};

class SoundInfo {
public:
    // SyncNoMultiple: the only setting the system starts its sounds with.
    static constexpr uint8_t kSyncNoMultiple = 1;
    static constexpr uint8_t kSyncStop = 2;

    // syncBits holds the reserved pair, SyncStop and SyncNoMultiple (4 bits).
    // The envelope is written when one is given.
    SoundInfo(uint8_t syncBits, bool hasLoops, bool hasOutPoint, bool hasInPoint, uint32_t inPoint,
        uint32_t outPoint, uint16_t loopCount, std::optional<SoundEnvelopePoint> envelope = std::nullopt);

    // UB[4] sync bits, the four flags, then the fields the flags announce.
    void Write(SWFStream& stream) const;

private:
    uint8_t m_syncBits;
    bool m_hasLoops;
    bool m_hasOutPoint;
    bool m_hasInPoint;
    uint32_t m_inPoint;
    uint32_t m_outPoint;
    uint16_t m_loopCount;
    std::optional<SoundEnvelopePoint> m_envelope;
};

} // namespace kv
