// The window tab strip's operations as the status bar uses them. The strip
// itself (one tab per project window, in the status bar) implements this.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace kv {

struct MdiTab; // a tab record, owned by its strip

class MdiTabStrip : public QWidget {
public:
    using QWidget::QWidget;
    // Adds a tab with the title; activate runs when the user picks it.
    virtual MdiTab* AddTab(const QString& title, std::function<void()> activate) = 0;
    virtual void RemoveTab(MdiTab* tab) = 0;
    virtual void SetActiveTab(MdiTab* tab) = 0;
    virtual void RenameTab(MdiTab* tab, const QString& title) = 0;
};

} // namespace kv
