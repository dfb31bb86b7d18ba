#include "platform/ui/commands.h"

#include <QWidget>

namespace elvano::platform::ui {

bool CommandTarget::runCommand(CommandId id)
{
    const int command = id.number;
    auto it = table_.find(command);
    if (it == table_.end()) return false;
    // Copy: the handler may replace its own table entry while it runs.
    Handler h = it->second;
    h();
    return true;
}

CommandTarget* CommandTarget::route(CommandId command)
{
    for (CommandTarget* t = this; t; t = t->parentTarget()) {
        if (t->runCommand(command)) return t;
    }
    return nullptr;
}

CommandTarget* targetOf(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (auto* t = dynamic_cast<CommandTarget*>(w)) return t;
    }
    return nullptr;
}

}  // namespace elvano::platform::ui
