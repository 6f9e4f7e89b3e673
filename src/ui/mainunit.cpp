#include "ui/mainunit.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "base/array1.h"
#include "base/error.h"
#include "charts/index_chart.h"
#include "fit/fit_command.h"
#include "fit/free_parameters.h"
#include "fit/optimiser.h"
#include "fit/periods.h"
#include "io/parameter_file.h"
#include "model/parameters.h"
#include "run/evaluation.h"
#include "run/rerun.h"
#include "run/run_completion.h"
#include "ui/dialogs.h"
#include "ui/graphunit.h"
#include "ui/main_layout.h"
#include "ui/track_bar.h"

namespace lignara {

namespace {

using ui::ControlKind;
using ui::ControlSpec;
using ui::kSliders;

QString to_qstring(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string to_utf8(const QString& s) {
  return s.toStdString();
}

// The decimal separator of the user's locale, as long as it is a single ASCII character;
// numbers shown before any run use it.
char system_decimal_separator() {
  const QString point = QLocale::system().decimalPoint();
  if (point.size() == 1 && point.at(0).unicode() < 0x80) {
    return static_cast<char>(point.at(0).unicode());
  }
  return '.';
}

// A label sizes itself to its caption, like a caption on a form does, keeping its place.
void set_caption(QLabel* label, const QString& text) {
  label->setText(text);
  const QSize hint = label->sizeHint();
  label->resize(hint.width(), std::max(label->height(), hint.height()));
}

// The index of a named slider in kSliders.
std::size_t slider_index(std::string_view name) {
  const ui::SliderSpec* entry = ui::find_slider(name);
  return static_cast<std::size_t>(entry - kSliders.data());
}

const std::size_t kTrackBar1 = slider_index("TrackBar1");
const std::size_t kTrackBar2 = slider_index("TrackBar2");
const std::size_t kTrackBar3 = slider_index("TrackBar3");
const std::size_t kTrackBar4 = slider_index("TrackBar4");

// What the save dialog gave, with the default extension for a name typed without one,
// as a full file name.
QString saved_file_name(const QString& chosen) {
  QString name = chosen;
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".par");
  return QFileInfo(name).absoluteFilePath();
}

}  // namespace

// One search of the fit panel. The worker thread reads the site and the search box and
// writes the result; the window reads only the atomic progress until the thread has
// ended and been joined.
struct TMainform::FitJob {
  FitJob(Site s, const ParameterSet& base, std::vector<FreeParameter> free, Periods p)
      : site(std::move(s)), space(base, std::move(free)), periods(p) {}

  Site site;
  ParameterSpace space;
  Periods periods;
  OptimiserOptions options;
  FitProgress progress;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  bool cancelled = false;
  std::int32_t MEAN_RATES = 0;
  // The best set as the index chart last showed it, and the storage its evaluation uses
  // on the GUI thread.
  std::int64_t shown_version = 0;
  Evaluation preview;
  OptimiserResult result;
  std::exception_ptr failure;
  // Last member: destroying the job asks the thread to stop and joins it first.
  std::jthread thread;
};

TMainform::TMainform(TGraphform& graphform, ui::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), view_(graphform, dialogs, this) {
  state_.decimal_separator = system_decimal_separator();

  setObjectName(QStringLiteral("Mainform"));
  setWindowTitle(to_qstring(ui::kMainCaption));
  move(ui::kMainLeft, ui::kMainTop);
  resize(ui::kMainWidth, ui::kMainHeight);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl1);

  auto* open_data = new QWidget;
  open_data->setObjectName(QStringLiteral("TabSheet1"));
  auto* parametrization = new QWidget;
  parametrization->setObjectName(QStringLiteral("TabSheet2"));
  build_open_data_page(open_data);
  build_parametrization_page(parametrization);
  PageControl1->addTab(open_data, to_qstring(ui::kOpenDataTitle));
  PageControl1->addTab(parametrization, to_qstring(ui::kParametrizationTitle));
  PageControl1->setCurrentIndex(0);
  set_tab_order();
  build_fit_panel(parametrization);
  Edit1->setFocus();
}

TMainform::~TMainform() {
  // The search must not outlive the window it reports to; the thread's stop token ends it
  // at its next evaluation.
  fit_job_.reset();
}

