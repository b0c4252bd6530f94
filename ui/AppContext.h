#pragma once
#include <functional>
#include <memory>

#include <QString>

#include "AppState.h"

class Dialogs;
class TForm1;
class TForm3;
class TForm4;
class TForm5;
class TForm6;

// What the five windows share: the program-wide state, the dialogs, and each
// other, since they call each other's operations directly.
struct AppContext {
    explicit AppContext(Dialogs& dialogs);
    ~AppContext();

    AppState State;
    Dialogs& dialogs;
    // The program file whose folder becomes AppDir; empty: the running program.
    QString ProgramPath;
    // Where history.log goes when the program's folder cannot be written
    // (empty: the user's application data folder), and how that is judged.
    QString DataDir;
    std::function<bool(const QString&)> CanWrite;

    TForm1* Form1 = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;
    TForm5* Form5 = nullptr;
    TForm6* Form6 = nullptr;

    // Creates the five windows in their order: Form1, Form3, Form4, Form5, Form6.
    void CreateForms();
    void DestroyForms();

private:
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm4> form4_;
    std::unique_ptr<TForm5> form5_;
    std::unique_ptr<TForm6> form6_;
};
