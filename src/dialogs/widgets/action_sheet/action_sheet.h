// CActionSheet: the flag action sheet. It edits the actions of one timeline
// flag on its event page (flag mode: no hotkey, no trigger) and offers Finish
// and Cancel; exec() gives QDialog::Accepted for Finish. The strip gives it a
// clone or a new action, so a cancelled sheet changes nothing of the
// project's own. GUI thread only.
#pragma once

#include <QDialog>

namespace kv {

class CButtonPageEvent;
class SAction;
class glimpser;

class CActionSheet : public QDialog {
    Q_OBJECT
public:
    // Edits action (not owned; it must outlive the sheet); document (may be
    // null) gives the labels of the frame list.
    CActionSheet(SAction& action, const glimpser* document, QWidget* parent = nullptr);

    CButtonPageEvent* page() const { return m_page; }

private:
    CButtonPageEvent* m_page;
};

// Runs the sheet modally over the action; true when the user finished it.
bool RunActionSheet(QWidget* parent, SAction& action, const glimpser* document);

} // namespace kv
