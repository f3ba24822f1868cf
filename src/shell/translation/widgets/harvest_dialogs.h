// The dialogs whose texts the translation editor's harvest collects: one
// table of every dialog, sheet and wizard of the program, each with a way to
// build it unshown from stand-in data. Building a dialog looks its texts up
// through the translation helper, and the harvest translates the whole
// window once more for the texts that are set untranslated and translated by
// whoever opens the dialog. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QWidget;

namespace kv {

struct HarvestStandIns;

struct HarvestedDialog {
    // The dialog's class name (several entries may build one class in its
    // different forms).
    std::string_view className;
    // Builds the dialog under the parent; it is not shown.
    std::function<std::unique_ptr<QWidget>(HarvestStandIns& standIns, QWidget* parent)> make;
};

// Every registered dialog, in no particular order.
const std::vector<HarvestedDialog>& HarvestedDialogs();

// Builds one registered dialog from fresh stand-in data, translates it (which
// collects its texts) and throws it away. Exceptions of the building pass.
void HarvestDialog(const HarvestedDialog& dialog, QWidget* parent);

// Does so for every registered dialog; one whose building throws is left
// out. The active editing view and timeline strip are set aside meanwhile,
// so that the stand-in objects take nothing from the open project.
void HarvestDialogTexts(QWidget* parent);

} // namespace kv
