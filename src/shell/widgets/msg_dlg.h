// The message window: a small borderless window with one centred line of
// text that the main frame shows over itself during long operations. Modeless;
// GUI thread only.
#pragma once

#include <QDialog>

class QLabel;

namespace kv {

class CMSGDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMSGDlg(QWidget* parent = nullptr);

    // The message line (translated by the caller).
    void SetMessage(const QString& text);
    QString message() const;
    // The small text at the right end.
    void SetNote(const QString& text);

    // Moves the window so that its centre is the rectangle's centre.
    void CentreOver(const QRect& rect);

private:
    void setFrameShape();

    QLabel* m_message;
    QLabel* m_note;
};

} // namespace kv
