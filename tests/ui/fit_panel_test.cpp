// The fit panel of the main window, driven like a user would: the demo site is calculated,
// then FIT searches on its worker thread while the test keeps the event loop turning, as
// the window would. Every test works on its own copy of the demo site.

#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "demo_window.h"
#include "fake_dialogs.h"
#include "fit/fit_command.h"
#include "io/parameter_file.h"
#include "io/parameter_set.h"
#include "test_paths.h"
#include "ui/graphunit.h"
#include "ui/mainunit.h"
#include "ui/slider_table.h"
#include "ui/track_bar.h"

namespace fs = std::filesystem;
using lignara::TGraphform;
using lignara::TMainform;
using lignara::test::FakeDialogs;

namespace {

// The set a run used, as its result keeps it.
lignara::ParameterSet result_set(const lignara::ProgramState& state) {
  lignara::ParameterSet set;
  set.P = state.result.P_RES;
  set.PC = state.result.PC_RES;
  set.K = state.result.K_RES;
  return set;
}

// The slider values that stand for the slider slots of `set`.
lignara::SliderValues slider_values_of(const lignara::ParameterSet& set) {
  lignara::SliderValues values;
  for (const lignara::SliderBinding& b : lignara::kSliderBindings) {
    (values.*(b.member)).TB = lignara::slot_value(set, b);
    (values.*(b.member)).L = true;
  }
  return values;
}

// The demo's calibration years by default: 1961 to 1982, the first 22 of 44 processed years.
constexpr lignara::YearSet kFirstHalf{1, 22};

double calibration_r(const lignara::ProgramState& s) {
  return lignara::period_statistics(s.ANOTHER_GR_MIDDLE, s.GR_INI, s.YEARS_ARRAY, kFirstHalf)
      .comparison.C_COEF;
}

int par_files_under(const fs::path& folder) {
  int n = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.path().extension() == ".par") ++n;
  }
  return n;
}

}  // namespace

class FitPanelTest : public QObject, lignara::test::DemoWindow {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();

  void fit_waits_for_a_completed_run();
  void fit_moves_the_sliders_to_a_better_set_and_reruns();
  void cancel_stops_within_a_second_and_keeps_the_best_set();
  void closing_the_window_ends_a_running_fit();
  void free_sliders_default_as_lignara_fit_and_only_they_move();
  void calibration_years_that_split_the_verification_are_refused();

 private:
  QString shown_boxes() const {
    QString all;
    for (const auto& b : dialogs_->boxes) all += b.title + QStringLiteral(": ") + b.text + '\n';
    return all;
  }
  void calculate_demo() const;
  void start_fit(int evaluations) const;
  bool fit_ended() const { return !main_->fit_running(); }
  std::array<int, lignara::ui::kSliderCount> positions() const;
  // Every slider stands where "CALCULATION" puts it for the set of the last run.
  void sliders_stand_on_the_run_set() const;
};

void FitPanelTest::initTestCase() {
  make_root("fit_panel_test");
}

void FitPanelTest::init() {
  open_windows();
}

void FitPanelTest::cleanup() {
  close_windows();
}

void FitPanelTest::cleanupTestCase() {
  remove_root();
}

void FitPanelTest::calculate_demo() const {
  fill_demo_fields();
  click("Button7");
}

void FitPanelTest::start_fit(int evaluations) const {
  child<QSpinBox>("FitEvaluations")->setValue(evaluations);
  click("FitButton");
}

std::array<int, lignara::ui::kSliderCount> FitPanelTest::positions() const {
  std::array<int, lignara::ui::kSliderCount> p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i] = main_->track_bar(lignara::ui::kSliders[i].name)->value();
  }
  return p;
}

void FitPanelTest::sliders_stand_on_the_run_set() const {
  const lignara::SliderValues fitted = slider_values_of(result_set(main_->state()));
  for (const lignara::ui::SliderSpec& s : lignara::ui::kSliders) {
    QCOMPARE(main_->track_bar(s.name)->value(), lignara::ui::position_after_run(s, fitted));
  }
}

