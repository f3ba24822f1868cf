// SEdit: a text field (kind 20): an input box of the exported movie whose
// content the viewer types and the movie keeps in a named variable, which
// button actions test (IF) and set (Set). In the editor it shows its default
// entry (stars for a password field) inside an optional box; in the movie it
// becomes one DefineEditText with a device font named like its own font.
#pragma once

#include "objects/shap.h"
#include "objects/shape_cache.h"
#include "platform/logfont.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class SEvent;

class SEdit : public Shap {
public:
    // Kind 20, default entry "Text field", variable "edit%d" with the field
    // counter (raised afterwards), the font and flags stored under the
    // profile prefix "edit".
    SEdit(int32_t start, int32_t end);

    bool IsUnchanged() const override;
    // The common record, the default entry, the 60-byte LOGFONT record, the
    // five flags, the variable name and the alignment byte (read from
    // version 8 on).
    bool Serialize(Archive& ar, int version) override;
    // DRAW_FULL: the box (when bordered) in fillColor and lineColor, then the
    // entry in textColor; DRAW_OUTLINE: the inverted rectangle.
    void Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs) override;
    void ReleaseResources() override;
    // The text field dialog; on OK its values, which also become the
    // defaults of new fields. A new variable name is carried over to the
    // actions that use the old one (RenameVariable) first.
    bool Edit(ObjectDialogs& dialogs) override;
    std::unique_ptr<Shap> Clone() const override;
    // A bordered field's box as a rectangle in its fill and line colours at
    // depth, then one DefineEditText without the player's border over the
    // box moved by the origin (its bounds set so that the text shows where
    // the editor draws it) at the next depth, from the frame of the start to
    // one after the frame of the end (another scene than the movie: frame 0
    // to frameOffset + 3). Returns the depths used: 2 with a border, else 1.
    int AddToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset) override;

    // Gives every IF and Set action of the current project's buttons (in
    // groups too) and timeline markers that names this field's variable the
    // new name. Nothing without a current project.
    void RenameVariable(const std::string& newName);

    std::string text = "Text field";
    std::optional<LogFont> font;
    uint8_t align = 0;
    int32_t password = 0;
    int32_t border = 1;
    int32_t wordWrap = 0;
    int32_t multiline = 0;
    int32_t readOnly = 0;
    std::string variableName;

private:
    ShapeCache shapes;
};

// The field counter that numbers the default variable names "edit%d": one
// per process, raised by every new text field and every new group.
int TakeFieldNumber();

// A copy of the text without its carriage-return bytes.
std::string StripCarriageReturns(std::string_view text);

// Renames the variable in the IF and Set actions of the list (the variable
// is their second text); returns how many it changed.
int RenameVariableIn(
    std::vector<std::unique_ptr<SEvent>>& events, const std::string& from, const std::string& to);

} // namespace kv
