// The one command table: every command of the main frame with its id, menu
// text, tooltip, key, handler and update rule. Menus, toolbars and keys are
// all built from it (widgets/command_ui.h), so a command is added or wired in
// one place: a later handler lives in its own file under commands/ and is
// installed with SetHandler.
//
// A command without a handler is disabled. Its state is the table's rule for
// the id (SetRuleSource) and the handler's own update rule together: enabled
// when both enable it (a missing one enables), checked as the table's rule
// says when it has one for the id, else as the handler's rule says. Texts are the untranslated sources;
// whoever shows them passes them through the translation table. GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct CommandState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const CommandState&) const = default;
};

struct CommandInfo {
    int id = 0;
    // Menu text: "&" marks the mnemonic, "\t" separates the key shown at the right.
    std::string text;
    // Toolbar tip; empty means the menu text without mnemonic, dots and key.
    std::string tooltip;
    // The key in QKeySequence's portable form ("Ctrl+N"), or several
    // separated by "; " (the first is the one the menu shows); empty for none.
    std::string shortcut;
    // Shows a check mark when its update rule says so.
    bool checkable = false;
};

class CommandTable {
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<CommandState()>;
    // The rule for an id; none when the table has no rule for it.
    using RuleSource = std::function<std::optional<CommandState>(int id)>;
    // Runs before every command the table runs, whether or not it is enabled.
    using CommandFilter = std::function<void(int id)>;
    // May take over an enabled command's run (to run its handler later);
    // true when it did.
    using Deferral = std::function<bool(int id, const Handler& handler)>;

    // Adds a command; an id already present is replaced.
    void Add(CommandInfo info);
    // Null for an id that is not in the table.
    const CommandInfo* Find(int id) const;
    const std::vector<CommandInfo>& Commands() const { return m_commands; }

    // Installs the command's handler and update rule (empty: always enabled,
    // never checked). False for an id that is not in the table.
    bool SetHandler(int id, Handler handler, UpdateRule update = {});
    bool HasHandler(int id) const;

    void SetRuleSource(RuleSource rules) { m_rules = std::move(rules); }
    // Words the menu shows after a command's own, before its key ("Move" in
    // "Undo Move"); untranslated, empty for none.
    using DetailSource = std::function<std::string(int id)>;
    void SetDetailSource(DetailSource details) { m_details = std::move(details); }
    std::string Detail(int id) const { return m_details ? m_details(id) : std::string(); }
    void SetCommandFilter(CommandFilter filter) { m_filter = std::move(filter); }
    void SetDeferral(Deferral deferral) { m_deferral = std::move(deferral); }

    // Disabled and unchecked without a handler; otherwise the rules' answer.
    CommandState State(int id) const;
    // Passes the id to the filter, then runs the handler when the command is
    // enabled (or hands it to the deferral, which may take it over); false
    // when the command is disabled or has no handler.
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
    RuleSource m_rules;
    DetailSource m_details;
    CommandFilter m_filter;
    Deferral m_deferral;
};

} // namespace kv