namespace {

// Builds one control of a page. Labels are painted on the page beneath every other
// control, so they are sent to the back afterwards.
QWidget* make_control(const ControlSpec& c, QWidget* page) {
  QWidget* w = nullptr;
  const QString caption = to_qstring(c.caption);
  switch (c.kind) {
    case ControlKind::label: {
      auto* label = new QLabel(page);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setGeometry(c.left, c.top, c.width, c.height);
      set_caption(label, caption);
      w = label;
      break;
    }
    case ControlKind::edit:
      w = new QLineEdit(caption, page);
      break;
    case ControlKind::button:
      w = new QPushButton(caption, page);
      break;
    case ControlKind::check_box:
      w = new QCheckBox(caption, page);
      break;
    case ControlKind::memo: {
      auto* memo = new QPlainTextEdit(page);
      memo->setTabChangesFocus(true);
      w = memo;
      break;
    }
    case ControlKind::panel: {
      // A plain raised panel with its caption in the middle. It takes the mouse clicks
      // meant for whatever it covers.
      auto* panel = new QLabel(caption, page);
      panel->setAlignment(Qt::AlignCenter);
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      panel->setAutoFillBackground(true);
      w = panel;
      break;
    }
    case ControlKind::track_bar: {
      const ui::SliderSpec& s = *ui::find_slider(c.name);
      auto* bar = new ui::TrackBar(page);
      bar->setGeometry(s.left, s.top, s.width, ui::kSliderHeight);
      bar->set_range(s.min, s.max);
      bar->setValue(s.start);
      w = bar;
      break;
    }
  }
  w->setObjectName(to_qstring(c.name));
  if (c.kind != ControlKind::label && c.kind != ControlKind::track_bar) {
    w->setGeometry(c.left, c.top, c.width, c.height);
  }
  if (c.kind == ControlKind::button || c.kind == ControlKind::check_box) {
    w->setFocusPolicy(Qt::StrongFocus);
  }
  return w;
}

template <std::size_t N>
std::vector<std::pair<int, QWidget*>> build_page(const std::array<ControlSpec, N>& controls,
                                                 QWidget* page) {
  std::vector<std::pair<int, QWidget*>> focusable;
  std::vector<QWidget*> labels;
  for (const ControlSpec& c : controls) {
    QWidget* w = make_control(c, page);
    if (c.kind == ControlKind::label) labels.push_back(w);
    if (c.tab_order >= 0 && c.kind != ControlKind::panel) focusable.emplace_back(c.tab_order, w);
  }
  for (auto it = labels.rbegin(); it != labels.rend(); ++it) (*it)->lower();
  std::sort(focusable.begin(), focusable.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return focusable;
}

}  // namespace

void TMainform::build_open_data_page(QWidget* page) {
  for (const auto& [order, w] : build_page(ui::kOpenDataPage, page)) tab_chain_.push_back(w);
  const auto find = [page](const char* name) {
    return page->findChild<QWidget*>(QString::fromLatin1(name));
  };
  Edit1 = static_cast<QLineEdit*>(find("Edit1"));
  Edit2 = static_cast<QLineEdit*>(find("Edit2"));
  Edit5 = static_cast<QLineEdit*>(find("Edit5"));
  Edit7 = static_cast<QLineEdit*>(find("Edit7"));
  Edit8 = static_cast<QLineEdit*>(find("Edit8"));
  CheckBox1 = static_cast<QCheckBox*>(find("CheckBox1"));
  CheckBox2 = static_cast<QCheckBox*>(find("CheckBox2"));
  Memo1 = static_cast<QPlainTextEdit*>(find("Memo1"));

  QFont notice_font(QStringLiteral("Arial"));
  notice_font.setStyleHint(QFont::SansSerif);
  notice_font.setPixelSize(ui::kNoticePixelSize);
  Memo1->setFont(notice_font);
  QPalette palette = Memo1->palette();
  // The light blue-grey of an inactive window border.
  palette.setColor(QPalette::Base, QColor(244, 247, 252));
  palette.setColor(QPalette::Text, Qt::black);
  Memo1->setPalette(palette);
  Memo1->setPlainText(to_qstring(ui::kNotice));
  Memo1->document()->setDocumentMargin(1);

  const std::pair<const char*, void (TMainform::*)()> commands[] = {
      {"Button1", &TMainform::Button1Click},   {"Button2", &TMainform::Button2Click},
      {"Button5", &TMainform::Button5Click},   {"Button7", &TMainform::Button7Click},
      {"Button8", &TMainform::Button8Click},   {"Button9", &TMainform::Button9Click},
      {"Button10", &TMainform::Button10Click},
  };
  for (const auto& [name, handler] : commands) {
    auto* button = static_cast<QPushButton*>(find(name));
    connect(button, &QPushButton::clicked, this,
            [this, handler = handler] { run_handler([this, handler] { (this->*handler)(); }); });
  }
}

void TMainform::build_parametrization_page(QWidget* page) {
  for (const auto& [order, w] : build_page(ui::kParametrizationPage, page)) {
    tab_chain_.push_back(w);
  }
  Label4 = page->findChild<QLabel*>(QStringLiteral("Label4"));
  QFont label4_font = Label4->font();
  label4_font.setPixelSize(ui::kLabel4PixelSize);
  Label4->setFont(label4_font);
  QPalette palette = Label4->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  Label4->setPalette(palette);
  set_caption(Label4, Label4->text());
  Panel1 = page->findChild<QWidget*>(QStringLiteral("Panel1"));
  Panel2 = page->findChild<QWidget*>(QStringLiteral("Panel2"));
  // Panel2 covers the whole page at any window size.
  page->installEventFilter(this);

  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    auto* bar = page->findChild<ui::TrackBar*>(to_qstring(kSliders[i].name));
    track_bars_[i] = bar;
    captions_[i] = page->findChild<QLabel*>(to_qstring(kSliders[i].label));
    connect(bar, &QSlider::valueChanged, this,
            [this, i] { run_handler([this, i] { TrackBarChange(i); }); });
    connect(bar, &ui::TrackBar::key_released, this,
            [this, i] { run_handler([this, i] { TrackBarKeyUp(i); }); });
    connect(bar, &ui::TrackBar::mouse_released, this,
            [this, i] { run_handler([this, i] { TrackBarMouseUp(i); }); });
  }
}

