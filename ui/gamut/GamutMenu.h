#pragma once
#include <QObject>

struct ProgramContext;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;

// View > Gamut and View > Gamut warning: the target the study judges its
// photos against, chosen here and told to the study; the 3D window's status
// line of what lies outside.
class GamutMenu : public QObject {
    Q_OBJECT
public:
    GamutMenu(ProgramContext& app, QMenu* view, QLabel* status, QObject* parent);

    QMenu* Targets = nullptr;
    QAction* PhotoProfileItem = nullptr;
    QAction* FromFileItem = nullptr;
    QAction* WarningColourItem = nullptr;
    QAction* WarningItem = nullptr;

private:
    void Choose(const QString& id);
    void ChooseFile();
    // The items as the study has them, and the status line.
    void Show();

    ProgramContext& app_;
    QActionGroup* group_;
    QLabel* status_;
};
