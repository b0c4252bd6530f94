/*
 * Offers the gamut targets and the out-of-gamut warning in the View menu and hands each choice to
 * the study. The study holds the state: its GamutChanged, PhotoOpened and Rebuilt signals all lead
 * to Show, which sets the checks, the file item's text and the status line from it. A choice that
 * is cancelled or fails also ends in Show, to undo the check the click has already moved.
 */
#include "GamutMenu.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

#include "ProgramContext.h"
#include "Files.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"

namespace {

// The menu's targets and the study's names for them.
const struct {
    const char* text;
    // Passed to SetGamut and compared with GamutId, so it must match the study's spelling. The
    // constructor also finds PhotoProfileItem by "photo".
    const char* id;
} Choices[] = {{"None", ""},
               {"sRGB", "srgb"},
               {"Display P3", "display-p3"},
               {"Adobe RGB (1998)", "adobe-rgb"},
               {"Rec. 2020", "rec2020"},
               {"The photo's profile", "photo"}};

}  // namespace

GamutMenu::GamutMenu(ProgramContext& app, QMenu* view, QLabel* status, QObject* parent)
    : QObject(parent), app_(app), group_(new QActionGroup(this)), status_(status) {
    view->addSeparator();
    Targets = view->addMenu(QStringLiteral("Gamut"));
    for (const auto& c : Choices) {
        QAction* item = Targets->addAction(QString::fromUtf8(c.text));
        item->setCheckable(true);
        item->setData(QString::fromLatin1(c.id));
        item->setChecked(*c.id == '\0');
        // The group is exclusive, so checking one target unchecks the one before.
        group_->addAction(item);
        const QString id = QString::fromLatin1(c.id);
        // The triggered signal comes from the user's choice, not from setChecked, so Show can move
        // the check without choosing a target again.
        connect(item, &QAction::triggered, this, [this, id] { RunGuarded(app_.dialogs, nullptr, [&] { Choose(id); }); });
        if (id == QLatin1String("photo"))
            PhotoProfileItem = item;
    }
    FromFileItem = Targets->addAction(QStringLiteral("Profile from file..."));
    FromFileItem->setCheckable(true);
    group_->addAction(FromFileItem);
    connect(FromFileItem, &QAction::triggered, this,
            [this] { RunGuarded(app_.dialogs, nullptr, [this] { ChooseFile(); }); });
    WarningItem = view->addAction(QStringLiteral("Gamut warning"));
    WarningItem->setCheckable(true);
    WarningItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+G")));
    connect(WarningItem, &QAction::toggled, this, [this](bool on) {
        RunGuarded(app_.dialogs, nullptr, [&] {
            const BusyCursor busy;
            app_.study.SetGamutWarning(on);
        });
    });
    WarningColourItem = view->addAction(QStringLiteral("Gamut warning colour..."));
    connect(WarningColourItem, &QAction::triggered, this, [this] {
        RunGuarded(app_.dialogs, nullptr, [this] {
            Argb colour = app_.study.GamutWarningColour();
            if (app_.dialogs.ChooseColour(nullptr, QStringLiteral("Gamut warning colour"), colour))
                app_.study.SetGamutWarningColour(colour);
        });
    });
    const auto show = [this] { RunGuarded(app_.dialogs, nullptr, [this] { Show(); }); };
    connect(&app_.study, &Study::GamutChanged, this, show);
    connect(&app_.study, &Study::PhotoOpened, this, show);
    connect(&app_.study, &Study::Rebuilt, this, show);
    Show();
}

void GamutMenu::Choose(const QString& id) {
    const BusyCursor busy;
    app_.study.SetGamut(id);
}

void GamutMenu::ChooseFile() {
    // A target from a file has its path as id, so the dialog starts from the profile in use.
    QString path = app_.study.GamutId();
    if (!app_.dialogs.OpenProfile(nullptr, path)) {
        Show();  // the choice before stays
        return;
    }
    QByteArray icc;
    QString why;
    std::shared_ptr<const GamutTarget> target;
    if (ReadRegularFile(path, icc, why, MaxIccBytes + 1))
        target = GamutTarget::FromIcc(icc, QFileInfo(path).fileName(), why);
    // Either the reading or the parsing has failed; both report their reason in why.
    if (!target) {
        // Before the error box, so the menu is already right while the box waits.
        Show();
        app_.dialogs.ShowError(nullptr, QStringLiteral("%1: %2").arg(path, why));
        return;
    }
    const BusyCursor busy;
    app_.study.SetGamut(path, target);
}

void GamutMenu::Show() {
    const Study& study = app_.study;
    const auto& profile = study.A().Profile;
    PhotoProfileItem->setEnabled(profile && profile->kind() == ColourProfile::Kind::Managed);
    const QString id = study.GamutId();
    // An id such as "srgb" checks its own item. A file's path matches none, so the file item is
    // checked and bears the target's name.
    bool builtIn = false;
    for (QAction* item : group_->actions())
        if (item != FromFileItem && item->data().toString() == id) {
            item->setChecked(true);
            builtIn = true;
        }
    if (!builtIn)
        FromFileItem->setChecked(true);
    FromFileItem->setText(builtIn ? QStringLiteral("Profile from file...")
                                  : QStringLiteral("Profile from file: %1").arg(study.Gamut()->Name()));
    // Setting the check emits toggled, which passes the study the value it already holds.
    if (WarningItem->isChecked() != study.GamutWarning())
        WarningItem->setChecked(study.GamutWarning());
    const QString text = study.GamutText();
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}