void TMainform::set_tab_order() {
  for (std::size_t i = 1; i < tab_chain_.size(); ++i) {
    QWidget::setTabOrder(tab_chain_[i - 1], tab_chain_[i]);
  }
}

bool TMainform::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && Panel2 != nullptr && watched == Panel2->parent()) {
    Panel2->setGeometry(Panel2->parentWidget()->rect());
  }
  return QWidget::eventFilter(watched, event);
}

ui::TrackBar* TMainform::track_bar(std::string_view name) const {
  const ui::SliderSpec* entry = ui::find_slider(name);
  return entry == nullptr ? nullptr : track_bars_[static_cast<std::size_t>(entry - kSliders.data())];
}

void TMainform::run_handler(const std::function<void()>& handler) {
  const bool outermost = handler_depth_ == 0;
  ++handler_depth_;
  std::exception_ptr failure;
  try {
    handler();
  } catch (...) {
    failure = std::current_exception();
  }
  --handler_depth_;
  if (!outermost) {
    // Qt's own code lies between here and the command that set the slider: the command
    // takes the failure over when its call returns, rather than unwinding through Qt.
    if (failure && !nested_failure_) nested_failure_ = failure;
    return;
  }
  // A nested failure that no command took over still ends this one.
  if (!failure) failure = nested_failure_;
  nested_failure_ = nullptr;
  if (!failure) return;
  QString text;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    text = QString::fromUtf8(e.what());
  } catch (...) {
    text = QStringLiteral("An unknown error ended the command.");
  }
  dialogs_.error_box(this, text);
}

// ---------------------------------------------------------------------------------------
// Commands of the page "Open Data"

void TMainform::Button1Click() {
  const QString name = dialogs_.open_file(this, QStringLiteral("text file (*.par)"));
  if (!name.isEmpty()) Edit1->setText(name);
}

void TMainform::Button2Click() {
  const QString name = dialogs_.open_file(this, QStringLiteral("text file (*.Cli)"));
  if (!name.isEmpty()) Edit2->setText(name);
}

void TMainform::Button5Click() {
  const QString name = dialogs_.open_file(this, QStringLiteral("*.CRN (*.CRN)"));
  if (!name.isEmpty()) Edit5->setText(name);
}

RunInputs TMainform::inputs_from_fields() const {
  return {to_utf8(Edit1->text()), to_utf8(Edit2->text()), to_utf8(Edit5->text()),
          to_utf8(Edit7->text()), to_utf8(Edit8->text())};
}

bool TMainform::all_fields_empty() const {
  return Edit1->text().isEmpty() && Edit2->text().isEmpty() && Edit5->text().isEmpty() &&
         Edit7->text().isEmpty() && Edit8->text().isEmpty();
}

