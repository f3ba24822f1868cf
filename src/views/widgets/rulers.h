// CRuber: a ruler of the project window, along its top (horizontal) or its
// left side. It shows a pixel scale of the editing view (view pixels, so at
// zoom 200 the label 100 stands over movie pixel 50) and a marker line that
// follows the mouse over the view. Device position d along the ruler shows
// the value d + origin. GUI thread only.
#pragma once

#include <QWidget>

namespace kv {

class CRuber : public QWidget {
    Q_OBJECT
public:
    CRuber(bool horizontal, QWidget* parent);

    // Scale origin and marker (device pixels along the ruler). Nothing
    // happens when neither changed; a new marker alone moves the line.
    void SetMarker(int origin, int marker);

    bool horizontal() const { return m_horizontal; }
    int origin() const { return m_origin; }
    int marker() const { return m_marker; }

    // The ruler's thickness in pixels.
    static constexpr int kThickness = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintScale(QPainter& painter);
    void paintMarker(QPainter& painter);
    QRect markerRect(int marker) const;

    bool m_horizontal = true;
    int m_marker = -1;
    int m_origin = 0;
};

} // namespace kv
