// The fit panel of the main window, driven like a user would: the demo site is calculated,
// then FIT searches on its worker thread while the test keeps the event loop turning, as
// the window would. Every test works on its own copy of the demo site.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "demo_window.h"
#include "fake_dialogs.h"
#include "fit/fit_assessment.h"
#include "fit/fit_start.h"
#include "fit/optimiser.h"
#include "fit/period_statistics.h"
#include "io/parameter_set.h"
#include "run/rerun.h"
#include "test_paths.h"
#include "fit/fit_command.h"
#include "ui/fit_panel.h"
#include "ui/scatter_view.h"
#include "ui/slider_page.h"
#include "ui/graphunit.h"
#include "ui/mainunit.h"
#include "ui/slider_table.h"
#include "ui/track_bar.h"
#include "ui_test.h"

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
  return lignara::period_statistics(s.ANOTHER_GR_MIDDLE, s.GR_INI, s.YEARS_ARRAY, kFirstHalf,
                                   kFirstHalf, false)
      .comparison.C_COEF;
}

// A run through the core alone, as lignara-run does it: no window, no message.
class SilentView final : public lignara::RunView {
 public:
  void show_chart_window() override {}
  void set_label(lignara::StatLabel, std::string_view, lignara::Rgb) override {}
  void message_box(std::string_view, std::string_view) override {}
  void warning(std::string_view) override {}
};

// Two values that should be the same double, to every digit.
QString unequal(double got, double want) {
  return QStringLiteral("%1 != %2").arg(got, 0, 'g', 17).arg(want, 0, 'g', 17);
}

// What a reader sees of a rich-text label.
QString plain_text(const QLabel* label) {
  QTextDocument document;
  document.setHtml(label->text());
  return document.toPlainText();
}

// A p as the panel shows it.
std::string p_shown(const std::optional<double>& p) {
  if (!p) return "n/a";
  return *p < 0.001 ? "< 0.001" : fmt::format("{:.3f}", *p);
}

int par_files_under(const fs::path& folder) {
  int n = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.path().extension() == ".par") ++n;
  }
  return n;
}

}  // namespace

class FitPanelTest : public lignara::test::DemoWindow {
  Q_OBJECT

 private slots:
  void fit_waits_for_a_completed_run();
  void fit_moves_the_sliders_to_a_better_set_and_reruns();
  void fitted_values_are_kept_exactly_by_every_later_run();
  void cancel_stops_within_a_second_and_keeps_the_best_set();
  void closing_the_window_ends_a_running_fit();
  void free_sliders_default_as_lignara_fit_and_only_they_move();
  void calibration_years_that_split_the_verification_are_refused();
  void a_search_the_data_cannot_carry_is_refused_before_it_starts();
  void messages_name_the_panels_controls();
  void an_ensemble_shows_its_band_and_intervals_until_a_slider_moves();
  void an_ensemble_the_calibration_years_cannot_resample_is_refused();
  void other_inputs_clear_the_last_fit();

 private:
  // The start lignara-fit would make of the panel's inputs: the last run's and the
  // calibration years in the fields.
  lignara::FitStart fit_start_of_panel() const;
  // The statistics text holds what assess_fit makes of the run that followed the fit: the
  // model's r and p per period, the baseline's predictor and every warning.
  void statistics_show_the_assessment() const;
  void start_fit(int evaluations) const;
  bool fit_ended() const { return !main_->fit_running(); }
  std::array<int, lignara::ui::kSliderCount> positions() const;
  // Every slider variable holds the fitted set's value to the bit, and its slider stands
  // at the step nearest it.
  void sliders_hold_the_fitted_set() const;
};

lignara::FitStart FitPanelTest::fit_start_of_panel() const {
  lignara::FitInputs f;
  f.in = lignara::last_inputs(main_->state());
  f.soil_melting = main_->state().K1 == 1;
  f.mean_rates = main_->state().MEAN_RATES == 1;
  f.fixed = lignara::marked_sliders(result_set(main_->state()));
  f.calibrate =
      (child<QLineEdit>("FitFirstYear")->text() + '-' + child<QLineEdit>("FitLastYear")->text())
          .toStdString();
  SilentView view;
  std::optional<lignara::FitStart> start = lignara::prepare_fit(f, view);
  if (!start) qFatal("the demo cannot be fitted");
  return std::move(*start);
}

