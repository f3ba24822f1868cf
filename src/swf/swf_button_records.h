// Button records: each places one defined character in one or more of a
// button's states (up, over, down, hit test). FButtonRecord2 is the record of
// DefineButton2 (with a colour transform), FButtonRecord1 that of the older
// DefineButton (without one).
//
// A record must name at least one state: a record whose four state flags are
// clear would be read as the end of the record list, so the constructors
// refuse it (SWFError).
#pragma once

#include "swf/swf_color_transform.h"
#include "swf/swf_matrix.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class SWFStream;

// The four state flags of a record.
struct ButtonStates {
    bool hitTest = false;
    bool down = false;
    bool over = false;
    bool up = false;
};

class FAButtonRecord {
public:
    FAButtonRecord(const FAButtonRecord&) = delete;
    FAButtonRecord& operator=(const FAButtonRecord&) = delete;
    virtual ~FAButtonRecord();

    // Writes the record, starting and ending byte aligned.
    virtual void Write(SWFStream& stream) const = 0;

protected:
    // Throws SWFError when no state is set or an id or depth does not fit
    // 16 bits.
    FAButtonRecord(ButtonStates states, int64_t characterId, int64_t depth, const SWFMatrix& matrix);
    // The flag byte, character id, depth and matrix shared by both records.
    void WriteCommon(SWFStream& stream) const;

private:
    ButtonStates m_states;
    uint16_t m_characterId;
    uint16_t m_depth;
    SWFMatrix m_matrix;
};

// DefineButton2's record. A null colour transform writes a CXFORMWITHALPHA
// without terms (one byte).
class FButtonRecord2 : public FAButtonRecord {
public:
    FButtonRecord2(ButtonStates states, int64_t characterId, int64_t depth, const SWFMatrix& matrix,
        std::unique_ptr<FACXForm> colourTransform = nullptr);
    ~FButtonRecord2() override;
    void Write(SWFStream& stream) const override;

private:
    std::unique_ptr<FACXForm> m_colourTransform;
};

// DefineButton's record.
class FButtonRecord1 : public FAButtonRecord {
public:
    FButtonRecord1(ButtonStates states, int64_t characterId, int64_t depth, const SWFMatrix& matrix);
    void Write(SWFStream& stream) const override;
};

// Records in the order they are added; writing writes each in turn (the end
// marker is the tag's).
class FButtonRecordList {
public:
    void Add(std::unique_ptr<FAButtonRecord> record);
    void Write(SWFStream& stream) const;
    size_t Count() const { return m_records.size(); }

private:
    std::vector<std::unique_ptr<FAButtonRecord>> m_records;
};

} // namespace kv
