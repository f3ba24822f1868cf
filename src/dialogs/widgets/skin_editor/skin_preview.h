// The skin editor's picture: the skin picture with the skin's rectangles
// drawn over it; a click hands its picture point to the editor.
#pragma once

#include "objects/skins/dim_bg.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace kv {

class SkinPreview : public QWidget {
    Q_OBJECT
public:
    explicit SkinPreview(QWidget* parent);

    // The skin whose picture and rectangles are shown (not owned), or none.
    void SetSkin(const DimBg* skin);
    void SetClickHandler(std::function<void(Point)> handler) { m_onClick = std::move(handler); }
    void SetCrossCursor(bool cross);
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const DimBg* m_skin = nullptr;
    QImage m_picture;
    std::function<void(Point)> m_onClick;
};

} // namespace kv
