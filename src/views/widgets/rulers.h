// CRuber: a ruler of the project window, along its top (horizontal) or its
// left side. It shows the movie's pixels at the editing view's zoom (so at
// zoom 200 the label 50 stands 100 view pixels from the movie's corner; see
// ruler_scale.h) and a marker line that follows the mouse over the view.
// Device position d along the ruler stands over view pixel d + origin. GUI
// thread only.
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
    // The view's zoom in percent (100 until set); the scale follows it.
    void SetZoom(int zoom);

    bool horizontal() const { return m_horizontal; }
    int origin() const { return m_origin; }
    int marker() const { return m_marker; }
    int zoom() const { return m_zoom; }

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
    int m_zoom = 100;
};

} // namespace kv
