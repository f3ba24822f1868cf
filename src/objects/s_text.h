// SText: a text box (kind 13): a block of text over the movie for its time
// span, in its own font, colour and alignment. Only the text shows; the fill
// colour, line colour and line width are kept, saved and stored as defaults
// but not painted. In the exported movie the text becomes static text, one
// object per word, set in a glyph font the box builds from the outlines of
// its own characters.
#pragma once

#include "objects/shap.h"
#include "platform/logfont.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class HFText;

class SText : public Shap {
public:
    // Kind 13, no text, the font and defaults of the profile prefix "text".
    SText(int32_t start, int32_t end);

    // The common record, the text (archive string), the font's 60-byte
    // LOGFONT record and the alignment byte (read only from version 8 on).
    // A record of a version before 7 gets the transparent fill 0xFFFFFF00
    // and line colour 0.
    bool Serialize(Archive& ar, int version) override;
    // DRAW_FULL: the text in the view rectangle in textColor (alpha ignored)
    // through the current renderer, the font scaled with the zoom;
    // DRAW_OUTLINE: the inverted rectangle.
    void Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs) override;
    // Lets go of the font.
    void ReleaseResources() override;
    // The text box dialog; on OK the text, colour (opaque), alignment and
    // font, which also become the defaults of new text boxes.
    bool Edit(ObjectDialogs& dialogs) override;
    std::unique_ptr<Shap> Clone() const override;
    // One static text per word in the box moved by the origin, from the
    // movie frame of the start to one after the frame of the end, at depths
    // from depth on (an object of another scene than the movie: frame 0 to frameOffset +
    // 3). Returns the number of words; an empty text adds nothing and takes 1.
    int AddToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset) override;

    std::string text;
    std::optional<LogFont> font;
    double textScale = 1.0; // set by AddToMovie
    uint8_t align = 0;
};

// The font of a zoomed view: height and width multiplied by zoom / 100, cut
// toward zero; the font itself at zoom 100.
LogFont ZoomedFont(const LogFont& font, int zoom);

// Places the exported words of a text-bearing object: each gets the next
// depth from depth on and is added to the place frame, then each is removed
// in the remove frame, in the same order.

void PlaceWords(HFStage& stage, uint32_t placeFrame, uint32_t removeFrame,
    std::vector<std::unique_ptr<HFText>>& words, int depth);

} // namespace kv
