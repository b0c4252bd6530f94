#pragma once
#include <QApplication>

class Dialogs;

// The last resort: an exception that a handler's guard did not catch is shown
// here instead of unwinding through the event loop.
class KelvaroApplication : public QApplication {
public:
    KelvaroApplication(int& argc, char** argv);
    void SetDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Dialogs* dialogs_ = nullptr;
};
