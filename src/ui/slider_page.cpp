#include "ui/slider_page.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include <fmt/format.h>

#include "io/general_format.h"
#include "ui/main_layout.h"
#include "ui/qt_convert.h"
#include "ui/track_bar.h"

namespace lignara::ui {

namespace {

const QString kPreviousKey = QStringLiteral(
    "A caption shows the value in use; the pointer on it, the value the previous run used");

// A number box that writes its value without trailing zeros: 11.18 for a fitted T1, 5 for
// a value on the slider's grid, rather than 11.1800 and 5.0000.
//
// A number beyond the slider's range may be typed: on Enter or on leaving the box it is
// handed to `refused` and stays in the box as typed, instead of being cut to the digits
// the range allows ("99" into a box of 1 to 37 would otherwise become 9) or clamped.
class ValueBox final : public QDoubleSpinBox {
 public:
  using QDoubleSpinBox::QDoubleSpinBox;

  std::function<void(double)> refused;
  // Esc after a refusal: the box shows its value again.
  std::function<void()> taken_back;

  QValidator::State validate(QString& text, int& pos) const override {
    const QValidator::State state = QDoubleSpinBox::validate(text, pos);
    if (state == QValidator::Invalid && outside_range(strip(text))) return QValidator::Intermediate;
    return state;
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      if (refuse_typed()) {
        event->accept();
        return;
      }
    }
    if (event->key() == Qt::Key_Escape && !styleSheet().isEmpty()) {
      lineEdit()->setText(prefix() + textFromValue(value()) + suffix());
      if (taken_back) taken_back();
      event->accept();
      return;
    }
    QDoubleSpinBox::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    // Left with a refused number in it, the box keeps showing it; the note says why.
    if (refuse_typed()) {
      QWidget::focusOutEvent(event);
      return;
    }
    QDoubleSpinBox::focusOutEvent(event);
  }

  QString textFromValue(double value) const override {
    return without_trailing_zeros(QDoubleSpinBox::textFromValue(value));
  }
  // Wide enough for a value with all its decimals, not only for the two bounds, which
  // are short once their zeros are gone.
  QSize sizeHint() const override { return widened(QDoubleSpinBox::sizeHint()); }
  QSize minimumSizeHint() const override { return widened(QDoubleSpinBox::minimumSizeHint()); }

 private:
  QString strip(QString text) const {
    if (!suffix().isEmpty() && text.endsWith(suffix())) text.chop(suffix().size());
    return text.trimmed();
  }
  std::optional<double> outside_range(const QString& text) const {
    bool ok = false;
    double v = locale().toDouble(text, &ok);
    if (!ok) v = QLocale::c().toDouble(text, &ok);
    if (!ok || (v >= minimum() && v <= maximum())) return std::nullopt;
    return v;
  }
  bool refuse_typed() {
    const std::optional<double> v = outside_range(strip(lineEdit()->text()));
    if (!v) return false;
    if (refused) refused(*v);
    return true;
  }
  QString without_trailing_zeros(QString text) const {
    const QString point = locale().decimalPoint();
    if (decimals() == 0 || !text.contains(point)) return text;
    const QString zero = locale().zeroDigit();
    while (text.endsWith(zero)) text.chop(zero.size());
    if (text.endsWith(point)) text.chop(point.size());
    return text;
  }
  QSize widened(QSize size) const {
    const QFontMetrics metrics(font());
    int full = 0;
    int shown = 0;
    for (const double bound : {minimum(), maximum()}) {
      const QString text = QDoubleSpinBox::textFromValue(bound);
      full = std::max(full, metrics.horizontalAdvance(text));
      shown = std::max(shown, metrics.horizontalAdvance(without_trailing_zeros(text)));
    }
    size.rwidth() += std::max(0, full - shown);
    return size;
  }
};

}  // namespace

void set_note(QLabel* note, const QString& text, bool refusal) {
  note->setText(text);
  note->setStyleSheet(refusal ? QStringLiteral("QLabel { color: #b00000; }")
                              : QStringLiteral("QLabel { color: #7a4a00; }"));
  note->setVisible(!text.isEmpty());
}

QString value_box_tip() {
  return QStringLiteral("Type a value within the slider's range and press Enter");
}

std::size_t slider_index(std::string_view name) {
  const SliderSpec* entry = find_slider(name);
  return static_cast<std::size_t>(entry - kSliders.data());
}

