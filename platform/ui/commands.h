// Command numbers and their routing.  Every menu item, accelerator and
// toolbar button produces a command number.  It goes first to the window
// with the keyboard focus, then up the chain of parent targets to the frame;
// the first target whose table holds the number handles it.  Commands no
// target handles are dropped.
#pragma once

#include <functional>
#include <map>
#include <type_traits>

class QWidget;

namespace elvano::platform::ui {

// A command given by its number or by a named enumerator of the program's
// command register (an enum whose values are the numbers).
struct CommandId {
    int number;
    constexpr CommandId(int n) : number(n) {}  // NOLINT(google-explicit-constructor)
    template <class E>
    requires std::is_enum_v<E>
    constexpr CommandId(E e) : number(static_cast<int>(e))  // NOLINT(google-explicit-constructor)
    {
    }
    constexpr operator int() const { return number; }  // NOLINT(google-explicit-constructor)
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    using Handler = std::function<void()>;
    // Adds or replaces the handler of a command number.
    void onCommand(CommandId command, Handler h) { table_[command.number] = std::move(h); }
    void removeCommand(CommandId command) { table_.erase(command.number); }
    bool handles(CommandId command) const { return table_.count(command.number) != 0; }

    // Runs the handler of command if this target has one.
    bool runCommand(CommandId command);

    // The next target up the chain (the frame for an MDI child), or null.
    virtual CommandTarget* parentTarget() const { return nullptr; }

    // Walks the chain from this target; returns the target that handled the
    // command, or null when it was dropped.
    CommandTarget* route(CommandId command);

private:
    std::map<int, Handler> table_;
};

// The command target of a widget: the widget itself or its nearest ancestor
// that is a CommandTarget, or null.
CommandTarget* targetOf(QWidget* w);

}  // namespace elvano::platform::ui
