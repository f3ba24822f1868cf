// SButton: a button (kind 16): a clickable area of the movie with a caption,
// a face shown in three states (Up, Over, Down) and a list of actions that
// the movie runs when the pointer enters it, when it is pressed or released,
// or when its key is pressed. Face kinds: 0 and 1 simple (a filled
// rectangle with square or rounded corners and a border), 10 custom (a
// picture per state), 11 special (a built-in style picture stretched in
// three slices), 12 invisible (a transparent hit area).
//
// Colours are those of Shap (0x00BBGGRR shifted left by 8, alpha in the low
// byte). The Up state uses the base colours: textColor for the caption,
// fillColor for the face, lineColor for the border. kNoColor means no colour.
//
// Ownership: the face items belong to the container (each button holding
// one counts in the item's useCount); the button owns its font, its cached
// shapes and its action records. GUI thread only, except on an export's
// own clone.
#pragma once

#include "objects/s_action.h"
#include "objects/shap.h"
#include "objects/shape_cache.h"
#include "platform/logfont.h"
#include "swf/swf_color.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

class Font;
class HFPolygon;
class HFBitmap_ex;
class HFButton;
class SImageItem;

// The prefix of the buttons' keys among the object settings.
inline constexpr std::string_view kButtonProfilePrefix = "button";

enum ButtonFaceKind : uint8_t {
    BUTTON_SQUARE = 0,
    BUTTON_ROUNDED = 1,
    BUTTON_CUSTOM = 10,
    BUTTON_STYLE = 11,
    BUTTON_INVISIBLE = 12,
};

enum ButtonState : int { BUTTON_UP = 0, BUTTON_OVER = 1, BUTTON_DOWN = 2 };

class SButton : public Shap {
public:
    static constexpr uint32_t kNoColor = 0x00030201;
    // The style pictures: 64 × 24 pixels, left cap, middle, right cap.
    static constexpr int kStyleWidth = 64, kStyleHeight = 24, kStyleCap = 16;

    // Kind 16 with the defaults of the profile prefix "button"; with an
    // active editing view, the face items named by the stored "_item%d"
    // values are loaded into its document's container.
    SButton(int32_t start, int32_t end);
    ~SButton() override;