SliderPage::SliderPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabSheet2"));
  QWidget* page = this;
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
  content_ = content;
  auto* content_layout = new QVBoxLayout(content);
  content_layout->setContentsMargins(10, 8, 10, 8);
  content_layout->setSpacing(6);

  // The head of the page: the parameter released last, what the brackets mean, and the
  // reset of every slider.
  Label4 = new QLabel(to_qstring(kStartCaptions.back().caption), content);
  Label4->setObjectName(QStringLiteral("Label4"));
  QFont label4_font = Label4->font();
  label4_font.setPixelSize(kLabel4PixelSize);
  Label4->setFont(label4_font);
  QPalette palette = Label4->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  Label4->setPalette(palette);
  auto* key = new QLabel(kPreviousKey, content);
  key->setObjectName(QStringLiteral("PreviousKey"));
  key->setWordWrap(true);
  reset_all = new QPushButton(QStringLiteral("Reset all to file values"), content);
  reset_all->setObjectName(QStringLiteral("ResetAll"));
  reset_all->setToolTip(
      QStringLiteral("Every slider back to the value of the last run's parameter file"));
  auto* head = new QHBoxLayout;
  head->addWidget(Label4);
  head->addStretch(1);
  head->addWidget(reset_all);
  content_layout->addLayout(head);
  // Tuned values stay through a change of parameter file unless the user says otherwise:
  // what happens is chosen here, and asked the first time it matters.
  auto* choice_row = new QHBoxLayout;
  auto* choice_label =
      new QLabel(QStringLiteral("When CALCULATION reads another parameter file:"), content);
  tuned_choice = new QComboBox(content);
  tuned_choice->setObjectName(QStringLiteral("TunedChoice"));
  tuned_choice->addItems({QStringLiteral("Ask which values to use"),
                          QStringLiteral("Use the values of the file"),
                          QStringLiteral("Keep the tuned values")});
  tuned_choice->setToolTip(QStringLiteral(
      "Tuned values are the sliders you moved or typed. \u25cf beside a slider: its value "
      "differs from the parameter file's."));
  choice_label->setBuddy(tuned_choice);
  choice_row->addWidget(key);
  choice_row->addStretch(1);
  choice_row->addWidget(choice_label);
  choice_row->addWidget(tuned_choice);
  content_layout->addLayout(choice_row);

  // The sliders in three columns of related parameters.
  auto* columns = new QGridLayout;
  columns->setHorizontalSpacing(12);
  columns->setVerticalSpacing(2);
  int column = 0;
  for (const SliderColumn& c : kSliderColumns) {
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
      auto* melting = new QGroupBox(to_qstring(kSoilMeltingHeading), content);
      melting->setObjectName(QStringLiteral("SoilMeltingGroup"));
      auto* melting_cells = new QVBoxLayout(melting);
      melting_cells->setSpacing(2);
      for (std::string_view name : kSoilMeltingSliders) {
        melting_cells->addWidget(build_slider_cell(slider_index(name), melting));
      }
      auto* stack = new QVBoxLayout;
      stack->addWidget(group);
      stack->addWidget(melting);
      stack->addStretch(1);
      stacks_[static_cast<std::size_t>(column)] = stack;
      auto* panel = new QLabel(to_qstring(kSoilMeltingHeading), melting);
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
      stacks_[static_cast<std::size_t>(column)] = stack;
    }
    columns->setColumnStretch(column, 1);
    ++column;
  }
  columns_ = columns;
  arrange(false);
  content_layout->addLayout(columns);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->installEventFilter(this);
  viewport_ = scroll->viewport();

  // Panel2 covers the whole page at any window size until the first "CALCULATION".
  auto* cover = new QLabel(to_qstring(kParametrizationTitle), page);
  cover->setObjectName(QStringLiteral("Panel2"));
  cover->setAlignment(Qt::AlignCenter);
  cover->setFrameStyle(QFrame::Panel | QFrame::Raised);
  cover->setAutoFillBackground(true);
  Panel2 = cover;
  page->installEventFilter(this);

  for (TrackBar* bar : track_bars) tab_chain_.push_back(bar);
  for (QDoubleSpinBox* box : value_boxes) tab_chain_.push_back(box);
  for (QToolButton* reset : reset_buttons) tab_chain_.push_back(reset);
  tab_chain_.push_back(reset_all);
  tab_chain_.push_back(tuned_choice);
}

