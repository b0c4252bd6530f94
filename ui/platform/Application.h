#pragma once
#include <QApplication>

class Dialogs;

// The program writes no configuration file, yet Qt's own file dialog saves
// its state in one (QtProject.conf) whenever it closes. Settings are given a
// place below /dev/null, where no file can be made by anyone, so nothing is
// written. The application below does this when it starts.
void KeepNoSettings();

// Qt takes the user's locale for the C library too, where a decimal comma
// would break the CSV, CSS and JSON the program writes: numbers stay "C".
void KeepPointDecimals();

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