void FitPanelTest::fit_waits_for_a_completed_run() {
  auto* fit = child<QPushButton>("FitButton");
  QVERIFY(!fit->isEnabled());
  QVERIFY(fit->toolTip().contains(QStringLiteral("CALCULATION")));
  QVERIFY(child<QLineEdit>("FitFirstYear")->text().isEmpty());
  QVERIFY(child<QLineEdit>("FitLastYear")->text().isEmpty());

  // A run that fails gives nothing to fit.
  child<QLineEdit>("Edit7")->setText(QStringLiteral("north"));
  click("Button7");
  QCOMPARE(dialogs_->errors().size(), std::size_t{1});
  QVERIFY(!fit->isEnabled());

  dialogs_->boxes.clear();
  calculate_demo();
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  QVERIFY(fit->isEnabled());
  QVERIFY(!fit->toolTip().contains(QStringLiteral("needs")));
  QVERIFY(!child<QPushButton>("FitCancel")->isEnabled());
  QCOMPARE(child<QLineEdit>("FitFirstYear")->text(), QStringLiteral("1961"));
  QCOMPARE(child<QLineEdit>("FitLastYear")->text(), QStringLiteral("1982"));
  QCOMPARE(child<QSpinBox>("FitEvaluations")->value(), 10000);
}

void FitPanelTest::fit_moves_the_sliders_to_a_better_set_and_reruns() {
  calculate_demo();
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  const double r_before = calibration_r(main_->state());
  const auto before = positions();
  const QString status_before = child<QLabel>("FitStatus")->text();

  start_fit(300);
  QVERIFY(main_->fit_running());
  QVERIFY(!child<QPushButton>("FitButton")->isEnabled());
  QVERIFY(!child<QPushButton>("Button7")->isEnabled());
  QVERIFY(child<QPushButton>("FitCancel")->isEnabled());
  QVERIFY(QTest::qWaitFor([this] { return fit_ended(); }, 60000));
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));

  auto* progress = child<QProgressBar>("FitProgress");
  QCOMPARE(progress->maximum(), 300);
  QCOMPARE(progress->value(), 300);
  const QString status = child<QLabel>("FitStatus")->text();
  QVERIFY(status != status_before);
  QVERIFY2(status.contains(QStringLiteral("done after 300 evaluations")), qPrintable(status));
  QVERIFY(child<QPushButton>("FitButton")->isEnabled());
  QVERIFY(child<QPushButton>("Button7")->isEnabled());
  QVERIFY(!child<QPushButton>("FitCancel")->isEnabled());

  // The search starts from the set of the last run, so the rerun is no worse on the
  // calibration years, and the sliders stand on the fitted set.
  const double r_after = calibration_r(main_->state());
  QVERIFY2(r_after >= r_before - 1e-9, qPrintable(QStringLiteral("%1 < %2").arg(r_after).arg(r_before)));
  QVERIFY(positions() != before);
  sliders_stand_on_the_run_set();

  // The labels show the rerun's statistics.
  const QString statistics = child<QLabel>("FitStatistics")->text();
  QVERIFY2(statistics.contains(QString::fromStdString(
               fmt::format("Calibration 1961-1982: r {:.4f}", r_after))),
           qPrintable(statistics));
  QVERIFY2(statistics.contains(QString::fromStdString(
               fmt::format("All years 1961-2005: r {:.4f}", main_->state().C_COEF))),
           qPrintable(statistics));
  QVERIFY(statistics.contains(QStringLiteral("Verification 1984-2005")));

  // The fit wrote no parameter file; SAVE RESULT saves the fitted set.
  QCOMPARE(par_files_under(site_), 1);
  dialogs_->save_answers.push_back(q(site_ / "fitted"));
  click("Button8");
  lignara::ParameterSet saved;
  std::string filt;
  lignara::read_parameter_file((site_ / "fitted.par").string(), saved, filt);
  const lignara::ParameterSet fitted = result_set(main_->state());
  // The file keeps C1 to two decimals; the other values lose less.
  for (const lignara::SliderBinding& b : lignara::kSliderBindings) {
    const double want = lignara::slot_value(fitted, b);
    QVERIFY2(std::abs(lignara::slot_value(saved, b) - want) <= 0.005 + 1e-4 * std::abs(want),
             b.name.data());
  }
}

