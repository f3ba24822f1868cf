// Timeline markers and their actions. An SAction is a stop flag, a list of
// frame actions or a frame label at a time on the timeline; a button keeps
// one for its own actions. Its SEvents are small commands (play, stop, open a
// URL, go to a frame, set a variable, IF / ELSE / END IF on a variable's
// value) that the SWF export turns into SWF actions.
//
// Ownership: a marker owns its events; the project document owns its
// markers. GUI thread only, except on an export's own clone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Archive;

enum SEventKind : uint8_t {
    EVENT_PLAY = 0,
    EVENT_STOP = 1,
    EVENT_GETURL = 2,
    EVENT_GOTOFRAME = 3,
    EVENT_IF = 4,
    EVENT_ELSE = 5,
    EVENT_ENDIF = 6,
    EVENT_SET = 10,
};

enum SActionKind : uint8_t { ACTION_STOPFLAG = 0, ACTION_EVENTS = 1, ACTION_LABEL = 2 };

// One action. The texts by kind: Get URL text1 = URL, text3 = target window;
// IF text1 = compared value, text2 = variable; Set text1 = new value, text2 =
// variable. Goto Frame's value is the frame number.
class SEvent {
public:
    SEvent() = default;
    virtual ~SEvent() = default;
    virtual std::unique_ptr<SEvent> Clone() const;

    uint8_t kind = EVENT_PLAY;
    int32_t value = 0;
    std::string text1;
    std::string text2;
    std::string text3;
};

class SAction {
public:
    SAction() = default;
    virtual ~SAction() = default;
    SAction(const SAction&) = delete;
    SAction& operator=(const SAction&) = delete;

    // The same kind, time, label, key code, mouse trigger and a clone of every event.
    virtual std::unique_ptr<SAction> Clone() const;
    // The marker record: kind byte, time (rounded down to a multiple of 100
    // both ways), label (read when version > 8), event count and the events
    // (kind byte, value, text1, text2, text3; text3 read when version > 19).
    // Everything is always written. The key code and mouse trigger are not
    // part of it (a button stores them in its own record). Throws
    // ArchiveException on a short or damaged record.
    virtual bool Serialize(Archive& ar, int version);

    uint8_t kind = ACTION_EVENTS;
    int32_t time = 0;
    std::string label;
    std::vector<std::unique_ptr<SEvent>> events;
    uint16_t keyCode = 0;
    // 0 pointer enters, 1 button released, 2 button pressed.
    uint16_t mouseTrigger = 1;
};

// The byte count of the SWF action records the export writes for the event:
// Play and Stop 1, Get URL URL + target + 5, Goto Frame and ELSE 5, IF
// text1 + text2 + 22, Set text1 + text2 + 11, anything else 0 (lengths in bytes).
int32_t ActionByteSize(const SEvent& event);

// The bytes of SWF actions that the jump of the IF or ELSE at `position` must
// skip: the sizes of the events after it up to its matching ELSE (for an IF)
// or END IF (for an ELSE), nested IF … END IF blocks included. An IF without
// an ELSE ends at its matching END IF. 0 for a position that is not an IF or
// ELSE.
int32_t MeasureActionBlock(const std::vector<std::unique_ptr<SEvent>>& events, size_t position);

} // namespace kv
