#include <QClipboard>
#include <QHeaderView>
#include <QIcon>
#include <QTableView>
#include <QTest>

#include "AppContext.h"
#include "CellsModel.h"
#include "CellsWindow.h"
#include "ColorGrid.h"
#include "ImageViewer.h"
#include "PhotoExplorer.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit4.h"
#include "platform/Timer.h"

using namespace testsupport;

// View > Cells: the table of the grid's cells, whose selection and the marks
// of the photo and the 3D view are one.
class CellsWindowTest : public ProgramTest {
    Q_OBJECT

    TForm1* f1 = nullptr;
    TForm4* f4 = nullptr;
    CellsWindow* cells = nullptr;

    QString Column(int column) const {
        QStringList values;
        CellsModel* model = cells->Model();
        for (int row = 0; row < model->rowCount(); ++row)
            values << model->data(model->index(row, column), Qt::DisplayRole).toString();
        return values.join(' ');
    }

    QList<int> SelectedRows() const {
        QList<int> rows;
        for (const QModelIndex& index : cells->Table()->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

private slots:
    void init() {
        StartProgram();
        f1 = app->Form1;
        f4 = app->Form4;
        QVERIFY(HoldStill(app, 10));
        QVERIFY(SavePng(Quarters(), dir->filePath("quarters.png")));
        program->Open(dir->filePath("quarters.png"));
        QVERIFY(app->study.SceneReady());
        f1->CellsItem->trigger();
        cells = f1->CellsView;
        QVERIFY(cells && cells->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(cells));
    }

    void cleanup() { StopProgram(); }

    void rowsBySharesAndSortedByAColumn() {
        QCOMPARE(cells->Model()->rowCount(), 4);
        QCOMPARE(Column(int(CellColumn::Cell)), QStringLiteral("90 900 9 999"));
        QCOMPARE(Column(int(CellColumn::Pixels)), QStringLiteral("1800 1200 900 900"));
        QCOMPARE(Column(int(CellColumn::Share)), QStringLiteral("37.50% 25.00% 18.75% 18.75%"));
        QCOMPARE(Column(int(CellColumn::Running)), QStringLiteral("37.50% 62.50% 81.25% 100.00%"));
        QCOMPARE(Column(int(CellColumn::Axis1)), QStringLiteral("0-28 255-255 0-28 255-255"));
        const QVariant swatch = cells->Model()->data(cells->Model()->index(0, int(CellColumn::Drawn)), Qt::DecorationRole);
        QCOMPARE(swatch.value<QIcon>().pixmap(16, 12, QIcon::Selected).toImage().pixel(8, 6), qRgb(0, 255, 0));
        // A click on the cell column's header sorts by it, lowest first; a second the other way.
        QHeaderView* header = cells->Table()->horizontalHeader();
        const QPoint section(header->sectionViewportPosition(int(CellColumn::Cell)) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section);
        QCOMPARE(Column(int(CellColumn::Cell)), QStringLiteral("9 90 900 999"));
        // The running total is of the order shown.
        QCOMPARE(Column(int(CellColumn::Running)), QStringLiteral("18.75% 56.25% 81.25% 100.00%"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section);
        QCOMPARE(Column(int(CellColumn::Cell)), QStringLiteral("999 900 90 9"));
        // Pixels start with the most.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(int(CellColumn::Pixels)) + 5, header->height() / 2));
        QCOMPARE(Column(int(CellColumn::Pixels)), QStringLiteral("1800 1200 900 900"));
    }

    // Rows selected mark their cells in the photo and the 3D view; a mark
    // made elsewhere selects its rows, through sorts and rebuilds.
    void aRowSelectedMarksItsCell() {
        QTableView* table = cells->Table();
        ImageViewer* viewer = f1->ImageViewer1;
        table->selectRow(1);  // red
        QCOMPARE(app->study.A().Marked.total, 1200u);
        QCOMPARE(f1->Explorer->Text(), QStringLiteral("Marked: 1200 pixels (25.00%)"));
        QVERIFY(f1->ImageViewer1->ShowsInstead());
        QCOMPARE(f4->Scene.Outlines(OutlineSet::Marks).size(), 2u);
        table->selectionModel()->select(cells->Model()->index(3, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(app->study.A().Marked.total, 2100u);  // and white
        if (const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS"); !folder.isEmpty()) {
            QTest::qWait(50);
            cells->grab().save(folder + "/cells-window.png");
            f1->grab().save(folder + "/cells-main.png");
        }
        // A click on a blue pixel of the photo: its row alone.
        const QRect fitted = viewer->FittedRect();
        QTest::mouseClick(viewer, Qt::LeftButton, {},
                          QPoint(fitted.x() + fitted.width() * 65 / 80, fitted.y() + fitted.height() * 10 / 60));
        QCOMPARE(app->study.A().Marked.total, 900u);
        QCOMPARE(SelectedRows(), QList<int>{2});
        // Sorted, the selection stays with its cell.
        table->horizontalHeader()->setSortIndicator(int(CellColumn::Cell), Qt::AscendingOrder);
        QCOMPARE(Column(int(CellColumn::Cell)), QStringLiteral("9 90 900 999"));
        QCOMPARE(SelectedRows(), QList<int>{0});
        QCOMPARE(app->study.A().Marked.total, 900u);
        // A rebuild at another resolution: the table follows, the mark and its row stay.
        f1->MenuItem31->trigger();  // 20
        f4->Timer2Timer();
        QCOMPARE(Column(int(CellColumn::Cell)), QStringLiteral("19 380 7600 7999"));
        QCOMPARE(SelectedRows(), QList<int>{0});
        QCOMPARE(app->study.A().Marked.total, 900u);
        // Esc in the main window ends the mark and the selection with it.
        f1->WholePhotoItem->trigger();
        QVERIFY(SelectedRows().isEmpty());
        QVERIFY(app->study.A().Marks.Empty());
        // A mark made while the window is hidden is selected as it opens.
        cells->hide();
        QTest::mouseClick(viewer, Qt::LeftButton, {}, fitted.topLeft() + QPoint(3, 3));  // red
        f1->CellsItem->trigger();
        QCOMPARE(Column(int(CellColumn::Cell)).section(' ', SelectedRows().value(0, -1), SelectedRows().value(0, -1)),
                 QString::number(CellIndex(0xFFFF0000u, 20)));
        QCOMPARE(SelectedRows().size(), 1);
    }

    // A row added to the selection adds its cell and leaves the rest of the
    // marks as they were, also where they fill only part of a cell.
    void rowsChangeOnlyTheirOwnCells() {
        QImage photo = Quarters();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 50; ++x)
                photo.setPixel(x, y, x < 20 ? 0xFF000000u : 0xFF140000u);  // black, and red 20: one cell at 10, two at 20
        QVERIFY(SavePng(photo, dir->filePath("near.png")));
        program->Open(dir->filePath("near.png"));
        f1->MenuItem31->trigger();  // 20
        f4->Timer2Timer();
        const QRect fitted = f1->ImageViewer1->FittedRect();
        QTest::mouseClick(f1->ImageViewer1, Qt::LeftButton, {}, fitted.topLeft() + QPoint(3, 3));
        QCOMPARE(app->study.A().Marked.total, 1200u);
        f1->MenuItem30->trigger();  // 10: black's cell holds both
        f4->Timer2Timer();
        QCOMPARE(app->study.A().Marked.total, 1200u);
        QCOMPARE(SelectedRows(), QList<int>{0});
        const int white = cells->Model()->RowOf(CellIndex(0xFFFFFFFFu, 10));
        cells->Table()->selectionModel()->select(cells->Model()->index(white, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(app->study.A().Marked.total, 2100u);
        // Let go of every row: no marks.
        cells->Table()->clearSelection();
        QVERIFY(app->study.A().Marks.Empty());
        QCOMPARE(f1->Explorer->Text(), QString());
    }

    // The copy key in the table copies its selected rows as CSV; the main
    // menu's keys do nothing there.
    void copyTheSelectedRows() {
        QTableView* table = cells->Table();
        table->selectRow(2);  // blue
        cells->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(cells));
        table->setFocus();
        QApplication::clipboard()->clear();
        QTest::keySequence(table, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("drawn,mean,cell,R,G,B,pixels,share,running\n"
                                "#0000FF,#0000FF,9,0-28,0-28,255-255,900,18.7500,81.2500\n"));
        QTest::keyClick(table, Qt::Key_2, Qt::ControlModifier);  // HSV in the main window
        QCOMPARE(app->study.Settings().Space, ColorSpace::Rgb);
        QTest::keyClick(table, Qt::Key_Escape);  // Whole photo in the main window
        QCOMPARE(app->study.A().Marked.total, 900u);
        for (QAction* action : cells->findChildren<QAction*>())
            QVERIFY2(!f1->MenuActions().contains(action), qPrintable(action->text()));
    }
};

QTEST_MAIN(CellsWindowTest)
#include "CellsWindowTest.moc"
