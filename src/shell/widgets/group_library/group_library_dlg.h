// "Group library": lists the library's groups (sorted by name when the
// dialog opens), picks one to insert, renames or deletes one at once, and
// shows a picture of the group under the pointer as an object tip.
// GUI thread only; the library must outlive the dialog.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QListWidget;
class QPushButton;

namespace kv {

class GroupLibrary;
class Shap;

class CEduDlg5 : public QDialog {
    Q_OBJECT
public:
    explicit CEduDlg5(GroupLibrary& library, QWidget* parent = nullptr);
    ~CEduDlg5() override;

    // Asks for a new name, given the current one; none when cancelled. By
    // default "Name the Group" over this library.
    using AskName = std::function<std::optional<std::string>(const std::string& current)>;
    void SetAskName(AskName ask) { m_askName = std::move(ask); }

    // After OK: the chosen entry's index in the library, none without one.
    std::optional<size_t> selectedEntry() const { return m_selected; }

    void OnInsert();
    void OnRename();
    void OnDelete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<size_t> EntryOfRow(int row) const;
    void UpdateButtons();

    GroupLibrary& m_library;
    AskName m_askName;
    std::optional<size_t> m_selected;
    QListWidget* m_list = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace kv