void TMainform::Button7Click() {
  state_.K1 = 0;
  if (CheckBox1->isChecked()) {
    Panel1->hide();
    state_.K1 = 1;
  }
  state_.MEAN_RATES = CheckBox2->isChecked() ? 1 : 0;
  Panel2->hide();
  if (all_fields_empty()) return;
  // A run that fails leaves no inputs a fit could use.
  set_fit_ready(false);
  const RunResult run = CALCULATION(inputs_from_fields(), state_, view_);
  // A run that stopped at an unreadable parameter file has shown its message and changed
  // no slider variable. Positioning the sliders from them would at best repeat the last
  // positions and, before any run, move sliders to zeros and mark them changed, so that
  // every later run would use those zeros instead of the file's values.
  if (run.outcome != RunOutcome::completed) return;
  position_sliders();
  set_fit_ready(true);
  if (state_.K1 != fit_free_defaults_) default_free_sliders(state_.K1 == 1);
  // The fit's calibration years start as the first half of the processed years.
  fit_first_year_->setText(QString::number(state_.YEARS_ARRAY[1]));
  fit_last_year_->setText(QString::number(state_.YEARS_ARRAY[std::max(1, state_.NUM / 2)]));
}

void TMainform::Button8Click() {
  const QString chosen =
      dialogs_.save_file(this, QStringLiteral("Save Rara file as"),
                         QStringLiteral("text file *.par (*.par)"), QStringLiteral("par"));
  if (chosen.isEmpty()) return;
  const QString target = saved_file_name(chosen);
  try {
    // The file named now, which may differ from the one the last run read, lends its
    // labels. It is read to the end and closed before the new file is written, so the
    // user may save over it.
    const CarriedLabels labels = read_carried_labels(to_utf8(Edit1->text()));
    write_parameter_file(std::filesystem::path(target.toStdU16String()), state_.result, state_.FILT,
                         labels);
  } catch (const Error& e) {
    throw FileError(fmt::format("The parameters were not saved in \"{}\".\n{}",
                                to_utf8(QDir::toNativeSeparators(target)), e.what()));
  }
  dialogs_.message_box(
      this, QStringLiteral("Changing in parameters is saved in") + QDir::toNativeSeparators(target),
      QStringLiteral("Attention"), ui::MessageIcon::information);
}

void TMainform::Button9Click() {
  Edit1->clear();
  Edit2->clear();
  Edit5->clear();
  Edit7->clear();
  Edit8->clear();
}

void TMainform::Button10Click() {
  close();
}

// ---------------------------------------------------------------------------------------
// Sliders

void TMainform::set_position(std::size_t i, int position) {
  track_bars_[i]->setValue(position);
  if (nested_failure_) std::rethrow_exception(std::exchange(nested_failure_, nullptr));
}

void TMainform::position_sliders() {
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    set_position(i, ui::position_after_run(kSliders[i], state_.sliders));
  }
}

void TMainform::write_caption(std::size_t i, int position) {
  const SliderValue& value = state_.sliders.*(kSliders[i].variable);
  set_caption(captions_[i], to_qstring(ui::slider_caption(kSliders[i], position, value,
                                                          state_.decimal_separator)));
}

void TMainform::TrackBarChange(std::size_t i) {
  if (i == kTrackBar2) return TrackBar2Change();
  if (i == kTrackBar3) return TrackBar3Change();
  if (i == kTrackBar4) return TrackBar4Change();
  const int p = track_bars_[i]->value();
  SliderValue& value = state_.sliders.*(kSliders[i].variable);
  value.TB = kSliders[i].from_position(p);
  write_caption(i, p);
  value.L = true;
}

// T2, T3 and T4 stay at or above the temperature before them. A slider that ends up
// below its neighbour is set one degree above it, which runs its change handling again
// before the outer one goes on; the steps keep the order in which each handling has
// always written its caption and variables.
void TMainform::TrackBar2Change() {
  SliderValue& T2 = state_.sliders.P2_TB;
  write_caption(kTrackBar2, track_bars_[kTrackBar2]->value());
  T2.L = true;
  if (track_bars_[kTrackBar1]->value() > track_bars_[kTrackBar2]->value()) {
    set_position(kTrackBar2, ui::position_above(state_.sliders.P1_TB.TB, kSliders[kTrackBar2]));
  }
  T2.TB = track_bars_[kTrackBar2]->value();
}

void TMainform::TrackBar3Change() {
  SliderValue& T3 = state_.sliders.P3_TB;
  T3.TB = track_bars_[kTrackBar3]->value();
  if (track_bars_[kTrackBar2]->value() > track_bars_[kTrackBar3]->value()) {
    set_position(kTrackBar3, ui::position_above(state_.sliders.P2_TB.TB, kSliders[kTrackBar3]));
  }
  write_caption(kTrackBar3, track_bars_[kTrackBar3]->value());
  T3.L = true;
}

