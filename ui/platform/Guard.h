#pragma once
#include <functional>
#include <utility>

class Dialogs;
class QWidget;

// Runs a handler; whatever it throws is shown in the error box and goes no
// further, since an exception must never unwind through Qt's frames.
void RunGuarded(Dialogs& dialogs, QWidget* parent, const std::function<void()>& handler) noexcept;

// A slot for Qt's connect that runs member function `f` of `target` guarded.
template <class T>
auto Guarded(Dialogs& dialogs, T* target, void (T::*f)()) {
    return [&dialogs, target, f] { RunGuarded(dialogs, target, [target, f] { (target->*f)(); }); };
}
