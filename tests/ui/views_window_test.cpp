// The views that explain the model, in the chart window of the running program on the
// demo site: each run starts a sensitivity sweep, and a click on a best point moves that
// slider there and runs again.

#include <QComboBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "charts/plot_geometry.h"
#include "demo_window.h"
#include "ui/daily_view.h"
#include "ui/history_view.h"
#include "ui/plot_view.h"
#include "ui/scatter_view.h"
#include "ui/sensitivity_view.h"
#include "ui_test.h"

namespace {

using lignara::SweepCurve;
using lignara::SweepTarget;
using lignara::TGraphform;
using lignara::ui::SensitivityView;

class ViewsWindowTest : public lignara::test::DemoWindow {
  Q_OBJECT

 private slots:
  void every_run_sweeps_and_a_best_point_moves_its_slider() {
    SensitivityView* view = graph_->sensitivity_view();
    QSignalSpy finished(view, &SensitivityView::finished);
    fill_demo_fields();
    click("Button7");
    QVERIFY(graph_->has_run());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    // The sweep is of the run just done: its current values give the run's own r.
    const lignara::SensitivityTable& table = view->table();
    QCOMPARE(table.years.count(), main_->state().NUM);
    for (const lignara::SensitivityParameter& p : table.parameters) {
      QVERIFY(!p.points[p.current_point].failed());
      QCOMPARE(p.points[p.current_point].comparison->C_COEF, main_->state().C_COEF);
    }

    graph_->pages()->setCurrentIndex(TGraphform::sensitivity_page);
    QVERIFY(QTest::qWaitForWindowExposed(graph_.get()));
    // The chart as shown is what the view drew, at the size of its page.
    const QImage shown = view->plot()->canvas().image();
    QCOMPARE(graph_->export_size(TGraphform::sensitivity_page), shown.size());

    // The best point of the top-ranked plot: the slider moves there and the model runs
    // again, which starts the next sweep.
    const SweepTarget target = view->targets().front();
    const SweepCurve& curve = view->curves()[target.curve];
    const std::string name = curve.name;
    const double value = target.value;
    const double r_before = main_->state().C_COEF;
    QTest::mouseClick(view->plot(), Qt::LeftButton, {}, QPoint(target.x, target.y));
    const lignara::SliderBinding* binding = lignara::find_slider_binding(name);
    QVERIFY(binding != nullptr);
    QCOMPARE((main_->state().sliders.*(binding->member)).TB, value);
    QVERIFY(main_->state().C_COEF >= r_before);
    QCOMPARE(main_->state().C_COEF, *curve.r[target.point]);
    QVERIFY(view->computing());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 30000);
    // Now the slider stands at its best value: the best point is the current one.
    for (const SweepCurve& c : view->curves()) {
      if (c.name == name) QCOMPARE(*lignara::best_point(c), c.current);
    }
  }

  void picking_a_run_of_the_history_restores_it_exactly() {
    fill_demo_fields();
    click("Button7");
    const double r_first = main_->state().C_COEF;
    const lignara::SliderValues first = main_->state().sliders;
    main_->set_typed_value(0, 4.5);   // T1, a value between two slider positions
    main_->set_typed_value(6, 0.13);  // W1
    const double r_third = main_->state().C_COEF;
    lignara::ui::HistoryView* history = graph_->history_view();
    QCOMPARE(history->table()->rowCount(), 3);
    QCOMPARE(history->change(1), QStringLiteral("T1 5 \u2192 4.5 \u00b0C"));

    // Back to the first run: every slider value and r exactly as they were.
    emit history->restore(0);
    QCOMPARE(history->table()->rowCount(), 4);
    QCOMPARE(main_->state().C_COEF, r_first);
    QCOMPARE(main_->state().sliders.P1_TB.TB, first.P1_TB.TB);
    QCOMPARE(main_->state().sliders.P17_TB.TB, first.P17_TB.TB);
    QCOMPARE(history->history().entries()[3].comparison.C_COEF, r_first);
    // And forward again to the third, picked in the table.
    lignara::TGraphform& g = *graph_;
    g.pages()->setCurrentIndex(TGraphform::history_page);
    history->table()->selectRow(2);
    QCOMPARE(main_->state().C_COEF, r_third);
    QCOMPARE(main_->state().sliders.P1_TB.TB, 4.5);
    QCOMPARE(main_->state().sliders.P17_TB.TB, 0.13);
    QCOMPARE(history->table()->rowCount(), 5);
    QCOMPARE(graph_->data_csv(TGraphform::history_page), history->data_csv());
  }

