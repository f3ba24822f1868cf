// The main frame's status bar: the message pane on the left and, on the
// right, the pane that carries the window tab strip. Their split follows the
// bar's width (StatusTabWidth). A passing message (showMessage: the status
// tip of the command under the pointer) shows in the message pane until it
// ends. GUI thread only.
#pragma once

#include <QStatusBar>

#include <functional>
#include <string>

class QLabel;

namespace kv {

class MdiTabStrip;
struct MdiTab;

class CMyStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 24;

    explicit CMyStatusBar(QWidget* parent = nullptr);

    // Shows the text in the message pane, translated; null leaves the pane as it is.
    void SetPaneText(const char* text);
    // The text last given to SetPaneText, untranslated.
    const std::string& paneText() const { return m_text; }
    // Shows the last text again in the current translation.
    void Retranslate();

    // Puts the strip into the tab pane (the bar takes it as a child); null
    // removes it from the bar's care.
    void SetTabStrip(MdiTabStrip* strip);
    MdiTabStrip* tabStrip() const { return m_strip; }

    // Forward to the strip; nothing (null) without one.
    MdiTab* AddTab(const QString& title, std::function<void()> activate);
    void RemoveTab(MdiTab* tab);
    void SetActiveTab(MdiTab* tab);
    void RenameTab(MdiTab* tab, const QString& title);

    QString messageText() const;

    // The geometry the strip gets in the bar.
    QRect TabStripRect() const;
    int TabPaneWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceTabPane();

    QLabel* m_message = nullptr;
    MdiTabStrip* m_strip = nullptr;
    std::string m_text;
    bool m_hasText = false;
};

} // namespace kv
