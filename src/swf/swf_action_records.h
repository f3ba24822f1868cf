// The action records that frame scripts, button conditions and the writer's
// own scripts are made of (SWF 3 to 5 actions). Records with a code of 0x80
// and above carry a 16-bit length of the payload that follows it.
//
// A record owns its strings; FActionPush2 owns its values. The list holding a
// record (a DoAction tag or a ButtonCondAction) owns the record.
#pragma once

#include "swf/swf_action_record.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// A record that is its one code byte.
class FActionCodeOnly : public FActionRecord {
public:
    void Write(SWFStream& stream) const override;

protected:
    explicit FActionCodeOnly(uint8_t code)
        : m_code(code)
    {
    }

private:
    uint8_t m_code;
};

class FActionNextFrame : public FActionCodeOnly {
public:
    FActionNextFrame()
        : FActionCodeOnly(0x04)
    {
    }
};

class FActionPlay : public FActionCodeOnly {
public:
    FActionPlay()
        : FActionCodeOnly(0x06)
    {
    }
    int Kind() const override { return kPlay; }
};

class FActionStop : public FActionCodeOnly {
public:
    FActionStop()
        : FActionCodeOnly(0x07)
    {
    }
};

class FActionMultiply : public FActionCodeOnly {
public:
    FActionMultiply()
        : FActionCodeOnly(0x0C)
    {
    }
};

class FActionDivide : public FActionCodeOnly {
public:
    FActionDivide()
        : FActionCodeOnly(0x0D)
    {
    }
};

class FActionLess : public FActionCodeOnly {
public:
    FActionLess()
        : FActionCodeOnly(0x0F)
    {
    }
};

class FActionStringEquals : public FActionCodeOnly {
public:
    FActionStringEquals()
        : FActionCodeOnly(0x13)
    {
    }
};

class FActionPop : public FActionCodeOnly {
public:
    FActionPop()
        : FActionCodeOnly(0x17)
    {
    }
};

class FActionGetVariable : public FActionCodeOnly {
public:
    FActionGetVariable()
        : FActionCodeOnly(0x1C)
    {
    }
};

class FActionSetVariable : public FActionCodeOnly {
public:
    FActionSetVariable()
        : FActionCodeOnly(0x1D)
    {
    }
};

class FActionGetProperty : public FActionCodeOnly {
public:
    FActionGetProperty()
        : FActionCodeOnly(0x22)
    {
    }
};

class FActionSetProperty : public FActionCodeOnly {
public:
    FActionSetProperty()
        : FActionCodeOnly(0x23)
    {
    }
};

class FActionDefineLocal : public FActionCodeOnly {
public:
    FActionDefineLocal()
        : FActionCodeOnly(0x3C)
    {
    }
};

class FActionNewObject : public FActionCodeOnly {
public:
    FActionNewObject()
        : FActionCodeOnly(0x40)
    {
    }
};

class FActionGetMember : public FActionCodeOnly {
public:
    FActionGetMember()
        : FActionCodeOnly(0x4E)
    {
    }
};

class FActionCallMethod : public FActionCodeOnly {
public:
    FActionCallMethod()
        : FActionCodeOnly(0x52)
    {
    }
};

// Goes to a frame (0-based) of the current timeline and stops there.
class FActionGotoFrame : public FActionRecord {
public:
    explicit FActionGotoFrame(uint16_t frame)
        : m_frame(frame)
    {
    }
    int Kind() const override { return kGotoFrame; }
    uint16_t Frame() const { return m_frame; }
    void Write(SWFStream& stream) const override;

private:
    uint16_t m_frame;
};

// Opens a URL in a window or frame (an empty target: the movie's own window).
class FActionGetURL : public FActionRecord {
public:
    FActionGetURL(std::string url, std::string target);
    void Write(SWFStream& stream) const override;

private:
    std::string m_url;
    std::string m_target;
};

// Directs the following actions at a named clip ("/" the main timeline).
class FActionSetTarget : public FActionRecord {
public:
    explicit FActionSetTarget(std::string target);
    void Write(SWFStream& stream) const override;

private:
    std::string m_target;
};

// Pushes one value: a string (type 0) or a 32-bit integer (type 7).
class FActionPush : public FActionRecord {
public:
    explicit FActionPush(std::string text);
    explicit FActionPush(const char* text);
    explicit FActionPush(int32_t value);
    void Write(SWFStream& stream) const override;

    // The value's type byte and value, without the record header.
    void WriteValue(SWFStream& stream) const;
    // Bytes WriteValue writes.
    size_t ValueLength() const;

private:
    bool m_isString;
    std::string m_text;
    int32_t m_value = 0;
};

// Pushes several values in one record.
class FActionPush2 : public FActionRecord {
public:
    FActionPush2();
    ~FActionPush2() override;
    void AddValue(std::unique_ptr<FActionPush> value);
    void Write(SWFStream& stream) const override;

private:
    std::vector<std::unique_ptr<FActionPush>> m_values;
};

// A branch by a byte offset counted from the end of the record.
class FActionBranch : public FActionRecord {
public:
    int16_t Offset() const { return m_offset; }
    void SetOffset(int16_t offset) { m_offset = offset; }
    void Write(SWFStream& stream) const override;

protected:
    FActionBranch(uint8_t code, int16_t offset)
        : m_code(code)
        , m_offset(offset)
    {
    }

private:
    uint8_t m_code;
    int16_t m_offset;
};

// Branches always.
class FActionJump : public FActionBranch {
public:
    explicit FActionJump(int16_t offset)
        : FActionBranch(0x99, offset)
    {
    }
};

// Pops a value and branches when it is true.
class FActionIf : public FActionBranch {
public:
    explicit FActionIf(int16_t offset)
        : FActionBranch(0x9D, offset)
    {
    }
};

// Bytes a list of records writes (for branch offsets over them).
size_t ActionBytes(const std::vector<std::unique_ptr<FActionRecord>>& records);

// An FActionPush2 of a name and an integer, as scripts use to set variables.
std::unique_ptr<FActionPush2> PushNameAndValue(const std::string& name, int32_t value);

} // namespace kv