void TMainform::TrackBar4Change() {
  SliderValue& T4 = state_.sliders.P4_TB;
  // T4 is checked against T3's slider as it stands, so P3_TB is taken from there.
  state_.sliders.P3_TB.TB = track_bars_[kTrackBar3]->value();
  if (track_bars_[kTrackBar3]->value() > track_bars_[kTrackBar4]->value()) {
    set_position(kTrackBar4, ui::position_above(state_.sliders.P3_TB.TB, kSliders[kTrackBar4]));
  }
  write_caption(kTrackBar4, track_bars_[kTrackBar4]->value());
  T4.L = true;
  T4.TB = track_bars_[kTrackBar4]->value();
}

void TMainform::TrackBarKeyUp(std::size_t i) {
  if (!kSliders[i].key_release_reruns) return;
  MUP();
  set_caption(Label4, to_qstring(kSliders[i].release_text));
}

void TMainform::TrackBarMouseUp(std::size_t i) {
  MUP();
  if (!kSliders[i].release_text.empty()) {
    set_caption(Label4, to_qstring(kSliders[i].release_text));
  }
}

void TMainform::MUP() {
  lignara::MUP(state_, view_);
}

// ---------------------------------------------------------------------------------------
// Fit panel

namespace {

// Where the panel sits on the page "Model Parametrization": the free space right of the
// left slider columns, below the C3 slider.
constexpr int kFitPanelLeft = 596;
constexpr int kFitPanelTop = 636;
constexpr int kFitPanelWidth = 740;
constexpr int kFitPanelHeight = 228;

// Short names of the sliders in kSliders' order, for the panel's free-slider boxes.
constexpr std::array<const char*, ui::kSliderCount> kFitFreeNames = {
    "T1", "T2",  "T3", "T4", "Vcr", "Tbeg", "W1",  "W2",  "W3",   "W4",   "q",
    "W0", "C1",  "C2", "C3", "Tm",  "Sm1",  "Sm2", "Pmax", "Root", "Days", "Solar"};

// The binding of the slider variable a slider moves.
const SliderBinding& binding_of(const ui::SliderSpec& slider) {
  for (const SliderBinding& b : kSliderBindings) {
    if (b.member == slider.variable) return b;
  }
  throw Error(fmt::format("{} moves no parameter slot", slider.name));
}

// A fitted value to four significant digits: the search's last digits mean nothing, and
// the slider captions and a saved file show the value as it is kept. Rounding keeps the
// order of the temperatures and the soil moistures, and the slider's bounds, which carry
// fewer digits.
double fitted_digits(double v) {
  if (v == 0.0 || !std::isfinite(v)) return v;
  const double scale = std::pow(10.0, 3 - static_cast<int>(std::floor(std::log10(std::abs(v)))));
  return std::round(v * scale) / scale;
}

// The progress is redrawn this often while a search runs: often enough to look alive,
// rarely enough to leave the GUI thread idle.
constexpr int kFitProgressMilliseconds = 200;

const QString kFitNeedsRun = QStringLiteral(
    "FIT needs a completed CALCULATION: it fits the sliders to the inputs of the last run.");
const QString kFitReady = QStringLiteral(
    "Search the sliders for the best correlation over the calibration years; the other "
    "processed years verify the result.");

std::string period_text(std::string_view name, const PeriodStatistics& s) {
  std::string text = fmt::format("{} {}-{}: r {:.4f}, synchronicity {:.1f} %, RMSE {:.4f}", name,
                                 s.first_year, s.last_year, s.comparison.C_COEF,
                                 s.comparison.SYNCH, s.comparison.RMSE);
  if (s.RE) text += fmt::format(", RE {:.3f}, CE {:.3f}", *s.RE, *s.CE);
  return text;
}

}  // namespace

