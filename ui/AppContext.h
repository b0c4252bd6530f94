#pragma once
#include <memory>

#include "ProgramContext.h"

class TForm1;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class GamutMenu;

// The program: its five windows on what they share, each tied to what the
// others ask of the program.
struct AppContext : ProgramContext {
    explicit AppContext(Dialogs& dialogs);
    ~AppContext() override;

    // For the tests and the benchmarks: the windows, once made.
    TForm1* Form1 = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;
    TForm5* Form5 = nullptr;
    TForm6* Form6 = nullptr;
    // View > Gamut and its warning, in the main window's View menu.
    GamutMenu* Gamut = nullptr;

    // Creates the five windows in their order, Form1, Form3, Form4, Form5,
    // Form6, and ties what each asks of the program to the one that does it.
    void CreateForms();
    void DestroyForms();
    // Once the main window is up, while the program waits for its first
    // photo: OpenGL loaded and the 3D view's shaders compiled, so that the
    // first photo pays only for its own work.
    void WarmUpWhileIdle();
    // The photo kelvaro-open handed over, if any: read once (later programs
    // are not handed it again) and opened as File > Open opens one.
    void OpenHandedOver();

private:
    void Wire();

    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm4> form4_;
    std::unique_ptr<TForm5> form5_;
    std::unique_ptr<TForm6> form6_;
};
