// The property dialogs of the shape objects: "Rectangle" (rectangles and
// the control-bar rectangle), "Line", "Ellipse" and the loading bar's
// "Properties". One dialog class shows a ShapeDialogModel: colour buttons
// that open the colour dialog (with its alpha field where the dialog keeps
// an alpha), line-width lists and, for rectangles and lines, radio buttons
// with pictures of the corner or line types. GUI thread only.
#pragma once

#include "dialogs/shapes/shape_dialog_model.h"

#include <QDialog>

#include <functional>

class QButtonGroup;

namespace kv {

class ColourButton;
class LineWidthCombo;

class ShapeDialog : public QDialog {
    Q_OBJECT
public:
    // Asks the user for a colour: opens with the colour (0x00BBGGRR) and
    // alpha, offers the alpha only when withAlpha; true with both set when
    // the user confirmed.
    using ColourPicker = std::function<bool(QWidget* parent, uint32_t& colour, int& alpha, bool withAlpha)>;

    explicit ShapeDialog(const ShapeDialogModel& model, QWidget* parent = nullptr);

    // The values as the user left them (the corrected ones until changed).
    const ShapeDialogModel& model() const { return m_model; }

    // The colour dialog the buttons open; tests put their own in its place.
    ColourPicker pickColour;

    // The application's colour dialog (QColorDialog).
    static bool PickColourWithDialog(QWidget* parent, uint32_t& colour, int& alpha, bool withAlpha);

private:
    ColourButton* AddColourButton(const char* text, size_t slot, const char* objectName);
    LineWidthCombo* AddWidthList(size_t list, const char* objectName);
    void ChooseColour(size_t slot, ColourButton* button);

    ShapeDialogModel m_model;
    QButtonGroup* m_types = nullptr;
};

// Shows the dialog modally with the values; on OK writes the dialog's values
// back and returns true, otherwise leaves them untouched.
bool RunRectDialog(QWidget* parent, RectDialogValues& values);
bool RunLineDialog(QWidget* parent, LineDialogValues& values);
bool RunEllipsDialog(QWidget* parent, EllipsDialogValues& values);
bool RunLoadingBarDialog(QWidget* parent, LoadingBarDialogValues& values);

} // namespace kv