void TMainform::build_fit_panel(QWidget* page) {
  fit_panel_ = new QGroupBox(QStringLiteral("Fit"), page);
  fit_panel_->setObjectName(QStringLiteral("FitPanel"));
  fit_panel_->setGeometry(kFitPanelLeft, kFitPanelTop, kFitPanelWidth, kFitPanelHeight);

  fit_first_year_ = new QLineEdit(fit_panel_);
  fit_first_year_->setObjectName(QStringLiteral("FitFirstYear"));
  fit_last_year_ = new QLineEdit(fit_panel_);
  fit_last_year_->setObjectName(QStringLiteral("FitLastYear"));
  for (QLineEdit* year : {fit_first_year_, fit_last_year_}) {
    year->setFixedWidth(56);
    year->setMaxLength(4);
    year->setToolTip(QStringLiteral(
        "The years the fit is judged on; they begin with the first processed year or end "
        "with the last, the others verify. Both blank: the first half."));
  }
  fit_evaluations_ = new QSpinBox(fit_panel_);
  fit_evaluations_->setObjectName(QStringLiteral("FitEvaluations"));
  fit_evaluations_->setRange(1, 10'000'000);
  fit_evaluations_->setSingleStep(1000);
  fit_evaluations_->setValue(10000);
  fit_evaluations_->setFixedWidth(100);
  fit_evaluations_->setToolTip(QStringLiteral("How many parameter sets the search may run"));
  auto* free = new QGridLayout;
  free->setHorizontalSpacing(6);
  free->setVerticalSpacing(0);
  free->addWidget(new QLabel(QStringLiteral("Free:"), fit_panel_), 0, 0);
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    auto* box = new QCheckBox(QString::fromLatin1(kFitFreeNames[i]), fit_panel_);
    box->setObjectName(QStringLiteral("FitFree") + to_qstring(kSliders[i].name));
    box->setToolTip(to_qstring(kSliders[i].caption_text).trimmed());
    fit_free_[i] = box;
    free->addWidget(box, static_cast<int>(i / 11), static_cast<int>(1 + i % 11));
  }
  fit_button_ = new QPushButton(QStringLiteral("FIT"), fit_panel_);
  fit_button_->setObjectName(QStringLiteral("FitButton"));
  fit_cancel_ = new QPushButton(QStringLiteral("Cancel"), fit_panel_);
  fit_cancel_->setObjectName(QStringLiteral("FitCancel"));
  fit_cancel_->setEnabled(false);
  fit_cancel_->setToolTip(QStringLiteral("Stop the search and keep the best set found so far"));
  fit_progress_ = new QProgressBar(fit_panel_);
  fit_progress_->setObjectName(QStringLiteral("FitProgress"));
  fit_progress_->setRange(0, fit_evaluations_->value());
  fit_progress_->setValue(0);
  fit_status_ = new QLabel(fit_panel_);
  fit_status_->setObjectName(QStringLiteral("FitStatus"));
  fit_statistics_ = new QLabel(fit_panel_);
  fit_statistics_->setObjectName(QStringLiteral("FitStatistics"));
  fit_statistics_->setWordWrap(true);
  fit_statistics_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  fit_statistics_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Calibration years"), fit_panel_));
  row->addWidget(fit_first_year_);
  row->addWidget(new QLabel(QStringLiteral("to"), fit_panel_));
  row->addWidget(fit_last_year_);
  row->addSpacing(16);
  row->addWidget(new QLabel(QStringLiteral("Evaluations"), fit_panel_));
  row->addWidget(fit_evaluations_);
  row->addStretch(1);
  row->addWidget(fit_button_);
  row->addWidget(fit_cancel_);
  auto* column = new QVBoxLayout(fit_panel_);
  column->setContentsMargins(8, 4, 8, 6);
  column->setSpacing(4);
  column->addLayout(row);
  column->addLayout(free);
  column->addWidget(fit_progress_);
  column->addWidget(fit_status_);
  column->addWidget(fit_statistics_, 1);

  // Until the first "CALCULATION" the page lies under Panel2, and so does the panel.
  fit_panel_->stackUnder(Panel2);

  connect(fit_button_, &QPushButton::clicked, this, [this] { run_handler([this] { FitClick(); }); });
  connect(fit_cancel_, &QPushButton::clicked, this,
          [this] { run_handler([this] { FitCancelClick(); }); });
  fit_timer_ = new QTimer(this);
  fit_timer_->setInterval(kFitProgressMilliseconds);
  connect(fit_timer_, &QTimer::timeout, this, [this] {
    show_fit_progress();
    draw_fit_preview();
  });
  set_fit_ready(false);
  default_free_sliders(false);
}

// The free sliders of lignara-fit: every slider the run uses, the soil thaw and the solar
// slider only with "Soil Melting".
void TMainform::default_free_sliders(bool soil_melting) {
  std::vector<const SliderBinding*> free;
  for (const FreeParameter& p : default_free_parameters(soil_melting, SliderValues{})) {
    free.push_back(p.binding);
  }
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    fit_free_[i]->setChecked(std::find(free.begin(), free.end(), &binding_of(kSliders[i])) !=
                             free.end());
  }
  fit_free_defaults_ = soil_melting ? 1 : 0;
}

std::vector<FreeParameter> TMainform::free_sliders() const {
  std::string names;
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    if (!fit_free_[i]->isChecked()) continue;
    if (!names.empty()) names += ',';
    names += binding_of(kSliders[i]).name;
  }
  if (names.empty()) throw ConversionError("FIT needs at least one free slider: tick one.");
  // Each over its slider's whole range, as lignara-fit searches a slider named with --free.
  return parse_free_parameters({names}, SliderValues{});
}

