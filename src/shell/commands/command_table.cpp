/*
 * Holds commands and their handlers in two separate lists joined by id, and answers state queries
 * and runs from them. A command has to be added before SetHandler accepts its id; from then on
 * State and Run reach the handler through BindingOf. Replacing a command's texts with Add leaves
 * its handler installed. Lookups are linear scans, and a returned pointer must not be kept once
 * the list it points into may grow.
 */
#include "shell/commands/command_table.h"

#include <algorithm>

namespace kv {

void CommandTable::Add(CommandInfo info)
{
    auto it = std::find_if(
        m_commands.begin(), m_commands.end(), [&](const CommandInfo& c) { return c.id == info.id; });
    if (it != m_commands.end())
        *it = std::move(info);
    else
        m_commands.push_back(std::move(info));
}

const CommandInfo* CommandTable::Find(int id) const
{
    auto it = std::find_if(
        m_commands.begin(), m_commands.end(), [&](const CommandInfo& c) { return c.id == id; });
    return it == m_commands.end() ? nullptr : &*it;
}

bool CommandTable::SetHandler(int id, Handler handler, UpdateRule update)
{
    if (!Find(id))
        return false;
    auto it
        = std::find_if(m_bindings.begin(), m_bindings.end(), [&](const auto& b) { return b.first == id; });
    Binding binding { std::move(handler), std::move(update) };
    if (it != m_bindings.end())
        it->second = std::move(binding);
    else
        m_bindings.emplace_back(id, std::move(binding));
    return true;
}

const CommandTable::Binding* CommandTable::BindingOf(int id) const
{
    auto it
        = std::find_if(m_bindings.begin(), m_bindings.end(), [&](const auto& b) { return b.first == id; });
    // An entry whose handler is an empty function counts as none, so SetHandler with an empty
    // handler disables the command.
    if (it == m_bindings.end() || !it->second.handler)
        return nullptr;
    return &it->second;
}

bool CommandTable::HasHandler(int id) const
{
    return BindingOf(id) != nullptr;
}

CommandState CommandTable::State(int id) const
{
    const Binding* binding = BindingOf(id);
    if (!binding)
        return {};
    const std::optional<CommandState> rule = m_rules ? m_rules(id) : std::nullopt;
    const CommandState own = binding->update ? binding->update() : CommandState { true, false };
    if (!rule)
        return own;
    return { rule->enabled && own.enabled, rule->checked };
}

bool CommandTable::Run(int id) const
{
    if (m_filter)
        m_filter(id);
    // Looked up after the filter has run, so a handler the filter installs is the one used.
    const Binding* binding = BindingOf(id);
    if (!binding || !State(id).enabled)
        return false;
    if (m_deferral && m_deferral(id, binding->handler))
        return true;
    binding->handler();
    return true;
}

std::string CommandTable::TooltipOf(const CommandInfo& info)
{
    if (!info.tooltip.empty())
        return info.tooltip;
    // "&Save...\tCtrl+S" becomes "&Save..." here and "Save" after the steps below; without a tab,
    // find gives npos and the whole text stays.
    std::string tip = info.text.substr(0, info.text.find('\t'));
    std::erase(tip, '&');
    while (!tip.empty() && tip.back() == '.')
        tip.pop_back();
    return tip;
}

} // namespace kv