void FitPanelTest::statistics_show_the_assessment() const {
  const auto* panel = child<lignara::ui::FitPanel>("FitPanel");
  QVERIFY(panel->fitted_set().has_value());
  const lignara::FitStart start = fit_start_of_panel();
  std::vector<lignara::FittedValue> fitted;
  for (const lignara::ui::SliderSpec& s : lignara::ui::kSliders) {
    if (!child<QCheckBox>(qPrintable(QStringLiteral("FitFree") + QLatin1String(s.name.data())))
             ->isChecked()) {
      continue;
    }
    const lignara::FreeParameter p =
        lignara::parse_free_parameters({std::string(lignara::ui::binding_of(s).name)},
                                       lignara::SliderValues{})
            .front();
    fitted.push_back({p, lignara::slot_value(*panel->fitted_set(), *p.binding)});
  }
  const lignara::FitAssessment a =
      lignara::assess_fit(start.site, main_->state().ANOTHER_GR_MIDDLE, start.periods, fitted);
  // The demo's fit has a baseline and warnings to show (at least: fewer than three
  // calibration years per free slider).
  QVERIFY(a.verification.has_value());
  QVERIFY(a.baseline.has_value());
  QVERIFY(!a.warnings.empty());

  const QString shown = plain_text(child<QLabel>("FitStatistics"));
  // How the searches agreed, in the words of lignara-fit's table, above the rows.
  const qsizetype search_at = shown.indexOf(QStringLiteral(" searches agree within 0.002 (best "));
  QVERIFY2(search_at >= 0 && search_at < shown.indexOf(QStringLiteral("Calibration")),
           qPrintable(shown));
  // Each of the model's rows in the order of its cells: period, years, r, p.
  const auto row = [](const char* name, const lignara::PeriodStatistics& s) {
    return QString::fromStdString(fmt::format("{}\n{}-{}\n{:.4f}\n{}", name, s.first_year,
                                              s.last_year, s.comparison.C_COEF, p_shown(s.p)));
  };
  QVERIFY2(shown.contains(row("Calibration", a.calibration)), qPrintable(shown));
  QVERIFY2(shown.contains(row("Verification", *a.verification)), qPrintable(shown));
  QVERIFY2(shown.contains(row("All years", a.all)), qPrintable(shown));
  // The verification r, RE and CE of the baseline, under its predictor.
  const qsizetype baseline_at = shown.indexOf(QString::fromStdString(a.baseline->predictor));
  QVERIFY2(baseline_at > shown.indexOf(row("All years", a.all)), qPrintable(shown));
  const lignara::PeriodStatistics& bv = *a.baseline->verification;
  QVERIFY2(shown.indexOf(row("Verification", bv), baseline_at) > baseline_at, qPrintable(shown));
  for (const double v : {*bv.RE, *bv.CE}) {
    QVERIFY2(
        shown.indexOf(QString::fromStdString(fmt::format("{:.4f}", v)), baseline_at) > baseline_at,
        qPrintable(shown));
  }
  for (const lignara::FitWarning& w : a.warnings) {
    QVERIFY2(shown.contains(QString::fromStdString(lignara::ui::in_panel_words(w.message))),
             qPrintable(QString::fromStdString(w.code) + ": " + shown));
  }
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

void FitPanelTest::sliders_hold_the_fitted_set() const {
  const auto* panel = child<lignara::ui::FitPanel>("FitPanel");
  QVERIFY(panel->fitted_set().has_value());
  const lignara::SliderValues fitted = slider_values_of(*panel->fitted_set());
  for (const lignara::ui::SliderSpec& s : lignara::ui::kSliders) {
    const double want = (fitted.*s.variable).TB;
    QVERIFY2((main_->state().sliders.*s.variable).TB == want, s.name.data());
    QCOMPARE(main_->track_bar(s.name)->value(), lignara::ui::nearest_position(s, want));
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
  QCOMPARE(child<QSpinBox>("FitEvaluations")->value(), lignara::kDefaultEvaluations);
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

  // The search may end before its budget, once it has converged: the bar is full either
  // way, and the status tells how much of the budget it spent.
  auto* progress = child<QProgressBar>("FitProgress");
  QCOMPARE(progress->maximum(), 300);
  QCOMPARE(progress->value(), 300);
  const QString status = child<QLabel>("FitStatus")->text();
  QVERIFY(status != status_before);
  const QRegularExpressionMatch done =
      QRegularExpression(QStringLiteral("^Fit done after (\\d+) evaluations")).match(status);
  QVERIFY2(done.hasMatch(), qPrintable(status));
  QVERIFY2(done.captured(1).toInt() > 0 && done.captured(1).toInt() <= 300, qPrintable(status));
  QVERIFY(child<QPushButton>("FitButton")->isEnabled());
  QVERIFY(child<QPushButton>("Button7")->isEnabled());
  QVERIFY(!child<QPushButton>("FitCancel")->isEnabled());

  // The search starts from the set of the last run, so the rerun is no worse on the
  // calibration years, and the sliders stand on the fitted set.
  const double r_after = calibration_r(main_->state());
  QVERIFY2(r_after >= r_before - 1e-9, qPrintable(QStringLiteral("%1 < %2").arg(r_after).arg(r_before)));
  QVERIFY(positions() != before);
  sliders_hold_the_fitted_set();

  // The panel shows what the rerun is worth; its r over all years is the run's own.
  statistics_show_the_assessment();
  QVERIFY(plain_text(child<QLabel>("FitStatistics"))
              .contains(QString::fromStdString(
                  fmt::format("All years\n1961-2005\n{:.4f}", main_->state().C_COEF))));

  // The fit wrote no parameter file.
  QCOMPARE(par_files_under(site_), 1);
}

// The fitted set is what every later run uses, to the bit: the run after the fit, the next
// "CALCULATION", a release of another slider, and the file SAVE RESULT writes.
void FitPanelTest::fitted_values_are_kept_exactly_by_every_later_run() {
  calculate_demo();
  start_fit(300);
  QVERIFY(QTest::qWaitFor([this] { return fit_ended(); }, 60000));
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  auto* progress = child<QProgressBar>("FitProgress");
  QCOMPARE(progress->value(), progress->maximum());
  sliders_hold_the_fitted_set();
  const lignara::ParameterSet fitted = *child<lignara::ui::FitPanel>("FitPanel")->fitted_set();

  const double r_all = main_->state().C_COEF;
  const double r_calibration = calibration_r(main_->state());
  click("Button7");
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  QVERIFY2(main_->state().C_COEF == r_all, qPrintable(unequal(main_->state().C_COEF, r_all)));
  QVERIFY(calibration_r(main_->state()) == r_calibration);
  sliders_hold_the_fitted_set();

  dialogs_->save_answers.push_back(q(site_ / "fitted"));
  click("Button8");
  QVERIFY2(dialogs_->errors().empty(), qPrintable(shown_boxes()));
  dialogs_->boxes.clear();

  // T4 moved by the user takes its slider's value; T3 beside it, whose value T4's handler
  // looks at, and every other slider keep their fitted values.
  child<QTabWidget>("PageControl1")->setCurrentIndex(1);
  lignara::ui::TrackBar* t4 = main_->track_bar("TrackBar4");
  t4->setFocus();
  QTest::keyClick(t4, t4->value() < t4->maximum() ? Qt::Key_Right : Qt::Key_Left);
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  const lignara::ParameterSet rerun = result_set(main_->state());
  for (const lignara::SliderBinding& b : lignara::kSliderBindings) {
    if (b.name == "P4_TB") continue;
    QVERIFY2(lignara::slot_value(rerun, b) == lignara::slot_value(fitted, b), b.name.data());
  }
  QCOMPARE(rerun.P[lignara::kT4], static_cast<double>(t4->value()));

  // Each number box shows its value as a parameter file keeps it (a fitted one is such a
  // value), without trailing zeros.
  for (const lignara::ui::SliderSpec& s : lignara::ui::kSliders) {
    const QDoubleSpinBox* box = main_->value_box(s.name);
    const QString text = box->cleanText();
    const double shown = box->locale().toDouble(text);
    QVERIFY2(shown == (main_->state().sliders.*s.variable).TB, qPrintable(text));
    QVERIFY2(!text.contains(box->locale().decimalPoint()) || !text.endsWith('0'), qPrintable(text));
  }

  // The saved file, run as lignara-run runs it, gives the fit's r.
  lignara::ProgramState state;
  state.K1 = main_->state().K1;
  state.MEAN_RATES = main_->state().MEAN_RATES;
  lignara::RunInputs in = lignara::last_inputs(main_->state());
  in.FILENAME_1 = (site_ / "fitted.par").string();
  SilentView view;
  QVERIFY(lignara::CALCULATION(in, state, view).outcome == lignara::RunOutcome::completed);
  for (const lignara::SliderBinding& b : lignara::kSliderBindings) {
    QVERIFY2(lignara::slot_value(result_set(state), b) == lignara::slot_value(fitted, b),
             b.name.data());
  }
  QVERIFY2(state.C_COEF == r_all, qPrintable(unequal(state.C_COEF, r_all)));
}

// The panel's results describe the inputs they were fitted on: a CALCULATION with the same
// inputs keeps them, one of another range (another site alike) clears them.
void FitPanelTest::other_inputs_clear_the_last_fit() {
  calculate_demo();
  start_fit(300);
  QVERIFY(QTest::qWaitFor([this] { return fit_ended(); }, 60000));
  auto* statistics = child<QLabel>("FitStatistics");
  auto* panel = child<lignara::ui::FitPanel>("FitPanel");
  QVERIFY(!statistics->text().isEmpty());
  click("Button7");
  QVERIFY(!statistics->text().isEmpty());
  QVERIFY(panel->fitted_set().has_value());
  QVERIFY(graph_->index_periods().has_value());
  child<QLineEdit>("Edit8")->setText(QStringLiteral("2000"));
  click("Button7");
  QVERIFY2(dialogs_->errors().empty(), qPrintable(shown_boxes()));
  // Other years: the index chart shades no fit's periods.
  QVERIFY(!graph_->index_periods().has_value());
  QVERIFY(statistics->text().isEmpty());
  QVERIFY(child<QLabel>("FitStatus")->text().isEmpty());
  QVERIFY(!panel->fitted_set().has_value());
  QCOMPARE(child<QProgressBar>("FitProgress")->value(), 0);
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

  // The search ended early, and the bar says that it ended.
  QCOMPARE(progress->value(), progress->maximum());
  QVERIFY(child<QLabel>("FitStatus")->text().contains(QStringLiteral("cancelled")));
  // The best set found so far was run and the sliders moved to it.
  QVERIFY(!(main_->state().result == before));
  QVERIFY(positions() != positions_before);
  sliders_hold_the_fitted_set();
  statistics_show_the_assessment();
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

// What lignara-fit refuses as a usage error the panel refuses with the same words, its
// controls named instead of the options, and starts nothing.
void FitPanelTest::a_search_the_data_cannot_carry_is_refused_before_it_starts() {
  struct Case {
    const char* what;
    int evaluations;
    const char* last_year;  // of the calibration years, from 1961
  };
  const Case cases[] = {
      {"a budget below what the search of the free sliders needs", 100, "1982"},
      {"fewer calibration years than the free sliders need", 300, "1970"},
  };
  for (const Case& c : cases) {
    calculate_demo();
    QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
    child<QLineEdit>("FitLastYear")->setText(QString::fromLatin1(c.last_year));
    const lignara::FitStart start = fit_start_of_panel();
    const std::size_t free = lignara::default_free_parameters(false, {}).size();
    std::string expected;
    try {
      lignara::check_search_budget(c.evaluations, free, "Evaluations");
      lignara::check_calibration_years(free, start.periods, start.site.YEARS_ARRAY);
    } catch (const lignara::FitUsageError& e) {
      expected = lignara::ui::in_panel_words(e.what());
    }
    QVERIFY2(!expected.empty(), c.what);
    const QString status = child<QLabel>("FitStatus")->text();

    start_fit(c.evaluations);
    QVERIFY2(!main_->fit_running(), c.what);
    QCOMPARE(dialogs_->errors().size(), std::size_t{1});
    QCOMPARE(dialogs_->errors().front().text, QString::fromStdString(expected));
    QCOMPARE(child<QProgressBar>("FitProgress")->value(), 0);
    QCOMPARE(child<QLabel>("FitStatus")->text(), status);
    QVERIFY(child<QPushButton>("FitButton")->isEnabled());
    dialogs_->boxes.clear();
  }
}

// The shared steps word their advice for lignara-fit; the panel names its own controls and
// its sliders as its Free boxes do.
void FitPanelTest::messages_name_the_panels_controls() {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"free fewer parameters with --free or calibrate on more years with --calibrate",
       "free fewer parameters with the Free boxes or calibrate on more years in the "
       "Calibration years fields"},
      {"calibrate on part of the years with --calibrate",
       "calibrate on part of the years in the Calibration years fields"},
      {"3 of 18 fitted values lie on a bound of their range (P3_TB, PC1_TB, K9_TB): the best",
       "3 of 18 fitted values lie on a bound of their range (T3, Vcr, Days): the best"},
      {"P1_TB,P11_TB P1_TBX XP1_TB", "T1,Pmax P1_TBX XP1_TB"},
      {"RE -0.120 <= 0: no option named", "RE -0.120 <= 0: no option named"},
  };
  for (const Case& c : cases) QCOMPARE(lignara::ui::in_panel_words(c.text), c.shown);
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

// After a fit with "Ensemble of 3" the index chart has the members' band, its CSV the
// band's columns, and every fitted slider's number box the interval of its values; all of
// it belongs to the fitted set and goes when a slider moves away from it.
void FitPanelTest::an_ensemble_shows_its_band_and_intervals_until_a_slider_moves() {
  calculate_demo();
  QVERIFY(!child<QCheckBox>("FitEnsemble")->isChecked());
  QVERIFY(!child<QSpinBox>("FitEnsembleSize")->isEnabled());
  child<QCheckBox>("FitEnsemble")->setChecked(true);
  child<QSpinBox>("FitEnsembleSize")->setValue(3);
  start_fit(300);
  QVERIFY(QTest::qWaitFor([this] { return fit_ended(); }, 120000));
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));

  const auto* panel = child<lignara::ui::FitPanel>("FitPanel");
  QVERIFY(panel->ensemble().has_value());
  const lignara::Ensemble& e = *panel->ensemble();
  QCOMPARE(e.members.size(), std::size_t{3});
  // The bar covered the members' budgets too, and ended full.
  auto* progress = child<QProgressBar>("FitProgress");
  QVERIFY2(progress->maximum() > 3 * 300, qPrintable(QString::number(progress->maximum())));
  QCOMPARE(progress->value(), progress->maximum());
  QVERIFY2(child<QLabel>("FitStatus")->text().contains(QStringLiteral("ensemble of 3")),
           qPrintable(child<QLabel>("FitStatus")->text()));

  // The band of the members' indices, year by year, behind the fitted run's index.
  QVERIFY(main_->ensemble_shown());
  QVERIFY(graph_->index_band().has_value());
  const lignara::IndexBand& band = *graph_->index_band();
  QCOMPARE(band.name, std::string("5-95 % of 3 ensemble fits"));
  const lignara::ProgramState& state = main_->state();
  QCOMPARE(e.index.size(), static_cast<std::size_t>(state.NUM));
  for (int k = 1; k <= state.NUM; ++k) {
    const lignara::EnsembleYear& year = e.index[static_cast<std::size_t>(k - 1)];
    QCOMPARE(year.year, state.YEARS_ARRAY[k]);
    QVERIFY(band.low[k] == year.index.low && band.high[k] == year.index.high);
    QVERIFY(band.low[k] <= band.high[k]);
  }
  const std::string csv = graph_->data_csv(TGraphform::index_page);
  QVERIFY2(csv.starts_with("Year,Model index,Chronology,band_low,band_high\r\n"), csv.c_str());
  QVERIFY(csv.find(fmt::format("\r\n{},{},{},{},{}\r\n", state.YEARS_ARRAY[2],
                               state.ANOTHER_GR_MIDDLE[2], state.GR_INI[2], band.low[2],
                               band.high[2])) != std::string::npos);

  // The number boxes of the fitted sliders give their intervals as the boxes write values.
  QCOMPARE(e.parameters.size(), lignara::default_free_parameters(false, {}).size());
  for (const lignara::EnsembleParameter& p : e.parameters) {
    const lignara::ui::SliderSpec* s = nullptr;
    for (const lignara::ui::SliderSpec& candidate : lignara::ui::kSliders) {
      if (&lignara::ui::binding_of(candidate) == p.binding) s = &candidate;
    }
    QVERIFY(s != nullptr);
    const QDoubleSpinBox* box = main_->value_box(s->name);
    const QString tip = box->toolTip();
    const QString interval =
        QStringLiteral("Ensemble of 3: median %1, 5-95 % %2 to %3")
            .arg(box->textFromValue(p.interval.median), box->textFromValue(p.interval.low),
                 box->textFromValue(p.interval.high));
    QVERIFY2(tip.startsWith(interval), qPrintable(tip + QStringLiteral(" / ") + interval));
    QCOMPARE(tip.contains(QStringLiteral("not determined by the data")), !p.identifiable);
  }
  // The panel sums the ensemble up under the statistics.
  const QString summary = plain_text(child<QLabel>("FitEnsembleSummary"));
  QVERIFY2(summary.startsWith(QStringLiteral("Ensemble of 3")), qPrintable(summary));
  if (e.verification_r) {
    QVERIFY2(summary.contains(QString::fromStdString(
                 fmt::format("verification r median {:.4f}", e.verification_r->median))),
             qPrintable(summary));
  }

  // "Model against chronology" tells the fit's calibration years from its verification
  // years (the chart tests check how it draws them).
  QVERIFY(panel->fitted_periods() && panel->fitted_periods()->verification);
  const lignara::Periods& fitted = *panel->fitted_periods();
  const auto& shown = graph_->scatter_view()->periods();
  QVERIFY(shown.has_value());
  QCOMPARE(shown->calibration_first, fitted.calibration.first);
  QCOMPARE(shown->calibration_last, fitted.calibration.last);
  QCOMPARE(shown->verification_first, fitted.verification->first);
  QCOMPARE(shown->verification_last, fitted.verification->last);
  // The index chart shades the same years, shown and saved alike.
  QVERIFY(graph_->index_periods() == shown);

  // A fitted slider moved by the user: the set is no longer the fitted one.
  lignara::ui::TrackBar* t1 = main_->track_bar("TrackBar1");
  t1->setValue(t1->value() + 1);
  QTest::mouseRelease(t1, Qt::LeftButton);
  QVERIFY(!main_->ensemble_shown());
  QVERIFY(!graph_->index_band().has_value());
  for (const lignara::ui::SliderSpec& s : lignara::ui::kSliders) {
    QCOMPARE(main_->value_box(s.name)->toolTip(), lignara::ui::value_box_tip());
  }
  QVERIFY(graph_->data_csv(TGraphform::index_page).starts_with("Year,Model index,Chronology,Previous model index\r\n"));
  QVERIFY(graph_->data_csv(TGraphform::index_page).find("band_low") == std::string::npos);
  // The years are the same years whatever the set: the periods stay with the fit's inputs.
  QVERIFY(graph_->scatter_view()->periods().has_value());
  QVERIFY(graph_->index_periods() == graph_->scatter_view()->periods());
}

