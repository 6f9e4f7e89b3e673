#include "ui/mainunit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <filesystem>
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
#include "io/chronology_formats.h"
#include "fit/free_parameters.h"
#include "fit/optimiser.h"
#include "fit/periods.h"
#include "io/parameter_file.h"
#include "model/parameters.h"
#include "run/evaluation.h"
#include "run/rerun.h"
#include "run/run_completion.h"
#include "ui/daily_view.h"
#include "ui/dialogs.h"
#include "ui/graphunit.h"
#include "ui/history_view.h"
#include "ui/main_layout.h"
#include "ui/scatter_view.h"
#include "ui/sensitivity_view.h"
#include "ui/track_bar.h"

namespace lignara {

namespace {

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

void set_caption(QLabel* label, const QString& text) {
  label->setText(text);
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

// The unit of each slider's parameter, in kSliders' order (see model/parameters.h); soil
// moistures and fractions have none.
constexpr std::array<const char*, ui::kSliderCount> kUnits = {
    " \u00b0C", " \u00b0C", " \u00b0C", " \u00b0C", "", " \u00b0C\u00b7d", "", "", "", "",
    " /d", "", "", " mm", " /\u00b0C", " \u00b0C\u00b7d", " mm/\u00b0C", " /mm", " mm/d", " mm",
    " d", ""};

// The decimals a number box needs for the values on its slider's grid, at least two
// (a parameter file may hold a value between the grid's steps), none for the days of K9.
int value_decimals(const ui::SliderSpec& s) {
  if (s.name == "TrackBar21") return 0;
  const double step = std::fabs(s.from_position(s.min + 1) - s.from_position(s.min));
  int decimals = 0;
  while (decimals < 4) {
    const double scaled = step * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::round(scaled)) < 1e-9) break;
    ++decimals;
  }
  return std::max(decimals, 2);
}

const QString kSaveNeedsRun = QStringLiteral(
    "SAVE RESULT needs a completed CALCULATION: it saves the parameters the last completed "
    "run used.");
const QString kSaveNeedsLabels = QStringLiteral(
    "SAVE RESULT needs a parameter file: name one in the first field, whose labels the "
    "saved file takes.");
const QString kSaveReady =
    QStringLiteral("Save the parameters the last completed run used as a parameter file.");
const QString kPreviousKey =
    QStringLiteral("(x) after a value: the value the previous run used");
const QString kUnsavedQuestion = QStringLiteral(
    "The sliders hold changes that were not saved in a parameter file.\n"
    "Save them before leaving?");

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
    : QWidget(parent),
      graphform_(graphform),
      dialogs_(dialogs),
      view_(graphform, dialogs, this, state_) {
  state_.decimal_separator = system_decimal_separator();
  graphform_.set_companion(this);
  graphform_.set_dialogs(&dialogs_);

  setObjectName(QStringLiteral("Mainform"));
  setWindowTitle(to_qstring(ui::kMainCaption));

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
  build_fit_panel(parametrization->findChild<QWidget*>(QStringLiteral("SliderContent")));
  set_tab_order();
  Panel2->raise();
  restore_inputs();
  update_save_button();
  place_on_screen();
  Edit1->setFocus();
  connect(graphform_.sensitivity_view(), &ui::SensitivityView::move_slider, this,
          [this](const QString& name, double value) {
            run_handler([this, name, value] { move_slider_to(to_utf8(name), value); });
          });
  connect(graphform_.history_view(), &ui::HistoryView::restore, this,
          [this](int index) { run_handler([this, index] { restore_run(index); }); });
}

TMainform::~TMainform() {
  // The search must not outlive the window it reports to; the thread's stop token ends it
  // at its next evaluation.
  fit_job_.reset();
}

std::unique_ptr<QSettings> TMainform::settings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("Lignara"), QStringLiteral("Lignara"));
}

void TMainform::place_on_screen() {
  // The design size where the screen has room for it, on the left of the available area,
  // so that the chart window finds room beside it on a wide screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    resize(ui::kMainWidth, ui::kMainHeight);
    return;
  }
  const QRect avail = screen->availableGeometry();
  // Narrower on a screen that leaves a readable chart window room beside the design width
  // only that way (1366 pixels wide); never narrower than the pages need.
  int width = std::min(ui::kMainWidth, avail.width());
  if (avail.width() - width < ui::kChartRoom && avail.width() - ui::kChartRoom >= ui::kMainNarrowWidth) {
    width = avail.width() - ui::kChartRoom;
  }
  resize(std::max(width, minimumSizeHint().width()), std::min(ui::kMainHeight, avail.height()));
  move(avail.topLeft());
}

// ---------------------------------------------------------------------------------------
// The page "Open Data"