    bool IsUnchanged() const override;
    void TakeSnapshot() override;
    // The common record, caption, four face names, six state colours, the
    // shadow colour (version > 1), face kind, key code and mouse trigger
    // (version > 6), the Down offsets, the 60-byte LOGFONT, then the action
    // count and the actions (kind, value, three texts; the second read when
    // version > 6, the third when version > 19). Face items are not stored:
    // the container relinks them by name. Throws ArchiveException on a short
    // or damaged record.
    bool Serialize(Archive& ar, int version) override;
    // DRAW_FULL: the Up face and caption as the kind draws them (an
    // invisible button as a translucent red area); DRAW_OUTLINE: the
    // inverted rectangle.
    void Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs) override;
    // Frees the cached shapes, the font and the action records.
    void ReleaseResources() override;
    // The button wizard over a working copy; on Finish the copy's values
    // (which also become the defaults of new buttons). lastEditConfirmed
    // records the answer.
    bool Edit(ObjectDialogs& dialogs) override;
    // Every field, the same face items (one more use each) and copies of the
    // actions.
    std::unique_ptr<Shap> Clone() const override;
    // One DefineButton2 of the face kind's state objects with the actions,
    // at depth, from the frame of the start to one after the frame of the
    // end (another scene than the movie: frame 0 to frameOffset + 3). A
    // custom or special button whose face pictures are missing adds
    // nothing. Returns 1.
    int AddToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset) override;

    // The state's face and caption as the wizard's preview shows them,
    // through the current renderer; state 2 is moved by the offsets.
    void DrawStateFace(Canvas& canvas, int originX, int originY, int zoom, bool withCaption, int state);
    // A special button's face for the state (with its caption and shadow
    // when withCaption); nothing when the state's face item has no picture.
    void DrawStyleFace(Canvas& canvas, int originX, int originY, int zoom, bool withCaption, int state);
    // A custom button's picture for the state; nothing without a picture.
    void DrawPictureFace(Canvas& canvas, int originX, int originY, int zoom, int state);
    // The caption in the state's colour, centred on one line in the view
    // rectangle (moved by the offset), through the current renderer.
    void DrawCaption(int originX, int originY, int zoom, int state, Point offset = {});

    // The state's colours (0 Up, 1 Over, anything else Down).
    uint32_t StateTextColor(int state) const;
    uint32_t StateFaceColor(int state) const;
    uint32_t StateLineColor(int state) const;

    // Face k (0 to 3) gets the name and the item (which counts one more use;
    // the item it had one less).
    void SetFace(int k, std::string name, SImageItem* item);

    // The transition of the trigger: 9 pointer enters, 7 press, 6 release.
    int Transition() const;
    // The frame a Goto Frame action of this value jumps to.
    static uint32_t GotoFrameOf(int32_t value, const glimpser* document);

    uint8_t faceKind = BUTTON_SQUARE;
    std::array<SImageItem*, 4> faceItems {};
    std::array<std::string, 4> faceNames;
    SAction actions;
    uint32_t overTextColor = 0x000000FF;
    uint32_t downTextColor = 0x000000FF;
    uint32_t overFaceColor = 0x0EBEFFFF;
    uint32_t downFaceColor = 0x0EBEFFFF;
    uint32_t overLineColor = 0x000000FF;
    uint32_t downLineColor = 0x000000FF;
    uint32_t shadowColor = kNoColor;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    std::optional<LogFont> font;
    double captionScale = 1.0; // set by the export
    std::string caption;
    int32_t lastEditConfirmed = 0;

private:
    // The Up face's shapes for the zoom factor and view origin.
    void BuildShapes(double z, int originX, int originY);
    // The caption of the movie: its glyph font and scale, the pen point of
    // the Up caption (twips) and the vertical shift of every caption, which
    // the first caption built sets.
    struct SwfCaption {
        std::shared_ptr<const Font> glyphs;
        double scale = 1.0;
        int32_t x = 0, y = 0;
        int32_t top = 0, bottom = 0;
        std::optional<int32_t> shift;
    };
    // Measures the caption and centres it in the box; a simple button
    // centres by the distance between the sizes, a special one by their
    // difference.
    SwfCaption MeasureSwfCaption(int originX, int originY, bool byDistance);
    // The caption's outlines with the pen at (x + dx, y + dy), filled with
    // the colour.
    std::shared_ptr<HFPolygon> CaptionPolygon(
        SwfCaption& caption, int32_t dx, int32_t dy, uint32_t colour) const;
    std::shared_ptr<HFBitmap_ex> StyleSlice(int originX, int originY, int state, int slice) const;
    std::unique_ptr<HFButton> SimpleButton(int originX, int originY);
    std::unique_ptr<HFButton> CustomButton(int originX, int originY) const;
    std::unique_ptr<HFButton> StyleButton(int originX, int originY);
    void AddActions(HFButton& button, const glimpser* document) const;

    uint8_t snapshotFaceKind = 157;
    ShapeCache shapes;
};

// The face polygon of a simple kind in twips: a rectangle (kind 0) or a
// rectangle with corners of 200 twips radius (kind 1) over the box moved by
// the origin; null for other kinds.
std::unique_ptr<HFPolygon> ButtonFacePolygon(
    int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int32_t originX, int32_t originY, int kind);

// An object colour (0x00BBGGRR shifted left by 8, alpha low) as red, green,
// blue, alpha.
SWFColor SwfColourOf(uint32_t colour);

// The program's style picture of a special button: "button<style>_<state>.tga".
std::string ButtonStyleFileName(int style, int state);

} // namespace kv
