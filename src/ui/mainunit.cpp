#include "ui/mainunit.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "base/array1.h"
#include "base/error.h"
#include "io/parameter_file.h"
#include "run/rerun.h"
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
  Edit1->setFocus();
}

TMainform::~TMainform() = default;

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
  const RunResult run = CALCULATION(inputs_from_fields(), state_, view_);
  // A run that stopped at an unreadable parameter file has shown its message and changed
  // no slider variable. Positioning the sliders from them would at best repeat the last
  // positions and, before any run, move sliders to zeros and mark them changed, so that
  // every later run would use those zeros instead of the file's values.
  if (run.outcome == RunOutcome::completed) position_sliders();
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

}  // namespace lignara
