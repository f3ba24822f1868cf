// FActionRecord: base of the action records that DoAction tags and button
// conditions hold. Each record writes its own action code and payload.
#pragma once

namespace kv {

class SWFStream;

class FActionRecord {
public:
    // Values of Kind that the large-movie split looks for.
    static constexpr int kGotoFrame = 1001;
    static constexpr int kPlay = 1002;

    FActionRecord() = default;
    FActionRecord(const FActionRecord&) = delete;
    FActionRecord& operator=(const FActionRecord&) = delete;
    virtual ~FActionRecord() = default;

    // 0 for every record except ActionGotoFrame (kGotoFrame) and ActionPlay (kPlay).
    virtual int Kind() const { return 0; }
    virtual void Write(SWFStream& stream) const = 0;
};

} // namespace kv
