// The view "Sensitivity" on the demo site: the sweep runs on a worker thread and the view
// says so meanwhile; the plots come ranked by how much r can change; a click on a best
// point asks for that slider's move; a newer sweep replaces one still running, whose
// numbers are never shown.

#include <QSignalSpy>
#include <QTest>

#include <filesystem>

#include "io/parameter_set.h"
#include "run/sensitivity.h"
#include "run/site.h"
#include "test_paths.h"
#include "ui/plot_view.h"
#include "ui/sensitivity_view.h"
#include "ui_test.h"

namespace lignara::ui {

namespace {

Site demo_site() {
  const std::filesystem::path demo = std::filesystem::path(LIGNARA_EXAMPLES_DIR) / "demo";
  return load_site({(demo / "demo.par").string(), (demo / "climate" / "demo1961.cli").string(),
                    (demo / "demo.crn").string(), 56.0, 2005});
}

// The set a run of the demo evaluates, with soil melting on or off.
ParameterSet run_set(const Site& site, std::int32_t K1) {
  ParameterSet set = site.file_set;
  SliderValues sliders;
  prepare_run_set(set, sliders, K1);
  return set;
}

}  // namespace

class SensitivityViewTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    view_ = std::make_unique<SensitivityView>();
    view_->resize(1145, 760);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
  }
  void cleanup() { view_.reset(); }

  void sweepsOnAWorkerThreadAndRanksThePlots() {
    const Site site = demo_site();
    QSignalSpy finished(view_.get(), &SensitivityView::finished);
    view_->compute(site, run_set(site, 1), 0, YearSet::all(site.NUM()), '.');
    // compute returns at once: the sweep is still running and the view says so.
    QVERIFY(view_->computing());
    QVERIFY2(view_->status().startsWith(QStringLiteral("Computing the sensitivity")),
             qPrintable(view_->status()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QVERIFY(!view_->computing());
    QVERIFY2(
        view_->status().startsWith(QStringLiteral("Sensitivity of the last run over 44 years")),
        qPrintable(view_->status()));

    // Soil melting on: all 22 sliders are swept, each over about 50 values.
    const std::vector<SweepCurve>& curves = view_->curves();
    QCOMPARE(curves.size(), std::size_t{22});
    QVERIFY(view_->table().complete);
    for (std::size_t k = 1; k < curves.size(); ++k) {
      QVERIFY2(curves[k - 1].r_range >= curves[k].r_range, curves[k].name.c_str());
    }
    QVERIFY(curves.front().r_range > curves.back().r_range);
    // The plot's first panel is the slider the table ranks first.
    QCOMPARE(curves.front().name, std::string(ranked_by_r_range(view_->table()).front()->name()));
    // Every plot with an r has its best point drawn, inside the view.
    QCOMPARE(view_->targets().size(), curves.size());
    for (const SweepTarget& t : view_->targets()) {
      QVERIFY(view_->plot()->rect().contains(t.x, t.y));
    }
    // The CSV behind the chart is the table lignara-run --sensitivity writes.
    QCOMPARE(view_->data_csv(), format_sensitivity_csv(view_->table()));
    // The pointer on a best point names it.
    const SweepTarget& first = view_->targets().front();
    QVERIFY(view_->plot()->hover_text(QPoint(first.x, first.y)).contains(QStringLiteral("best")));
  }

  void aClickOnABestPointAsksToMoveThatSlider() {
    const Site site = demo_site();
    QSignalSpy finished(view_.get(), &SensitivityView::finished);
    view_->compute(site, run_set(site, 0), 0, YearSet::all(site.NUM()), '.');
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    // Without soil melting the three soil-thaw sliders are not swept, and the solar
    // coefficient, swept as lignara-run sweeps it, gets no plot: its slider is covered,
    // and a click on its best point would move a slider the page does not offer.
    QCOMPARE(view_->table().parameters.size(), std::size_t{19});
    QCOMPARE(view_->curves().size(), std::size_t{18});
    for (const SweepCurve& c : view_->curves()) QVERIFY(c.name != "P31_TB");

    QSignalSpy moves(view_.get(), &SensitivityView::move_slider);
    const SweepTarget& t = view_->targets().at(2);
    // A click beside the point does nothing.
    QTest::mouseClick(view_->plot(), Qt::LeftButton, {}, QPoint(t.x + 20, t.y));
    QCOMPARE(moves.count(), 0);
    QTest::mouseClick(view_->plot(), Qt::LeftButton, {}, QPoint(t.x + 2, t.y - 1));
    QCOMPARE(moves.count(), 1);
    const SweepCurve& c = view_->curves()[t.curve];
    QCOMPARE(moves.at(0).at(0).toString(), QString::fromStdString(c.name));
    QCOMPARE(moves.at(0).at(1).toDouble(), c.values[*best_point(c)]);
  }

  void aNewerSweepReplacesOneStillRunning() {
    const Site site = demo_site();
    QSignalSpy finished(view_.get(), &SensitivityView::finished);
    view_->compute(site, run_set(site, 1), 0, YearSet::all(site.NUM()), '.');
    view_->compute(site, run_set(site, 0), 0, YearSet{1, 22}, '.');
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    // Give a late report of the first sweep every chance to arrive: it must change nothing.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(view_->curves().size(), std::size_t{18});
    QCOMPARE(view_->table().years.count(), 22);

    // Cancelled: nothing more is reported, and the view shows the sweep it had.
    view_->compute(site, run_set(site, 1), 0, YearSet::all(site.NUM()), '.');
    view_->cancel();
    QVERIFY(!view_->computing());
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(view_->curves().size(), std::size_t{18});
  }

 private:
  std::unique_ptr<SensitivityView> view_;
};

}  // namespace lignara::ui

LIGNARA_UI_TEST(lignara::ui::SensitivityViewTest);
#include "sensitivity_view_test.moc"