void TMainform::set_fit_ready(bool ready) {
  fit_ready_ = ready;
  fit_button_->setEnabled(ready && !fit_job_);
  fit_button_->setToolTip(ready ? kFitReady : kFitNeedsRun);
}

void TMainform::show_fit_progress() {
  if (!fit_job_) return;
  const FitProgress& p = fit_job_->progress;
  const std::int64_t budget = std::max<std::int64_t>(1, p.budget.load());
  const std::int64_t done = std::min(p.evaluations.load(), budget);
  const auto cap = [](std::int64_t v) {
    return static_cast<int>(std::min<std::int64_t>(v, std::numeric_limits<int>::max()));
  };
  fit_progress_->setMaximum(cap(budget));
  fit_progress_->setValue(cap(done));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - fit_job_->started).count();
  const std::string best =
      p.any.load() ? fmt::format("best r {:.4f}", p.best_score.load()) : "no set scored yet";
  std::string text = fmt::format("{} after {} of {} evaluations, {:.1f} s", best, done, budget,
                                 seconds);
  if (fit_job_->cancelled) text += " (cancelling)";
  fit_status_->setText(to_qstring(text));
}

// The index chart with the model index of the best set so far, redrawn when the search
// has found a better one. One evaluation costs a fraction of a millisecond, so the GUI
// thread does it itself rather than asking the search for its series.
void TMainform::draw_fit_preview() {
  if (!fit_job_) return;
  FitJob& job = *fit_job_;
  const std::int64_t version = job.progress.best_version.load();
  if (version == job.shown_version) return;
  job.shown_version = version;
  std::vector<double> x;
  {
    const std::lock_guard lock(job.progress.best_mutex);
    x = job.progress.best_x;
  }
  if (x.size() != job.space.dimension()) return;
  ParameterSet set;
  job.space.to_set(x, set);
  const std::int32_t N = job.site.NUM();
  REAL100 index;
  try {
    evaluate(job.site, set, job.preview, Detail::yearly);
    double mean_out = 0.0;
    MIDDLE(N, job.preview.GR_MIDDLE(), set.P[kMeanGrowth], index, mean_out, job.MEAN_RATES);
  } catch (const Error&) {
    return;  // the search scored it, so this does not happen; a preview is no reason to stop
  }
  // The chart's scale follows its largest value; a preview that would leave it is skipped
  // rather than refused, the final run checks its own series.
  for (std::int32_t k = 1; k <= N; ++k) {
    if (!std::isfinite(index[k]) || index[k] > 100.0) return;
  }
  GRAF(view_.index_canvas(), N, job.site.YEARS_ARRAY, index, job.site.GR_INI,
       state_.decimal_separator);
}

void TMainform::FitClick() {
  if (fit_job_ || !fit_ready_) return;
  const RunInputs in{state_.EDIT1TEXT, state_.EDIT2TEXT, state_.EDIT5TEXT, state_.EDIT7TEXT,
                     state_.EDIT8TEXT};
  // The search starts from the set the last run used, as its result holds it: the slider
  // positions round the values of a parameter file.
  ProgramState start;
  start.K1 = state_.K1;
  start.MEAN_RATES = state_.MEAN_RATES;
  start.decimal_separator = state_.decimal_separator;
  ParameterSet last;
  last.P = state_.result.P_RES;
  last.PC = state_.result.PC_RES;
  last.K = state_.result.K_RES;
  for (const SliderBinding& b : kSliderBindings) {
    SliderValue& v = start.sliders.*(b.member);
    v.TB = slot_value(last, b);
    v.L = true;
  }
  ParameterSet base;
  std::optional<Site> site = prepare_run(in, start, base, view_);
  if (!site) return;
  check_stored_mean(*site, base, start.MEAN_RATES);

  const QString first = fit_first_year_->text().trimmed();
  const QString last_year = fit_last_year_->text().trimmed();
  const std::string span =
      first.isEmpty() && last_year.isEmpty() ? std::string() : to_utf8(first + '-' + last_year);
  Periods periods;
  try {
    periods = calibration_periods(*site, span);
  } catch (const ConversionError& e) {
    // The library words its refusals for the command line's option; here the two fields
    // of the panel named the years.
    std::string text = e.what();
    const std::string option = "--calibrate ";
    if (text.starts_with(option)) text.erase(0, option.size());
    throw ConversionError("Calibration years " + text);
  }

  auto job = std::make_unique<FitJob>(std::move(*site), base,
                                      free_sliders(), periods);
  job->options.objective = Objective::r;
  job->options.calibration = periods.calibration;
  job->options.evaluations = fit_evaluations_->value();
  job->options.seed = 1;
  job->options.threads = 2;
  job->progress.budget.store(job->options.evaluations);
  job->MEAN_RATES = start.MEAN_RATES;
  fit_job_ = std::move(job);

  fit_button_->setEnabled(false);
  fit_cancel_->setEnabled(true);
  fit_first_year_->setEnabled(false);
  fit_last_year_->setEnabled(false);
  fit_evaluations_->setEnabled(false);
  for (QCheckBox* box : fit_free_) box->setEnabled(false);
  // A new "CALCULATION" would change the inputs the running search fits.
  findChild<QPushButton*>(QStringLiteral("Button7"))->setEnabled(false);
  fit_statistics_->clear();
  show_fit_progress();
  fit_timer_->start();

  FitJob* j = fit_job_.get();
  j->thread = std::jthread([this, j](std::stop_token stop) {
    const std::stop_callback on_stop(stop, [j] { j->progress.stop.store(true); });
    try {
      j->result = optimise(j->site, j->space, j->options, &j->progress);
    } catch (...) {
      j->failure = std::current_exception();
    }
    QMetaObject::invokeMethod(
        this, [this] { run_handler([this] { finish_fit(); }); }, Qt::QueuedConnection);
  });
}

