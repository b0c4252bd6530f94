/*
 * Carries out the program's dialogs with Qt's widgets. Messages, errors and confirmations all go
 * through ShowBox, which has FitForBox shorten lines too wide for the screen. The choosers run
 * modally and use their reference arguments both ways: the value passed in is the starting point,
 * and it is replaced only when the user accepts. On cancel they return false and leave it as it
 * was.
 */
#include "Dialogs.h"

#include <algorithm>

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>

#include "FolderImages.h"
#include "Shell.h"

namespace {

// The text with every line narrow enough for a box on the screen: what is
// too long (a quoted name first, else the longest word) loses its middle.
QString FitForBox(const QString& text, const QWidget* parent) {
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    // Three fifths of the screen: 1920 pixels allow lines of 1152.
    const int limit = screen ? screen->availableGeometry().width() * 3 / 5 : 1000;
    // Measured in the message box's own font, which may differ from the application's.
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        for (int round = 0; round < 8 && metrics.horizontalAdvance(line) > limit; ++round) {
            // The quoted form is tried first, so a quoted name with spaces is one part. Quoted
            // names and words then compete by number of characters, and the earlier wins a tie.
            static const QRegularExpression parts(QStringLiteral("\"[^\"]+\"|\\S+"));
            QRegularExpressionMatch longest;
            for (auto it = parts.globalMatch(line); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (!longest.hasMatch() || m.capturedLength() > longest.capturedLength())
                    longest = m;
            }
            if (!longest.hasMatch())
                break;
            // Each round shortens one part by what the line has too much. A line of 1400 against
            // 1152 is 248 over, so a part 900 wide gets 652. No part is cut below the width of
            // twelve m's, so a line of many parts may need several rounds, and after eight it is
            // left as it is.
            const int excess = metrics.horizontalAdvance(line) - limit;
            const int room = std::max(metrics.horizontalAdvance(QStringLiteral("m")) * 12,
                                      metrics.horizontalAdvance(longest.captured()) - excess);
            line.replace(longest.capturedStart(), longest.capturedLength(),
                         metrics.elidedText(longest.captured(), Qt::ElideMiddle, room));
        }
    return lines.join(QLatin1Char('\n'));
}

int ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, QStringLiteral("Kelvaro"), FitForBox(text, parent), buttons, parent);
    box.setDefaultButton(defaultButton);
    // What had to be shortened is there whole, a click away.
    if (box.text() != text)
        box.setDetailedText(text);
    return box.exec();
}

}  // namespace

void QtDialogs::ShowMessage(QWidget* parent, const QString& text) {
    ShowBox(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::ShowError(QWidget* parent, const QString& text) {
    ShowBox(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

// Every file is offered at first, as ever; the photo filters are a choice away.
bool QtDialogs::OpenFile(QWidget* parent, QString& fileName) {
    QFileDialog dialog(parent, QString(), fileName, PhotoFileFilters().join(QStringLiteral(";;")));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The name must be among the filters passed to the dialog, or the selection has no effect.
    dialog.selectNameFilter(AllFilesFilter);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

bool QtDialogs::OpenProfile(QWidget* parent, QString& fileName) {
    QFileDialog dialog(parent, QStringLiteral("Profile from file"), fileName,
                       QStringLiteral("ICC profiles (*.icc *.icm *.ICC *.ICM);;All files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

void QtDialogs::ShellOpen(const QString& fileOrAddress) {
    // The "://" alone tells an address from a file path.
    if (fileOrAddress.contains(QLatin1String("://")))
        ShellOpenUrl(fileOrAddress);
    else
        ShellOpenFile(fileOrAddress);
}

bool QtDialogs::SaveFile(QWidget* parent, const QString& title, const QStringList& filters, const QString& ending,
                         QString& fileName, int& filter) {
    QFileDialog dialog(parent, title, fileName, filters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added before the dialog asks about an existing file, so it asks about
    // the file that will be written.
    dialog.setDefaultSuffix(ending.startsWith(QLatin1Char('.')) ? ending.mid(1) : ending);
    // An index outside the list leaves the dialog's own first choice.
    if (filter >= 0 && filter < filters.size())
        dialog.selectNameFilter(filters[filter]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    // A filter name not found gives -1, which becomes 0, so the caller always gets an index from 0
    // up.
    filter = std::max<int>(0, int(filters.indexOf(dialog.selectedNameFilter())));
    return true;
}

bool QtDialogs::Confirm(QWidget* parent, const QString& text) {
    // No is the default, so Enter declines, and any answer but Yes counts as a refusal.
    return ShowBox(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

// A grey is all the background takes: a slider and a number from 0 to 255,
// and the grey itself beside them.
bool QtDialogs::ChooseGrey(QWidget* parent, int& level) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("GreyChooser"));
    dialog.setWindowTitle(QStringLiteral("Background grey"));
    auto* slider = new QSlider(Qt::Horizontal, &dialog);
    auto* number = new QSpinBox(&dialog);
    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("GreyPreview"));
    preview->setMinimumSize(64, 48);
    // Without this the label would not paint the background colour that show gives it.
    preview->setAutoFillBackground(true);
    preview->setFrameShape(QFrame::Box);
    slider->setRange(0, 255);
    number->setRange(0, 255);
    auto show = [preview](int grey) {
        QPalette palette = preview->palette();
        palette.setColor(QPalette::Window, QColor(grey, grey, grey));
        preview->setPalette(palette);
    };
    // The slider and the number set each other. This ends by itself, as setting a value already
    // held emits nothing: the slider moves to 100, the number follows, and the slider is already
    // at 100.
    QObject::connect(slider, &QSlider::valueChanged, number, &QSpinBox::setValue);
    QObject::connect(number, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    QObject::connect(number, &QSpinBox::valueChanged, preview, show);
    // Set after the connections, so the slider and the preview follow. A level outside 0 to 255 is
    // brought to the nearer end.
    number->setValue(std::clamp(level, 0, 255));
    // Needed for level 0: the number starts at 0, so setting it emits no change and the preview
    // would keep its default colour.
    show(number->value());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QGridLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Grey level (0 black, 255 white):"), &dialog), 0, 0, 1, 2);
    layout->addWidget(slider, 1, 0);
    layout->addWidget(number, 1, 1);
    layout->addWidget(preview, 0, 2, 2, 1);
    layout->addWidget(buttons, 2, 0, 1, 3);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The number and the slider agree by now, so either could be read.
    level = number->value();
    return true;
}

bool QtDialogs::ChooseColour(QWidget* parent, const QString& title, std::uint32_t& colour) {
    // The alpha passed in is ignored and the result is opaque: 0x80112233, accepted unchanged,
    // comes back as 0xFF112233.
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(colour), parent, title);
    // Cancelling the colour dialog gives an invalid colour.
    if (!chosen.isValid())
        return false;
    colour = 0xFF000000u | (chosen.rgb() & 0xFFFFFFu);
    return true;
}
