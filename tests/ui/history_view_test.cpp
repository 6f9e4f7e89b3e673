// The view "Run history" on its own: one row per recorded run with its change and
// statistics, picking a row asks for that run, recording never does, and the CSV is the
// history's.

#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "ui/history_view.h"
#include "ui_test.h"

namespace lignara::ui {

namespace {
HistoryEntry entry(const char* time, double p1, Comparison c) {
  HistoryEntry e;
  e.time = time;
  e.comparison = c;
  e.sliders.P1_TB.TB = p1;
  e.sliders.P1_TB.L = true;
  return e;
}
}  // namespace

class HistoryViewTest : public QObject {
  Q_OBJECT

 private slots:
  void rowsShowEachRunAndItsChange() {
    HistoryView view;
    QSignalSpy restore(&view, &HistoryView::restore);
    view.record(entry("10:00:01", 5, {0.39, 54.5, 0.34}));
    view.record(entry("10:00:09", 6.5, {0.41, 56.81818, 0.33}));
    QCOMPARE(restore.count(), 0);
    QTableWidget* t = view.table();
    QCOMPARE(t->rowCount(), 2);
    const QStringList second = {t->item(1, 0)->text(), t->item(1, 1)->text(),
                                t->item(1, 2)->text(), t->item(1, 3)->text(),
                                t->item(1, 4)->text(), t->item(1, 5)->text()};
    QCOMPARE(second, (QStringList{"2", "10:00:09", QStringLiteral("T1 5 \u2192 6.5 \u00b0C"), "0.4100",
                                  "56.82%", "0.3300"}));
    QCOMPARE(t->item(0, 2)->text(), QStringLiteral("first run"));
    // The CSV carries the same words as the table.
    QVERIFY(QString::fromStdString(view.data_csv())
                .contains(QStringLiteral("2,10:00:09,T1 5 \u2192 6.5 \u00b0C,0.41,")));
  }

  // Each change in the words of the slider page and the inputs by their files' names.
  void changesAreWordedForTheUser() {
    HistoryEntry a = entry("10:00:01", 5, {});
    a.inputs.FILENAME_1 = "/data/demo.par";
    a.sliders.P13_TB = {800, 0, false};
    HistoryEntry b = a;
    b.inputs.FILENAME_1 = "/data/site two.par";
    b.sliders.P13_TB = {1400, 0, true};
    b.K1 = 1;
    QCOMPARE(QString::fromStdString(worded_change(&a, b)),
             QStringLiteral("parameter file demo.par \u2192 site two.par, soil melting on, "
                            "Root depth 800 \u2192 1400 mm"));
    HistoryEntry back = b;
    back.sliders.P13_TB = {800, 0, false};
    QCOMPARE(QString::fromStdString(worded_change(&b, back)),
             QStringLiteral("Root depth 1400 \u2192 800 mm (file value)"));
    QCOMPARE(worded_change(&b, b), std::string("no change"));
    QCOMPARE(worded_change(nullptr, b), std::string("first run"));
  }

  void pickingARowAsksForThatRunEvenTwice() {
    HistoryView view;
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (int k = 0; k < 3; ++k) view.record(entry("10:00:00", 5 + k, {0.3 + k * 0.01, 50, 0.3}));
    QSignalSpy restore(&view, &HistoryView::restore);
    QTableWidget* t = view.table();
    const QRect cell = t->visualItemRect(t->item(1, 1));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(restore.count(), 1);
    QCOMPARE(restore.at(0).at(0).toInt(), 1);
    // The rerun it starts adds a row and lets go of the pick, so the same row works again.
    view.record(entry("10:00:05", 6, {0.31, 50, 0.3}));
    QVERIFY(t->selectedItems().isEmpty());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(restore.count(), 2);
    QCOMPARE(restore.at(1).at(0).toInt(), 1);
  }
};

}  // namespace lignara::ui

LIGNARA_UI_TEST(lignara::ui::HistoryViewTest);
#include "history_view_test.moc"