void TMainform::build_open_data_page(QWidget* page) {
  // The inputs: one row each, caption, field and Browse button; a new input is one more
  // row of ui::kInputRows.
  auto* inputs = new QGridLayout;
  inputs->setHorizontalSpacing(8);
  inputs->setVerticalSpacing(10);
  inputs->setColumnStretch(1, 1);
  std::vector<QWidget*> buttons(ui::kInputRows.size(), nullptr);
  std::vector<QLineEdit*> edits;
  int row = 0;
  for (const ui::InputRow& r : ui::kInputRows) {
    auto* label = new QLabel(to_qstring(r.caption), page);
    label->setObjectName(to_qstring(r.label));
    auto* edit = new QLineEdit(page);
    edit->setObjectName(to_qstring(r.edit));
    edit->setMinimumWidth(100);
    label->setBuddy(edit);
    inputs->addWidget(label, row, 0);
    inputs->addWidget(edit, row, 1);
    edits.push_back(edit);
    if (!r.button.empty()) {
      auto* button = new QPushButton(QStringLiteral("Browse"), page);
      button->setObjectName(to_qstring(r.button));
      button->setFocusPolicy(Qt::StrongFocus);
      inputs->addWidget(button, row, 2);
      const QString filter = to_qstring(r.filter) + QStringLiteral(";;All files (*)");
      const QString key = to_qstring(r.key);
      connect(button, &QPushButton::clicked, this, [this, edit, filter, key] {
        run_handler([this, edit, filter, key] { browse(edit, filter, key); });
      });
      buttons[static_cast<std::size_t>(row)] = button;
    }
    ++row;
  }
  Edit1 = edits[0];
  Edit2 = edits[1];
  Edit5 = edits[2];
  Edit7 = edits[3];
  Edit8 = edits[4];
  EditFirstYear = edits[5];
  input_edits_ = edits;

  // The chronology series: offered from the file named in the chronology field.
  auto* series_label = new QLabel(to_qstring(ui::kSeriesCaption), page);
  series_label->setObjectName(QStringLiteral("LabelSeries"));
  ComboSeries = new QComboBox(page);
  ComboSeries->setObjectName(QStringLiteral("ComboSeries"));
  ComboSeries->setFocusPolicy(Qt::StrongFocus);
  series_label->setBuddy(ComboSeries);
  inputs->addWidget(series_label, row, 0);
  inputs->addWidget(ComboSeries, row, 1);
  connect(Edit5, &QLineEdit::textChanged, this, [this] { offer_series(QString()); });
  for (QLineEdit* edit : edits) {
    // Enter in any field starts the calculation, as the button would.
    connect(edit, &QLineEdit::returnPressed, this,
            [this] { run_handler([this] { Button7Click(); }); });
  }
  connect(Edit1, &QLineEdit::textChanged, this, [this] { update_save_button(); });

  CheckBox1 = new QCheckBox(QStringLiteral("Soil Melting"), page);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox2 = new QCheckBox(QStringLiteral("Mean of total integral growth rates"), page);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  for (QCheckBox* box : {CheckBox1, CheckBox2}) box->setFocusPolicy(Qt::StrongFocus);

  auto* left = new QVBoxLayout;
  left->addLayout(inputs);
  left->addSpacing(16);
  left->addWidget(CheckBox1);
  left->addWidget(CheckBox2);
  left->addStretch(1);

  // The commands, two by two, large enough to find at a glance.
  auto* commands = new QGridLayout;
  commands->setSpacing(12);
  std::vector<QPushButton*> command_buttons;
  for (std::size_t i = 0; i < ui::kCommands.size(); ++i) {
    auto* button = new QPushButton(to_qstring(ui::kCommands[i].caption), page);
    button->setObjectName(to_qstring(ui::kCommands[i].name));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setMinimumSize(120, 56);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    commands->addWidget(button, static_cast<int>(i / 2), static_cast<int>(i % 2));
    command_buttons.push_back(button);
  }
  Button8 = command_buttons[1];

  Memo1 = new QPlainTextEdit(page);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setTabChangesFocus(true);
  // The terms are to be read, not edited.
  Memo1->setReadOnly(true);
  // The notice has its own line breaks.
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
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

  auto* right = new QVBoxLayout;
  right->addLayout(commands);
  right->addSpacing(16);
  right->addWidget(Memo1, 1);

  auto* columns = new QHBoxLayout(page);
  columns->setContentsMargins(20, 16, 20, 16);
  columns->setSpacing(28);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  // The keyboard walks the inputs row by row, the check boxes, the commands, the notice.
  for (std::size_t i = 0; i < edits.size(); ++i) {
    tab_chain_.push_back(edits[i]);
    if (buttons[i] != nullptr) tab_chain_.push_back(buttons[i]);
  }
  tab_chain_.push_back(ComboSeries);
  tab_chain_.push_back(CheckBox1);
  tab_chain_.push_back(CheckBox2);
  for (QPushButton* b : command_buttons) tab_chain_.push_back(b);
  tab_chain_.push_back(Memo1);

  const std::pair<QPushButton*, void (TMainform::*)()> handlers[] = {
      {command_buttons[0], &TMainform::Button7Click},
      {command_buttons[1], &TMainform::Button8Click},
      {command_buttons[2], &TMainform::Button9Click},
      {command_buttons[3], &TMainform::Button10Click},
  };
  for (const auto& [button, handler] : handlers) {
    connect(button, &QPushButton::clicked, this,
            [this, handler = handler] { run_handler([this, handler] { (this->*handler)(); }); });
  }
}