// Five calibration years in blocks of two can be resampled in few ways; more members than
// that are refused before the search starts, in the panel's words.
void FitPanelTest::an_ensemble_the_calibration_years_cannot_resample_is_refused() {
  calculate_demo();
  for (const lignara::ui::SliderSpec& s : lignara::ui::kSliders) {
    child<QCheckBox>(qPrintable(QStringLiteral("FitFree") + QLatin1String(s.name.data())))
        ->setChecked(s.name == "TrackBar1");
  }
  child<QLineEdit>("FitLastYear")->setText(QStringLiteral("1965"));
  child<QCheckBox>("FitEnsemble")->setChecked(true);
  child<QSpinBox>("FitEnsembleSize")->setValue(1000);
  std::string expected;
  try {
    lignara::check_ensemble_size(1000, 5);
  } catch (const lignara::FitUsageError& e) {
    expected = lignara::ui::in_panel_words(e.what());
  }
  QVERIFY2(expected.starts_with("Ensemble of 1000: 5 calibration years"), expected.c_str());
  start_fit(300);
  QVERIFY(!main_->fit_running());
  QCOMPARE(dialogs_->errors().size(), std::size_t{1});
  QCOMPARE(dialogs_->errors().front().text, QString::fromStdString(expected));
  QCOMPARE(child<QProgressBar>("FitProgress")->value(), 0);
}

LIGNARA_UI_TEST(FitPanelTest);
#include "fit_panel_test.moc"