void TMainform::FitCancelClick() {
  if (!fit_job_) return;
  fit_job_->cancelled = true;
  fit_job_->thread.request_stop();
  fit_cancel_->setEnabled(false);
  show_fit_progress();
}

void TMainform::finish_fit() {
  if (!fit_job_) return;
  fit_job_->thread.join();
  fit_timer_->stop();
  show_fit_progress();
  const std::unique_ptr<FitJob> job = std::move(fit_job_);
  fit_cancel_->setEnabled(false);
  fit_first_year_->setEnabled(true);
  fit_last_year_->setEnabled(true);
  fit_evaluations_->setEnabled(true);
  for (QCheckBox* box : fit_free_) box->setEnabled(true);
  findChild<QPushButton*>(QStringLiteral("Button7"))->setEnabled(true);
  set_fit_ready(fit_ready_);
  if (job->failure) std::rethrow_exception(job->failure);

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - job->started).count();
  const OptimiserResult& best = job->result;
  if (!best.found) {
    fit_status_->setText(to_qstring(fmt::format(
        "No parameter set could be scored in {} evaluations; the sliders stay as they were.",
        best.evaluations)));
    return;
  }
  fit_status_->setText(to_qstring(fmt::format(
      "Fit {} after {} evaluations in {:.1f} s: best r {:.4f} over the calibration years",
      job->cancelled ? "cancelled" : "done", best.evaluations, seconds, best.score)));

  // Every slider takes its value in the searched set, so that the run below uses that set
  // and SAVE RESULT then saves it.
  for (const SliderBinding& b : kSliderBindings) {
    SliderValue& v = state_.sliders.*(b.member);
    v.TB = slot_value(best.set, b);
    v.L = true;
  }
  for (const FreeParameter& p : job->space.parameters()) {
    SliderValue& v = state_.sliders.*(p.binding->member);
    v.TB = fitted_digits(v.TB);
  }
  const RunInputs in{state_.EDIT1TEXT, state_.EDIT2TEXT, state_.EDIT5TEXT, state_.EDIT7TEXT,
                     state_.EDIT8TEXT};
  const RunResult run = CALCULATION(in, state_, view_);
  if (run.outcome != RunOutcome::completed) return;
  position_sliders();

  const PeriodStatistics calibration = period_statistics(
      state_.ANOTHER_GR_MIDDLE, state_.GR_INI, state_.YEARS_ARRAY, job->periods.calibration);
  std::optional<PeriodStatistics> verification;
  if (job->periods.verification) {
    verification = period_statistics(state_.ANOTHER_GR_MIDDLE, state_.GR_INI,
                                     state_.YEARS_ARRAY, *job->periods.verification,
                                     job->periods.calibration);
  }
  const PeriodStatistics all = period_statistics(state_.ANOTHER_GR_MIDDLE, state_.GR_INI,
                                                 state_.YEARS_ARRAY, YearSet::all(state_.NUM));
  std::string text = period_text("Calibration", calibration);
  if (verification) text += "\n" + period_text("Verification", *verification);
  text += "\n" + period_text("All years", all);
  const std::string warning = overfitting_warning(calibration, verification);
  if (!warning.empty()) text += "\nWarning: " + warning;
  fit_statistics_->setText(to_qstring(text));
}

}  // namespace lignara
