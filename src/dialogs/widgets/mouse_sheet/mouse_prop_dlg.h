// "Properties" with "Mouse type": chooses the project's pointer style
// (0: the recorded pointer, 1: the picture images/cur1_0.tga), each shown
// with its picture. No command opens it. GUI thread only; the project must
// outlive the dialog.
#pragma once

#include "platform/dib.h"

#include <QDialog>

#include <array>
#include <memory>

class QComboBox;

namespace kv {

class glimpser;

// Gives the project the pointer style and its picture: none for style 0
// (the old picture is freed), else the picture given (which may be null
// when the style's file did not load).
void ApplyCursorStyle(glimpser& project, int style, std::unique_ptr<Dib> picture);

class CMousePropDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kStyles = 2;

    explicit CMousePropDlg(glimpser& project, QWidget* parent = nullptr);

    // The style chosen in the list.
    int selectedStyle() const;
    void SelectStyle(int style);
    // The picture loaded for the style, or null.
    const Dib* stylePicture(int style) const;

    void accept() override;

private:
    glimpser& m_project;
    QComboBox* m_styles = nullptr;
    std::array<std::unique_ptr<Dib>, kStyles> m_pictures;
};

} // namespace kv