// ---------------------------------------------------------------------------------------
// The page "Model Parametrization"

QWidget* TMainform::build_slider_cell(std::size_t i, QWidget* parent) {
  const ui::SliderSpec& s = kSliders[i];
  auto* cell = new QWidget(parent);
  auto* column = new QVBoxLayout(cell);
  column->setContentsMargins(0, 2, 0, 2);
  column->setSpacing(1);

  auto* caption = new QLabel(to_qstring(ui::kStartCaptions[i].caption), cell);
  caption->setObjectName(to_qstring(s.label));
  caption->setWordWrap(true);
  caption->setToolTip(kPreviousKey);
  captions_[i] = caption;

  auto* bar = new ui::TrackBar(cell);
  bar->setObjectName(to_qstring(s.name));
  bar->setMinimumWidth(72);
  bar->setFixedHeight(ui::kSliderHeight);
  bar->set_range(s.min, s.max);
  bar->setValue(s.start);
  track_bars_[i] = bar;

  auto* box = new QDoubleSpinBox(cell);
  box->setObjectName(QStringLiteral("Value") + to_qstring(s.name));
  box->setDecimals(value_decimals(s));
  const double lo = s.from_position(s.min);
  const double hi = s.from_position(s.max);
  box->setRange(std::min(lo, hi), std::max(lo, hi));
  box->setSingleStep(std::fabs(s.from_position(s.min + 1) - lo));
  box->setSuffix(QString::fromUtf8(kUnits[i]));
  box->setKeyboardTracking(false);
  box->setAccelerated(true);
  box->setToolTip(QStringLiteral("Type a value within the slider's range and press Enter"));
  {
    const QSignalBlocker quiet(box);
    box->setValue(s.from_position(s.start));
  }
  value_boxes_[i] = box;

  auto* reset = new QToolButton(cell);
  reset->setObjectName(QStringLiteral("Reset") + to_qstring(s.name));
  reset->setText(QStringLiteral("\u21ba"));
  reset->setToolTip(QStringLiteral("Reset to file value"));
  reset_buttons_[i] = reset;

  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  row->addWidget(bar, 1);
  row->addWidget(box);
  row->addWidget(reset);
  column->addWidget(caption);
  column->addLayout(row);

  connect(bar, &QSlider::valueChanged, this,
          [this, i] { run_handler([this, i] { TrackBarChange(i); }); });
  connect(bar, &ui::TrackBar::key_released, this,
          [this, i] { run_handler([this, i] { TrackBarKeyUp(i); }); });
  connect(bar, &ui::TrackBar::mouse_released, this,
          [this, i] { run_handler([this, i] { TrackBarMouseUp(i); }); });
  // A turn of the wheel changes the parameter as a drag does, and reruns as a release
  // does once the wheel has come to rest.
  connect(bar, &ui::TrackBar::wheel_settled, this,
          [this, i] { run_handler([this, i] { TrackBarMouseUp(i); }); });
  // Leaving the box without typing a new value changes nothing.
  connect(box, &QDoubleSpinBox::editingFinished, this, [this, i, box] {
    const double scale = std::pow(10.0, box->decimals());
    if (std::round(box->value() * scale) == std::round(shown_value(i) * scale)) return;
    run_handler([this, i, box] { set_typed_value(i, box->value()); });
  });
  connect(reset, &QToolButton::clicked, this,
          [this, i] { run_handler([this, i] { reset_to_file_value(i); }); });
  return cell;
}

