// The high-level actions of buttons and timeline flags: play, stop, go to a
// frame, open a URL, jump, compare a variable with a text, set a variable.
// Each appends the same records to a button condition and to a frame script.
//
// An IF compares the variable with the text; when they differ it skips
// `count` bytes of the records that follow (the IF's body, up to and
// including an ELSE's jump). An ELSE is an HFActionJump over the ELSE
// branch; END IF appends nothing. ActionByteLength measures what an action
// appends, so callers can add up the bytes of a body.
//
// Every action keeps copies of its texts; the creator owns the action and
// may destroy it once its records have been appended.
#pragma once

#include "swf/hf/hf_action.h"
#include "swf/swf_button_cond_action.h"

#include <cstdint>
#include <string>

namespace kv {

// Base of the actions here: one function that appends the records to a list
// serves both containers.
class HFListAction : public HFAction {
public:
    void AddToList(ButtonCondAction& condition) override;
    void AddToDoAction(FCTDoAction& doAction) override;

protected:
    virtual void AppendTo(FActionList& list) const = 0;
};

class HFActionPlay : public HFListAction {
protected:
    void AppendTo(FActionList& list) const override;
};

class HFActionStop : public HFListAction {
protected:
    void AppendTo(FActionList& list) const override;
};

class HFActionGoToFrame : public HFListAction {
public:
    // frame: 0-based. Throws SWFError beyond 65535.
    explicit HFActionGoToFrame(uint32_t frame);

protected:
    void AppendTo(FActionList& list) const override;

private:
    uint16_t m_frame;
};

class HFActionGetURL : public HFListAction {
public:
    HFActionGetURL(std::string url, std::string target);
    // An empty target: the movie's own window.
    explicit HFActionGetURL(std::string url);

protected:
    void AppendTo(FActionList& list) const override;

private:
    std::string m_url;
    std::string m_target;
};

class HFActionJump : public HFListAction {
public:
    // offset: bytes from the end of the jump. Throws SWFError outside 16 bits.
    explicit HFActionJump(int32_t offset);

protected:
    void AppendTo(FActionList& list) const override;

private:
    int16_t m_offset;
};

class HFActionIF : public HFListAction {
public:
    // count: bytes skipped when the variable differs from text. Throws
    // SWFError outside 16 bits.
    HFActionIF(std::string variable, std::string text, int32_t count);

protected:
    void AppendTo(FActionList& list) const override;

private:
    std::string m_variable;
    std::string m_text;
    int16_t m_count;
};

class HFActionSet : public HFListAction {
public:
    HFActionSet(std::string variable, std::string value);

protected:
    void AppendTo(FActionList& list) const override;

private:
    std::string m_variable;
    std::string m_value;
};

// Bytes the action's records take in a script.
size_t ActionByteLength(HFAction& action);

} // namespace kv
