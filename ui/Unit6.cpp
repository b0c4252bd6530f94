#include "Unit6.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "AppContext.h"
#include "Unit1.h"

TForm6::TForm6(AppContext& app) : app_(app) {
    setWindowTitle(QStringLiteral("History"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(808, 383);
    auto* layout = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    layout->addWidget(ListBox1);
}

void TForm6::AddFilenameExecute() {
    const QString path = app_.Form1->OpenDialog1.FileName;
    for (int i = ListBox1->count() - 1; i >= 0; --i)
        if (ListBox1->item(i)->text() == path)
            delete ListBox1->takeItem(i);
    ListBox1->addItem(path);
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}