void TMainform::build_parametrization_page(QWidget* page) {
  auto* page_layout = new QVBoxLayout(page);
  page_layout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(page);
  scroll->setObjectName(QStringLiteral("SliderScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  page_layout->addWidget(scroll);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("SliderContent"));
  scroll->setWidget(content);
  auto* content_layout = new QVBoxLayout(content);
  content_layout->setContentsMargins(10, 8, 10, 8);
  content_layout->setSpacing(6);

  // The head of the page: the parameter released last, what the brackets mean, and the
  // reset of every slider.
  Label4 = new QLabel(to_qstring(ui::kStartCaptions.back().caption), content);
  Label4->setObjectName(QStringLiteral("Label4"));
  QFont label4_font = Label4->font();
  label4_font.setPixelSize(ui::kLabel4PixelSize);
  Label4->setFont(label4_font);
  QPalette palette = Label4->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  Label4->setPalette(palette);
  auto* key = new QLabel(kPreviousKey, content);
  key->setObjectName(QStringLiteral("PreviousKey"));
  reset_all_ = new QPushButton(QStringLiteral("Reset all to file values"), content);
  reset_all_->setObjectName(QStringLiteral("ResetAll"));
  reset_all_->setToolTip(
      QStringLiteral("Every slider back to the value of the last run's parameter file"));
  connect(reset_all_, &QPushButton::clicked, this,
          [this] { run_handler([this] { reset_all_to_file_values(); }); });
  auto* head = new QHBoxLayout;
  head->addWidget(Label4);
  head->addStretch(1);
  head->addWidget(reset_all_);
  content_layout->addLayout(head);
  content_layout->addWidget(key);

  // The sliders in three columns of related parameters.
  auto* columns = new QGridLayout;
  columns->setHorizontalSpacing(12);
  columns->setVerticalSpacing(2);
  int column = 0;
  for (const ui::SliderColumn& c : ui::kSliderColumns) {
    auto* group = new QGroupBox(to_qstring(c.heading), content);
    auto* cells = new QVBoxLayout(group);
    cells->setSpacing(2);
    for (std::string_view name : c.sliders) {
      if (name.empty()) continue;
      cells->addWidget(build_slider_cell(slider_index(name), group));
    }
    if (column == 2) {
      // Soil thaw and the solar coefficient, covered by Panel1 until a run with "Soil
      // Melting" uses them.
      auto* melting = new QGroupBox(to_qstring(ui::kSoilMeltingHeading), content);
      melting->setObjectName(QStringLiteral("SoilMeltingGroup"));
      auto* melting_cells = new QVBoxLayout(melting);
      melting_cells->setSpacing(2);
      for (std::string_view name : ui::kSoilMeltingSliders) {
        melting_cells->addWidget(build_slider_cell(slider_index(name), melting));
      }
      auto* stack = new QVBoxLayout;
      stack->addWidget(group);
      stack->addWidget(melting);
      stack->addStretch(1);
      columns->addLayout(stack, 0, column);
      auto* panel = new QLabel(to_qstring(ui::kSoilMeltingHeading), melting);
      panel->setObjectName(QStringLiteral("Panel1"));
      panel->setAlignment(Qt::AlignCenter);
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      panel->setAutoFillBackground(true);
      panel->setFocusPolicy(Qt::NoFocus);
      Panel1 = panel;
      melting->installEventFilter(this);
    } else {
      auto* stack = new QVBoxLayout;
      stack->addWidget(group);
      stack->addStretch(1);
      columns->addLayout(stack, 0, column);
    }
    columns->setColumnStretch(column, 1);
    ++column;
  }
  content_layout->addLayout(columns);

  // Panel2 covers the whole page at any window size until the first "CALCULATION".
  auto* cover = new QLabel(to_qstring(ui::kParametrizationTitle), page);
  cover->setObjectName(QStringLiteral("Panel2"));
  cover->setAlignment(Qt::AlignCenter);
  cover->setFrameStyle(QFrame::Panel | QFrame::Raised);
  cover->setAutoFillBackground(true);
  Panel2 = cover;
  page->installEventFilter(this);

  // The sliders take the keyboard in kSliders' order, then their number boxes and resets.
  for (ui::TrackBar* bar : track_bars_) tab_chain_.push_back(bar);
  for (QDoubleSpinBox* box : value_boxes_) tab_chain_.push_back(box);
  for (QWidget* reset : reset_buttons_) tab_chain_.push_back(reset);
  tab_chain_.push_back(reset_all_);
}

void TMainform::set_tab_order() {
  for (std::size_t i = 1; i < tab_chain_.size(); ++i) {
    QWidget::setTabOrder(tab_chain_[i - 1], tab_chain_[i]);
  }
}

bool TMainform::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (Panel2 != nullptr && watched == Panel2->parent()) {
      Panel2->setGeometry(Panel2->parentWidget()->rect());
    }
    if (Panel1 != nullptr && watched == Panel1->parent()) {
      Panel1->setGeometry(Panel1->parentWidget()->rect());
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TMainform::closeEvent(QCloseEvent* event) {
  if (!unsaved_) {
    QWidget::closeEvent(event);
    return;
  }
  bool leave = false;
  switch (dialogs_.ask_unsaved(this, kUnsavedQuestion)) {
    case ui::UnsavedAnswer::discard:
      leave = true;
      break;
    case ui::UnsavedAnswer::cancel:
      break;
    case ui::UnsavedAnswer::save:
      // A save that was cancelled or failed keeps the window open with the changes.
      try {
        leave = save_result();
      } catch (const std::exception& e) {
        dialogs_.error_box(this, QString::fromUtf8(e.what()));
      }
      break;
  }
  if (!leave) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

ui::TrackBar* TMainform::track_bar(std::string_view name) const {
  const ui::SliderSpec* entry = ui::find_slider(name);
  return entry == nullptr ? nullptr : track_bars_[static_cast<std::size_t>(entry - kSliders.data())];
}

QDoubleSpinBox* TMainform::value_box(std::string_view name) const {
  const ui::SliderSpec* entry = ui::find_slider(name);
  return entry == nullptr ? nullptr
                          : value_boxes_[static_cast<std::size_t>(entry - kSliders.data())];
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
// Remembered inputs

void TMainform::remember_inputs() const {
  const std::unique_ptr<QSettings> s = settings();
  for (std::size_t i = 0; i < ui::kInputRows.size(); ++i) {
    s->setValue(QStringLiteral("inputs/") + to_qstring(ui::kInputRows[i].key),
                input_edits_[i]->text());
  }
  s->setValue(QStringLiteral("inputs/series"), ComboSeries->currentText());
  s->setValue(QStringLiteral("inputs/soil_melting"), CheckBox1->isChecked());
  s->setValue(QStringLiteral("inputs/mean_rates"), CheckBox2->isChecked());
}

void TMainform::restore_inputs() {
  const std::unique_ptr<QSettings> s = settings();
  for (std::size_t i = 0; i < ui::kInputRows.size(); ++i) {
    input_edits_[i]->setText(
        s->value(QStringLiteral("inputs/") + to_qstring(ui::kInputRows[i].key)).toString());
  }
  offer_series(s->value(QStringLiteral("inputs/series")).toString());
  CheckBox1->setChecked(s->value(QStringLiteral("inputs/soil_melting"), false).toBool());
  CheckBox2->setChecked(s->value(QStringLiteral("inputs/mean_rates"), false).toBool());
}

// ---------------------------------------------------------------------------------------
// Commands of the page "Open Data"

void TMainform::browse(QLineEdit* edit, const QString& filter, const QString& key) {
  // The folder of the file in the field, else the folder last used for this field.
  const std::unique_ptr<QSettings> s = settings();
  const QString setting = QStringLiteral("browse/") + key;
  QString folder;
  if (!edit->text().isEmpty()) {
    const QFileInfo current(edit->text());
    if (current.absoluteDir().exists()) folder = current.absolutePath();
  }
  if (folder.isEmpty()) folder = s->value(setting).toString();
  const QString name = dialogs_.open_file_in(this, folder, filter);
  if (name.isEmpty()) return;
  edit->setText(name);
  s->setValue(setting, QFileInfo(name).absolutePath());
}

void TMainform::Button1Click() {
  browse(Edit1, to_qstring(ui::kInputRows[0].filter) + QStringLiteral(";;All files (*)"),
         to_qstring(ui::kInputRows[0].key));
}

void TMainform::Button2Click() {
  browse(Edit2, to_qstring(ui::kInputRows[1].filter) + QStringLiteral(";;All files (*)"),
         to_qstring(ui::kInputRows[1].key));
}

void TMainform::Button5Click() {
  browse(Edit5, to_qstring(ui::kInputRows[2].filter) + QStringLiteral(";;All files (*)"),
         to_qstring(ui::kInputRows[2].key));
}

RunInputs TMainform::inputs_from_fields() const {
  RunInputs in;
  in.FILENAME_1 = to_utf8(Edit1->text());
  in.PATH = to_utf8(Edit2->text());
  in.FILENAME_4 = to_utf8(Edit5->text());
  in.LATITUDE = to_utf8(Edit7->text());
  in.ENDYEAR_STR = to_utf8(Edit8->text());
  in.FIRSTYEAR_STR = to_utf8(EditFirstYear->text());
  in.SERIES = to_utf8(ComboSeries->currentText());
  return in;
}

void TMainform::offer_series(const QString& chosen) {
  // The IDs of the chronologies in the named file; none for a file that holds one, or
  // cannot be read (the run will say why).
  std::vector<std::string> ids;
  try {
    ids = chronology_series_ids(std::filesystem::path(to_utf8(Edit5->text())));
  } catch (const std::exception&) {
    ids.clear();
  }
  const QString keep = chosen.isEmpty() ? ComboSeries->currentText() : chosen;
  ComboSeries->clear();
  ComboSeries->addItem(QString());
  for (const std::string& id : ids) ComboSeries->addItem(to_qstring(id));
  const int at = ComboSeries->findText(keep);
  ComboSeries->setCurrentIndex(at < 0 ? 0 : at);
  ComboSeries->setEnabled(ids.size() > 1);
}

bool TMainform::all_fields_empty() const {
  return Edit1->text().isEmpty() && Edit2->text().isEmpty() && Edit5->text().isEmpty() &&
         Edit7->text().isEmpty() && Edit8->text().isEmpty();
}

bool TMainform::calculate(const RunInputs& in) {
  // "CALCULATION" compares with nothing before it: its labels are black.
  view_.set_first_comparison(true);
  RunResult run;
  try {
    run = CALCULATION(in, state_, view_);
  } catch (...) {
    view_.set_first_comparison(false);
    run_stopped();
    throw;
  }
  view_.set_first_comparison(false);
  // A run that stopped at an unreadable parameter file has shown its message and changed
  // no slider variable. Positioning the sliders from them would at best repeat the last
  // positions and, before any run, move sliders to zeros and mark them changed, so that
  // every later run would use those zeros instead of the file's values.
  if (run.outcome != RunOutcome::completed) {
    run_stopped();
    return false;
  }
  position_sliders();
  run_completed(nullptr);
  return true;
}

void TMainform::Button7Click() {
  if (fit_job_) return;  // a running search fits the inputs of the run before it
  state_.K1 = 0;
  if (CheckBox1->isChecked()) {
    Panel1->hide();
    state_.K1 = 1;
  }
  state_.MEAN_RATES = CheckBox2->isChecked() ? 1 : 0;
  Panel2->hide();
  if (all_fields_empty()) return;
  remember_inputs();
  // A run that fails leaves no inputs a fit could use.
  set_fit_ready(false);
  if (!calculate(inputs_from_fields())) return;
  set_fit_ready(true);
  if (state_.K1 != fit_free_defaults_) default_free_sliders(state_.K1 == 1);
  // The fit's calibration years start as the first half of the processed years.
  fit_first_year_->setText(QString::number(state_.YEARS_ARRAY[1]));
  fit_last_year_->setText(QString::number(state_.YEARS_ARRAY[std::max(1, state_.NUM / 2)]));
}

void TMainform::run_completed(const REAL100* replaced_index) {
  CompletedRun done;
  done.result = state_.result;
  done.FILT = state_.FILT;
  // The file the run read lends its labels to a saved file after CLEAR ALL, and its values
  // to the resets. It was read a moment ago; if it is gone now, neither is offered.
  try {
    done.labels = read_carried_labels(state_.EDIT1TEXT);
    ParameterSet file_set;
    std::string filt;
    read_parameter_file(state_.EDIT1TEXT, file_set, filt);
    done.file_set = file_set;
  } catch (const Error&) {
  }
  completed_ = std::move(done);
  update_save_button();

  IndexSeries index;
  index.N = state_.NUM;
  index.years = state_.YEARS_ARRAY;
  index.model = state_.ANOTHER_GR_MIDDLE;
  index.chronology = state_.GR_INI;
  index.decimal_separator = state_.decimal_separator;
  if (replaced_index != nullptr) {
    index.with_previous = true;
    index.previous = state_.KURS_OLD;
    index.previous_scale = *replaced_index;
  }
  RateSeries rate;
  rate.soil = state_.GRW;
  rate.temperature = state_.GRT;
  graphform_.show_run(index, rate);
  sync_value_boxes();
  // The views that explain the model follow every completed run; one that stopped leaves
  // them showing the last completed one, as the charts do.
  graphform_.daily_view()->show_run(state_.evaluation.days, state_.decimal_separator);
  graphform_.scatter_view()->show_run(state_.NUM, state_.YEARS_ARRAY, state_.GR_NORM,
                                      state_.INI_NORM, state_.decimal_separator);
  HistoryEntry entry;
  entry.time = to_utf8(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
  entry.comparison = {state_.C_COEF, state_.SYNCH, state_.RMSE};
  entry.inputs = last_inputs(state_);
  entry.sliders = state_.sliders;
  entry.K1 = state_.K1;
  entry.MEAN_RATES = state_.MEAN_RATES;
  graphform_.history_view()->record(std::move(entry));
  // The sensitivity of this run, on a worker thread: the sliders stay free meanwhile, and
  // the next run replaces a sweep that has not finished.
  graphform_.sensitivity_view()->compute(last_inputs(state_), state_.sliders, state_.K1,
                                         state_.MEAN_RATES, state_.decimal_separator);
}

void TMainform::run_stopped() {
  graphform_.show_failed_run();
}

void TMainform::update_save_button() {
  if (Button8 == nullptr) return;
  const bool labels = !Edit1->text().isEmpty() || (completed_ && completed_->labels);
  const bool ready = completed_.has_value() && labels;
  Button8->setEnabled(ready);
  Button8->setToolTip(!completed_ ? kSaveNeedsRun : (labels ? kSaveReady : kSaveNeedsLabels));
  for (QWidget* reset : reset_buttons_) {
    if (reset != nullptr) reset->setEnabled(completed_ && completed_->file_set);
  }
  if (reset_all_ != nullptr) reset_all_->setEnabled(completed_ && completed_->file_set);
}

void TMainform::Button8Click() {
  save_result();
}

bool TMainform::save_result() {
  if (!Button8->isEnabled() || !completed_) return false;
  const QString chosen =
      dialogs_.save_file(this, QStringLiteral("Save Rara file as"),
                         QStringLiteral("text file *.par (*.par)"), QStringLiteral("par"));
  if (chosen.isEmpty()) return false;
  const QString target = saved_file_name(chosen);
  try {
    // The file named now, which may differ from the one the last run read, lends its
    // labels; after CLEAR ALL the last run's file does. It is read to the end and closed
    // before the new file is written, so the user may save over it.
    const CarriedLabels labels = Edit1->text().isEmpty()
                                     ? *completed_->labels
                                     : read_carried_labels(to_utf8(Edit1->text()));
    write_parameter_file(std::filesystem::path(target.toStdU16String()), completed_->result,
                         completed_->FILT, labels);
  } catch (const Error& e) {
    throw FileError(fmt::format("The parameters were not saved in \"{}\".\n{}",
                                to_utf8(QDir::toNativeSeparators(target)), e.what()));
  }
  unsaved_ = false;
  dialogs_.message_box(
      this, QStringLiteral("Changing in parameters is saved in") + QDir::toNativeSeparators(target),
      QStringLiteral("Attention"), ui::MessageIcon::information);
  return true;
}

void TMainform::Button9Click() {
  Edit1->clear();
  Edit2->clear();
  Edit5->clear();
  Edit7->clear();
  Edit8->clear();
  EditFirstYear->clear();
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
  ++programmatic_;
  try {
    for (std::size_t i = 0; i < kSliders.size(); ++i) {
      set_position(i, ui::position_after_run(kSliders[i], state_.sliders));
    }
  } catch (...) {
    --programmatic_;
    throw;
  }
  --programmatic_;
  sync_value_boxes();
}

void TMainform::sync_value_boxes() {
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    QDoubleSpinBox* box = value_boxes_[i];
    if (box == nullptr) continue;
    const QSignalBlocker quiet(box);
    box->setValue(shown_value(i));
  }
}

double TMainform::shown_value(std::size_t i) const {
  const SliderValue& v = state_.sliders.*(kSliders[i].variable);
  // Before a run has given a slider its value, the box shows the slider's.
  return v.L || completed_ ? v.TB : kSliders[i].from_position(track_bars_[i]->value());
}

void TMainform::write_caption(std::size_t i, int position) {
  const SliderValue& value = state_.sliders.*(kSliders[i].variable);
  set_caption(captions_[i], to_qstring(ui::slider_caption(kSliders[i], position, value,
                                                          state_.decimal_separator)));
}

void TMainform::TrackBarChange(std::size_t i) {
  if (programmatic_ == 0) unsaved_ = true;
  if (i == kTrackBar2) {
    TrackBar2Change();
  } else if (i == kTrackBar3) {
    TrackBar3Change();
  } else if (i == kTrackBar4) {
    TrackBar4Change();
  } else {
    const int p = track_bars_[i]->value();
    SliderValue& value = state_.sliders.*(kSliders[i].variable);
    value.TB = kSliders[i].from_position(p);
    write_caption(i, p);
    value.L = true;
  }
  if (handler_depth_ <= 1) sync_value_boxes();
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
  rerun_after(i);
}

// The rerun that a release starts, naming the slider at the top of the page.
void TMainform::rerun_after(std::size_t i) {
  MUP();
  if (!kSliders[i].release_text.empty()) {
    set_caption(Label4, to_qstring(kSliders[i].release_text));
  }
}

void TMainform::MUP() {
  // The outgoing model index becomes the previous curve; the chart's scale takes it in.
  const REAL100 replaced = state_.ANOTHER_GR_MIDDLE;
  RunResult run;
  try {
    run = lignara::MUP(state_, view_);
  } catch (...) {
    run_stopped();
    throw;
  }
  if (run.outcome != RunOutcome::completed) {
    run_stopped();
    return;
  }
  run_completed(&replaced);
}

void TMainform::set_typed_value(std::size_t i, double value) {
  const ui::SliderSpec& s = kSliders[i];
  const double lo = std::min(s.from_position(s.min), s.from_position(s.max));
  const double hi = std::max(s.from_position(s.min), s.from_position(s.max));
  if (!(value >= lo && value <= hi)) {
    throw ConversionError(fmt::format("{} must lie within {} to {}, not {}",
                                      ui::kStartCaptions[i].caption, lo, hi, value));
  }
  SliderValue& v = state_.sliders.*(s.variable);
  // The slider goes to the position nearest below the value without taking that
  // position's value: the parameter is exactly what was typed.
  SliderValues moved = state_.sliders;
  (moved.*(s.variable)).TB = value;
  {
    const QSignalBlocker quiet(track_bars_[i]);
    track_bars_[i]->setValue(ui::position_after_run(s, moved));
  }
  v.TB = value;
  v.L = true;
  unsaved_ = true;
  write_caption(i, track_bars_[i]->value());
  rerun_after(i);
}

void TMainform::restore_run(int index) {
  if (fit_job_) return;
  const std::vector<HistoryEntry>& entries = graphform_.history_view()->history().entries();
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
  const HistoryEntry e = entries[static_cast<std::size_t>(index)];
  // The run is repeated as a slider rerun: with its own inputs, check boxes and slider
  // variables, the exact values included (a slider position rounds them).
  state_.EDIT1TEXT = e.inputs.FILENAME_1;
  state_.EDIT2TEXT = e.inputs.PATH;
  state_.EDIT5TEXT = e.inputs.FILENAME_4;
  state_.EDIT7TEXT = e.inputs.LATITUDE;
  state_.EDIT8TEXT = e.inputs.ENDYEAR_STR;
  state_.FIRSTYEAR_TEXT = e.inputs.FIRSTYEAR_STR;
  state_.SERIES_TEXT = e.inputs.SERIES;
  state_.K1 = e.K1;
  state_.MEAN_RATES = e.MEAN_RATES;
  {
    const QSignalBlocker quiet1(CheckBox1);
    const QSignalBlocker quiet2(CheckBox2);
    CheckBox1->setChecked(e.K1 == 1);
    CheckBox2->setChecked(e.MEAN_RATES == 1);
  }
  state_.sliders = e.sliders;
  position_sliders();
  state_.sliders = e.sliders;
  sync_value_boxes();
  unsaved_ = true;
  MUP();
  set_caption(Label4, to_qstring(fmt::format("Run {} restored", index + 1)));
}

void TMainform::move_slider_to(std::string_view name, double value) {
  // A running search owns the sliders until it ends.
  if (fit_job_) return;
  const SliderBinding* binding = find_slider_binding(name);
  if (binding == nullptr) return;
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    if (kSliders[i].variable == binding->member) {
      set_typed_value(i, value);
      return;
    }
  }
}

double TMainform::file_value(std::size_t i) const {
  for (const SliderBinding& b : kSliderBindings) {
    if (b.member == kSliders[i].variable) return slot_value(*completed_->file_set, b);
  }
  return 0.0;
}

void TMainform::reset_to_file_value(std::size_t i) {
  if (!completed_ || !completed_->file_set) return;
  const ui::SliderSpec& s = kSliders[i];
  SliderValue& v = state_.sliders.*(s.variable);
  // Unmarked, the slider no longer stands in for the file: the run takes the file's value.
  v.TB = file_value(i);
  v.L = false;
  {
    const QSignalBlocker quiet(track_bars_[i]);
    track_bars_[i]->setValue(ui::position_after_run(s, state_.sliders));
  }
  write_caption(i, track_bars_[i]->value());
  rerun_after(i);
}

void TMainform::reset_all_to_file_values() {
  if (!completed_ || !completed_->file_set) return;
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    SliderValue& v = state_.sliders.*(kSliders[i].variable);
    v.TB = file_value(i);
    v.L = false;
  }
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    const QSignalBlocker quiet(track_bars_[i]);
    track_bars_[i]->setValue(ui::position_after_run(kSliders[i], state_.sliders));
  }
  for (std::size_t i = 0; i < kSliders.size(); ++i) write_caption(i, track_bars_[i]->value());
  // Every slider stands on the file again: nothing is left to save.
  unsaved_ = false;
  MUP();
  set_caption(Label4, QStringLiteral("Every parameter reset to the file value"));
}

// ---------------------------------------------------------------------------------------
// Fit panel

namespace {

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
  fit_panel_->setMinimumHeight(200);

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
    free->addWidget(box, static_cast<int>(i / 8), static_cast<int>(1 + i % 8));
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

  // The panel closes the slider page, below the columns.
  if (auto* page_layout = qobject_cast<QBoxLayout*>(page->layout())) {
    page_layout->addWidget(fit_panel_);
    page_layout->addStretch(1);
  }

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
  IndexSeries preview;
  preview.N = N;
  preview.years = job.site.YEARS_ARRAY;
  preview.model = index;
  preview.chronology = job.site.GR_INI;
  preview.decimal_separator = state_.decimal_separator;
  graphform_.show_preview(preview);
}

void TMainform::FitClick() {
  if (fit_job_ || !fit_ready_) return;
  const RunInputs in = last_inputs(state_);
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
    // The previews go; the charts of the last completed run come back.
    graphform_.redraw_all();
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
  // The sliders now hold the fitted set, which no file holds yet.
  unsaved_ = true;
  if (!calculate(last_inputs(state_))) return;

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
