// The one command table: every command of the main frame with its id, menu
// text, tooltip, key, handler and update rule. Menus, toolbars and keys are
// all built from it (widgets/command_ui.h), so a command is added or wired in
// one place: a later handler lives in its own file under commands/ and is
// installed with SetHandler.
//
// A command without a handler is disabled. A handler without an update rule
// is always enabled. Texts are the untranslated sources; whoever shows them
// passes them through the translation table. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kv {

struct CommandState {
    bool enabled = false;
    bool checked = false;
};

struct CommandInfo {
    int id = 0;
    // Menu text: "&" marks the mnemonic, "\t" separates the key shown at the right.
    std::string text;
    // Toolbar tip; empty means the menu text without mnemonic, dots and key.
    std::string tooltip;
    // The key in QKeySequence's portable form ("Ctrl+N"); empty for none.
    std::string shortcut;
    // Shows a check mark when its update rule says so.
    bool checkable = false;
};

class CommandTable {
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<CommandState()>;

    // Adds a command; an id already present is replaced.
    void Add(CommandInfo info);
    // Null for an id that is not in the table.
    const CommandInfo* Find(int id) const;
    const std::vector<CommandInfo>& Commands() const { return m_commands; }

    // Installs the command's handler and update rule (empty: always enabled,
    // never checked). False for an id that is not in the table.
    bool SetHandler(int id, Handler handler, UpdateRule update = {});
    bool HasHandler(int id) const;

    // Disabled and unchecked without a handler; otherwise the update rule's answer.
    CommandState State(int id) const;
    // Runs the handler when the command is enabled; false when it did not run.
    bool Run(int id) const;

    // The tip a toolbar shows for the command.
    static std::string TooltipOf(const CommandInfo& info);

private:
    struct Binding {
        Handler handler;
        UpdateRule update;
    };
    const Binding* BindingOf(int id) const;

    std::vector<CommandInfo> m_commands;
    std::vector<std::pair<int, Binding>> m_bindings;
};

} // namespace kv