QWidget* SliderPage::build_slider_cell(std::size_t i, QWidget* parent) {
  const SliderSpec& s = kSliders[i];
  auto* cell = new QWidget(parent);
  auto* column = new QVBoxLayout(cell);
  column->setContentsMargins(0, 2, 0, 2);
  column->setSpacing(1);

  auto* caption = new QLabel(to_qstring(kStartCaptions[i].caption), cell);
  caption->setObjectName(to_qstring(s.label));
  caption->setWordWrap(true);
  captions[i] = caption;

  auto* bar = new TrackBar(cell);
  bar->setObjectName(to_qstring(s.name));
  bar->setMinimumWidth(72);
  bar->setFixedHeight(kSliderHeight);
  bar->set_range(s.min, s.max);
  bar->setValue(s.start);
  track_bars[i] = bar;

  auto* box = new ValueBox(cell);
  box->setObjectName(QStringLiteral("Value") + to_qstring(s.name));
  box->setDecimals(stored_decimals(s));
  const double lo = s.from_position(s.min);
  const double hi = s.from_position(s.max);
  box->setRange(std::min(lo, hi), std::max(lo, hi));
  box->setSingleStep(std::fabs(s.from_position(s.min + 1) - lo));
  box->setSuffix(to_qstring(slider_words(i).unit));
  box->setKeyboardTracking(false);
  box->setAccelerated(true);
  box->setToolTip(value_box_tip());
  {
    const QSignalBlocker quiet(box);
    box->setValue(s.from_position(s.start));
  }
  value_boxes[i] = box;

  auto* reset = new QToolButton(cell);
  reset->setObjectName(QStringLiteral("Reset") + to_qstring(s.name));
  reset->setText(QStringLiteral("\u21ba"));
  reset->setToolTip(QStringLiteral("Reset to file value"));
  reset_buttons[i] = reset;

  // Kept in the layout when hidden, so that the row does not jump when it shows.
  auto* mark = new QLabel(QStringLiteral("\u25cf"), cell);
  mark->setObjectName(QStringLiteral("FileMark") + to_qstring(s.name));
  mark->setStyleSheet(QStringLiteral("QLabel { color: #c06000; }"));
  QSizePolicy keep = mark->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  mark->setSizePolicy(keep);
  mark->hide();
  file_marks[i] = mark;

  auto* note = new QLabel(cell);
  note->setObjectName(QStringLiteral("Note") + to_qstring(s.name));
  note->setWordWrap(true);
  note->hide();
  notes[i] = note;
  box->refused = [this, i](double typed) { show_refused(i, typed, '.'); };
  box->taken_back = [this, i] { clear_refused(i); };

  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  row->addWidget(bar, 1);
  row->addWidget(mark);
  row->addWidget(box);
  row->addWidget(reset);
  column->addWidget(caption);
  column->addLayout(row);
  column->addWidget(note);
  return cell;
}

void SliderPage::show_refused(std::size_t i, double typed, char decimal_separator) {
  const SliderSpec& s = kSliders[i];
  const double lo = std::min(s.from_position(s.min), s.from_position(s.max));
  const double hi = std::max(s.from_position(s.min), s.from_position(s.max));
  const SliderWords& w = slider_words(i);
  const auto text = [&](double v) { return slider_value_text(i, v, decimal_separator); };
  set_note(notes[i],
           to_qstring(fmt::format("{}{} is outside the range of {}, {} to {}{}: not used. Type a "
                                  "value in the range, or Esc to take it back.",
                                  format_general(typed, 10, decimal_separator), w.unit, w.name,
                                  text(lo), text(hi), w.unit)),
           true);
  value_boxes[i]->setStyleSheet(
      QStringLiteral("QDoubleSpinBox { border: 2px solid #c00000; background: #fff0f0; }"));
}

void SliderPage::clear_refused(std::size_t i) {
  if (value_boxes[i]->styleSheet().isEmpty()) return;
  value_boxes[i]->setStyleSheet(QString());
  set_note(notes[i], QString(), false);
}

void SliderPage::arrange(bool narrow) {
  for (QLayout* stack : stacks_) columns_->removeItem(stack);
  columns_->addLayout(stacks_[0], 0, 0);
  columns_->addLayout(stacks_[1], 0, 1);
  // Narrow (the charts docked beside the page on a laptop), the third column goes below
  // the first two: the page scrolls down, never sideways.
  if (narrow) {
    columns_->addLayout(stacks_[2], 1, 0, 1, 2);
  } else {
    columns_->addLayout(stacks_[2], 0, 2);
  }
  columns_->setColumnStretch(2, narrow ? 0 : 1);
  narrow_ = narrow;
}

bool SliderPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == viewport_) {
    // The width three columns need, measured while they stand side by side.
    if (!narrow_) wide_width_ = content_->minimumSizeHint().width();
    const bool narrow = viewport_->width() < wide_width_;
    if (narrow != narrow_) arrange(narrow);
  }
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

}  // namespace lignara::ui