void FitPanelTest::cancel_stops_within_a_second_and_keeps_the_best_set() {
  calculate_demo();
  const lignara::ResultSet before = main_->state().result;
  const auto positions_before = positions();
  const QImage chart_before = graph_->Image1().image().copy();
  start_fit(100000);
  auto* progress = child<QProgressBar>("FitProgress");
  QVERIFY(QTest::qWaitFor([progress] { return progress->value() >= 1000; }, 60000));
  // While the search runs, the index chart shows the best set so far.
  QVERIFY(QTest::qWaitFor([&] { return graph_->Image1().image() != chart_before; }, 5000));
  QVERIFY(main_->fit_running());

  QElapsedTimer clock;
  clock.start();
  click("FitCancel");
  QVERIFY(QTest::qWaitFor([this] { return fit_ended(); }, 5000));
  QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));

  QVERIFY(progress->value() < 100000);
  QVERIFY(child<QLabel>("FitStatus")->text().contains(QStringLiteral("cancelled")));
  // The best set found so far was run and the sliders moved to it.
  QVERIFY(!(main_->state().result == before));
  QVERIFY(positions() != positions_before);
  sliders_stand_on_the_run_set();
  QVERIFY(child<QLabel>("FitStatistics")->text().contains(QString::fromStdString(
      fmt::format("All years 1961-2005: r {:.4f}", main_->state().C_COEF))));
  QVERIFY(child<QPushButton>("FitButton")->isEnabled());
}

void FitPanelTest::closing_the_window_ends_a_running_fit() {
  calculate_demo();
  start_fit(1000000);
  auto* progress = child<QProgressBar>("FitProgress");
  QVERIFY(QTest::qWaitFor([progress] { return progress->value() > 0; }, 60000));
  QElapsedTimer clock;
  clock.start();
  main_.reset();
  QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
  // What the ended search posted to the window is dropped with it.
  QTest::qWait(50);
}

void FitPanelTest::calibration_years_that_split_the_verification_are_refused() {
  calculate_demo();
  child<QLineEdit>("FitFirstYear")->setText(QStringLiteral("1970"));
  child<QLineEdit>("FitLastYear")->setText(QStringLiteral("1990"));
  click("FitButton");
  QVERIFY(!main_->fit_running());
  QCOMPARE(dialogs_->errors().size(), std::size_t{1});
  QVERIFY2(dialogs_->errors().front().text.contains(QStringLiteral("verification")),
           qPrintable(shown_boxes()));
  QVERIFY(child<QPushButton>("FitButton")->isEnabled());
  QCOMPARE(child<QLabel>("FitStatistics")->text(), QString());
}

void FitPanelTest::free_sliders_default_as_lignara_fit_and_only_they_move() {
  const auto free = [this](const char* slider) {
    return child<QCheckBox>(qPrintable(QStringLiteral("FitFree") + QLatin1String(slider)));
  };
  // The soil thaw (TrackBar16..18) and the solar slider (TrackBar25) are free only with
  // "Soil Melting".
  const char* const thaw[] = {"TrackBar16", "TrackBar17", "TrackBar18", "TrackBar25"};
  for (const char* s : thaw) QVERIFY2(!free(s)->isChecked(), s);
  QVERIFY(free("TrackBar1")->isChecked());
  QVERIFY(free("TrackBar21")->isChecked());
  child<QCheckBox>("CheckBox1")->setChecked(true);
  calculate_demo();
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  for (const char* s : thaw) QVERIFY2(free(s)->isChecked(), s);

  // Only T1 free: every other slider slot keeps the value of the last run.
  for (const lignara::ui::SliderSpec& s : lignara::ui::kSliders) {
    free(s.name.data())->setChecked(s.name == "TrackBar1");
  }
  const lignara::ParameterSet before = result_set(main_->state());
  start_fit(300);
  QVERIFY(QTest::qWaitFor([this] { return fit_ended(); }, 60000));
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  const lignara::ParameterSet after = result_set(main_->state());
  for (const lignara::SliderBinding& b : lignara::kSliderBindings) {
    if (b.name == "P1_TB") {
      QVERIFY(lignara::slot_value(after, b) != lignara::slot_value(before, b));
    } else {
      QVERIFY2(lignara::slot_value(after, b) == lignara::slot_value(before, b), b.name.data());
    }
  }
  // A later run with the same switch keeps the user's choice.
  calculate_demo();
  QVERIFY(!free("TrackBar2")->isChecked());

  // No slider free: nothing to search.
  free("TrackBar1")->setChecked(false);
  click("FitButton");
  QVERIFY(!main_->fit_running());
  QCOMPARE(dialogs_->errors().size(), std::size_t{1});
}

QTEST_MAIN(FitPanelTest)
#include "fit_panel_test.moc"