  void the_scatter_shows_every_year_and_the_regression() {
    fill_demo_fields();
    click("Button7");
    graph_->show_window();
    graph_->pages()->setCurrentIndex(TGraphform::scatter_page);
    QVERIFY(QTest::qWaitForWindowExposed(graph_.get()));
    lignara::ui::ScatterView* scatter = graph_->scatter_view();
    const lignara::ProgramState& st = main_->state();
    // The chronology regressed on the model: r² is the run's r squared.
    QVERIFY(scatter->line().has_value());
    QVERIFY(std::abs(scatter->line()->r2 - st.C_COEF * st.C_COEF) < 1e-12);
    // One point per year, each named on hover.
    const auto& notes = scatter->plot()->canvas().notes();
    QCOMPARE(static_cast<int>(notes.size()), st.NUM);
    QVERIFY(notes.front().text.startsWith(QStringLiteral("1961: model ")));
    QCOMPARE(scatter->plot()->hover_text(QPoint(notes.back().x + 2, notes.back().y - 2)),
             notes.back().text);
    QCOMPARE(graph_->export_size(TGraphform::scatter_page),
             scatter->plot()->canvas().image().size());
    const std::string csv = graph_->data_csv(TGraphform::scatter_page);
    QVERIFY(csv.starts_with("Year,Model index (standardised),Chronology (standardised)\r\n1961,"));

    // A slider rerun shows the new run's points.
    main_->set_typed_value(0, 8);
    QVERIFY(std::abs(scatter->line()->r2 - st.C_COEF * st.C_COEF) < 1e-12);
  }

  void the_daily_course_follows_the_selector_keys_and_index_chart() {
    fill_demo_fields();
    click("Button7");
    graph_->show_window();
    QVERIFY(QTest::qWaitForWindowExposed(graph_.get()));
    lignara::ui::DailyView* daily = graph_->daily_view();
    const lignara::ProgramState& st = main_->state();
    // Every processed year, 1983 (no climate) not among them.
    QCOMPARE(daily->selector()->count(), st.NUM);
    QCOMPARE(daily->year(), 1961);
    QVERIFY(!daily->select_year(1983));

    graph_->pages()->setCurrentIndex(TGraphform::daily_page);
    daily->setFocus();
    QTest::keyClick(daily, Qt::Key_Right);
    QTest::keyClick(daily, Qt::Key_Right);
    QCOMPARE(daily->year(), 1963);
    QTest::keyClick(daily, Qt::Key_Left);
    QCOMPARE(daily->year(), 1962);
    QTest::keyClick(daily, Qt::Key_Left);
    QTest::keyClick(daily, Qt::Key_Left);  // stays at the first year
    QCOMPARE(daily->year(), 1961);

    // The run's own days: the chart describes each day of the year's series with the
    // growth rate the run computed.
    const lignara::Rara50Days& days = st.evaluation.days[0];
    const auto& notes = daily->plot()->canvas().notes();
    QCOMPARE(static_cast<int>(notes.size()), days.M);
    const QString expected =
        QStringLiteral("1961 day %1: growth rate %2")
            .arg(days.NU + 150)
            .arg(QString::fromStdString(lignara::point_value(days.GR_DOUBLE[150], '.')));
    QVERIFY2(notes[149].text.startsWith(expected), qPrintable(notes[149].text));
    QVERIFY(graph_->data_csv(TGraphform::daily_page).starts_with("Year,Day of year,"));

    // A click on 1984 in the index chart shows that year's course.
    graph_->pages()->setCurrentIndex(TGraphform::index_page);
    QTest::qWait(50);
    const lignara::QImageCanvas& index = graph_->Image1();
    const lignara::PlotFrame frame = lignara::plot_frame(index.width(), index.height());
    const int x = lignara::plot_x(frame, 1984, 1961, 2005, "test");
    QWidget* image1 = graph_->findChild<QWidget*>(QStringLiteral("Image1"));
    QTest::mouseClick(image1, Qt::LeftButton, {}, QPoint(x + 2, frame.top + 50));
    QCOMPARE(daily->year(), 1984);
    QCOMPARE(graph_->pages()->currentIndex(), static_cast<int>(TGraphform::daily_page));

    // A rerun keeps the year shown.
    main_->set_typed_value(0, 8);
    QCOMPARE(daily->year(), 1984);
  }

  void the_sweep_exports_as_chart_and_csv() {
    SensitivityView* view = graph_->sensitivity_view();
    QSignalSpy finished(view, &SensitivityView::finished);
    fill_demo_fields();
    click("Button7");
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    const std::string csv = graph_->data_csv(TGraphform::sensitivity_page);
    QVERIFY(csv.starts_with("parameter,value,r,sync,rmse\r\n"));
    QCOMPARE(csv, lignara::format_sensitivity_csv(view->table()));
    const std::filesystem::path png = site_ / "sensitivity.png";
    graph_->save_chart(TGraphform::sensitivity_page, png, QSize(800, 600));
    QImage saved(q(png));
    QCOMPARE(saved.size(), QSize(800, 600));
  }
};

}  // namespace

LIGNARA_UI_TEST(ViewsWindowTest);
#include "views_window_test.moc"
