#include "ui/open_data_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QSettings>
#include <QTextDocument>
#include <QVBoxLayout>

#include <filesystem>
#include <string>

#include "io/calendar.h"
#include "io/chronology_formats.h"
#include "ui/dialogs.h"
#include "ui/main_layout.h"
#include "ui/qt_convert.h"

namespace lignara::ui {

namespace {

// A path field: wide, and while it is not being edited it shows a long path shortened in
// the middle, so that both the folder's start and the file's name stay in view; the whole
// path is its tooltip.
class PathEdit final : public QLineEdit {
 public:
  explicit PathEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { setToolTip(QDir::toNativeSeparators(text)); });
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (hasFocus()) {
      QLineEdit::paintEvent(event);
      return;
    }
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                           .adjusted(2, 0, -2, 0);
    if (fontMetrics().horizontalAdvance(text()) <= room.width()) {
      QLineEdit::paintEvent(event);
      return;
    }
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Text : QPalette::PlaceholderText));
    painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width()));
  }
};

// The notice's lines were broken for a box of one width: within a sentence they are joined,
// so that the box wraps them at its own width; the heading, sentence ends and the blank
// line between paragraphs stay.
QString reflowed(const QString& text) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  QString out;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (i + 1 == lines.size()) break;
    const bool keep = i == 0 || lines[i].isEmpty() || lines[i + 1].isEmpty() ||
                      lines[i].endsWith(QLatin1Char('.'));
    out += keep ? QLatin1Char('\n') : QLatin1Char(' ');
  }
  return out;
}

// A row's own filter, then every file.
QString browse_filter(const InputRow& row) {
  return to_qstring(row.filter) + QStringLiteral(";;All files (*)");
}

QString input_key(const InputRow& row) {
  return QStringLiteral("inputs/") + to_qstring(row.key);
}

}  // namespace

OpenDataPage::OpenDataPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabSheet1"));
  QWidget* page = this;

  // The inputs: a file's caption above its field, so that the field has the column's
  // width for a path, with its Browse button beside it; a typed value's caption beside
  // its short field. A new input is one more row of ui::kInputRows.
  auto* inputs = new QGridLayout;
  inputs->setHorizontalSpacing(8);
  inputs->setVerticalSpacing(6);
  inputs->setColumnStretch(1, 1);
  std::vector<QPushButton*> buttons(kInputRows.size(), nullptr);
  int row = 0;
  int grid_row = 0;
  for (const InputRow& r : kInputRows) {
    auto* label = new QLabel(to_qstring(r.caption), page);
    label->setObjectName(to_qstring(r.label));
    label->setWordWrap(true);
    const bool file = !r.button.empty();
    QLineEdit* edit = file ? new PathEdit(page) : new QLineEdit(page);
    edit->setObjectName(to_qstring(r.edit));
    edit->setMinimumWidth(file ? 220 : 100);
    label->setBuddy(edit);
    if (file) {
      inputs->addWidget(label, grid_row++, 0, 1, 3);
      inputs->addWidget(edit, grid_row, 0, 1, 2);
      auto* button = new QPushButton(QStringLiteral("Browse"), page);
      button->setObjectName(to_qstring(r.button));
      button->setFocusPolicy(Qt::StrongFocus);
      inputs->addWidget(button, grid_row, 2);
      buttons[static_cast<std::size_t>(row)] = button;
    } else {
      inputs->addWidget(label, grid_row, 0);
      inputs->addWidget(edit, grid_row, 1, 1, 2);
    }
    edits_.push_back(edit);
    ++row;
    grid_row += file ? 2 : 1;
  }
  row = grid_row;
  Edit1 = edits_[0];
  Edit2 = edits_[1];
  Edit5 = edits_[2];
  Edit7 = edits_[3];
  Edit8 = edits_[4];
  EditFirstYear = edits_[5];
  EditResults = edits_[6];
  EditResults->setToolTip(QStringLiteral(
      "The folder the run's tables go to, made if missing. Empty: a folder named after the "
      "parameter file, beside it"));
  Button1 = buttons[0];
  Button2 = buttons[1];
  Button5 = buttons[2];

  // The chronology series: offered from the file named in the chronology field.
  auto* series_label = new QLabel(to_qstring(kSeriesCaption), page);
  series_label->setObjectName(QStringLiteral("LabelSeries"));
  series_label->setWordWrap(true);
  ComboSeries = new QComboBox(page);
  ComboSeries->setObjectName(QStringLiteral("ComboSeries"));
  ComboSeries->setFocusPolicy(Qt::StrongFocus);
  series_label->setBuddy(ComboSeries);
  inputs->addWidget(series_label, row, 0);
  inputs->addWidget(ComboSeries, row, 1);
  connect(Edit5, &QLineEdit::textChanged, this, [this] { offer_series(QString()); });
  ++row;

  // The month the model years start in.
  auto* growth_label = new QLabel(to_qstring(kGrowthStartCaption), page);
  growth_label->setObjectName(QStringLiteral("LabelGrowthStart"));
  ComboGrowthStart = new QComboBox(page);
  ComboGrowthStart->setObjectName(QStringLiteral("ComboGrowthStart"));
  ComboGrowthStart->setFocusPolicy(Qt::StrongFocus);
  for (int month = 1; month <= 12; ++month) {
    ComboGrowthStart->addItem(to_qstring(month_name(month)));
  }
  ComboGrowthStart->setToolTip(QStringLiteral(
      "January: calendar years. July for a southern site: July to June, each ring dated by "
      "the year its growth starts in"));
  growth_label->setBuddy(ComboGrowthStart);
  inputs->addWidget(growth_label, row, 0);
  inputs->addWidget(ComboGrowthStart, row, 1, Qt::AlignLeft);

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
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    auto* button = new QPushButton(to_qstring(kCommands[i].caption), page);
    button->setObjectName(to_qstring(kCommands[i].name));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setMinimumSize(120, 56);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    commands->addWidget(button, static_cast<int>(i / 2), static_cast<int>(i % 2));
    command_buttons.push_back(button);
  }
  Button7 = command_buttons[0];
  Button8 = command_buttons[1];
  Button9 = command_buttons[2];
  Button10 = command_buttons[3];
  // Beside SAVE RESULT, which saves the state a run ends in, the values it started from:
  // the file that runs the same run again.
  SaveParameters = new QPushButton(QStringLiteral("Save parameters\u2026"), page);
  SaveParameters->setObjectName(QStringLiteral("SaveParameters"));
  SaveParameters->setFocusPolicy(Qt::StrongFocus);
  SaveParameters->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  commands->addWidget(SaveParameters, 2, 0, 1, 2);
  command_buttons.insert(command_buttons.begin() + 2, SaveParameters);

  Memo1 = new QPlainTextEdit(page);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setTabChangesFocus(true);
  // The terms are to be read, not edited.
  Memo1->setReadOnly(true);
  // In the window's own font, wrapped at the box's width: the terms are read, not scrolled
  // sideways.
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette palette = Memo1->palette();
  // The light blue-grey of an inactive window border.
  palette.setColor(QPalette::Base, QColor(244, 247, 252));
  palette.setColor(QPalette::Text, Qt::black);
  Memo1->setPalette(palette);
  Memo1->setPlainText(reflowed(to_qstring(kNotice)));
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
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    tab_chain_.push_back(edits_[i]);
    if (buttons[i] != nullptr) tab_chain_.push_back(buttons[i]);
  }
  tab_chain_.push_back(ComboSeries);
  tab_chain_.push_back(ComboGrowthStart);
  tab_chain_.push_back(CheckBox1);
  tab_chain_.push_back(CheckBox2);
  for (QPushButton* b : command_buttons) tab_chain_.push_back(b);
  tab_chain_.push_back(Memo1);
}

std::unique_ptr<QSettings> OpenDataPage::settings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("Lignara"), QStringLiteral("Lignara"));
}

RunInputs OpenDataPage::inputs() const {
  RunInputs in;
  in.FILENAME_1 = Edit1->text().toStdString();
  in.PATH = Edit2->text().toStdString();
  in.FILENAME_4 = Edit5->text().toStdString();
  in.LATITUDE = Edit7->text().toStdString();
  in.ENDYEAR_STR = Edit8->text().toStdString();
  in.FIRSTYEAR_STR = EditFirstYear->text().toStdString();
  in.SERIES = ComboSeries->currentText().toStdString();
  in.growth_year_start = ComboGrowthStart->currentIndex() + 1;
  in.RESULT_FOLDER = EditResults->text().toStdString();
  return in;
}

bool OpenDataPage::all_fields_empty() const {
  return Edit1->text().isEmpty() && Edit2->text().isEmpty() && Edit5->text().isEmpty() &&
         Edit7->text().isEmpty() && Edit8->text().isEmpty();
}

void OpenDataPage::clear_fields() {
  Edit1->clear();
  Edit2->clear();
  Edit5->clear();
  Edit7->clear();
  Edit8->clear();
  EditFirstYear->clear();
  ComboGrowthStart->setCurrentIndex(0);
}

void OpenDataPage::browse(std::size_t row, Dialogs& dialogs, QWidget* parent) {
  QLineEdit* edit = edits_[row];
  const std::unique_ptr<QSettings> s = settings();
  const QString setting = QStringLiteral("browse/") + to_qstring(kInputRows[row].key);
  QString folder;
  if (!edit->text().isEmpty()) {
    const QFileInfo current(edit->text());
    if (current.absoluteDir().exists()) folder = current.absolutePath();
  }
  if (folder.isEmpty()) folder = s->value(setting).toString();
  const QString name = dialogs.open_file_in(parent, folder, browse_filter(kInputRows[row]));
  if (name.isEmpty()) return;
  edit->setText(name);
  s->setValue(setting, QFileInfo(name).absolutePath());
}

void OpenDataPage::remember_inputs() const {
  const std::unique_ptr<QSettings> s = settings();
  for (std::size_t i = 0; i < kInputRows.size(); ++i) {
    s->setValue(input_key(kInputRows[i]), edits_[i]->text());
  }
  s->setValue(QStringLiteral("inputs/series"), ComboSeries->currentText());
  s->setValue(QStringLiteral("inputs/growth_year_start"), ComboGrowthStart->currentIndex() + 1);
  s->setValue(QStringLiteral("inputs/soil_melting"), CheckBox1->isChecked());
  s->setValue(QStringLiteral("inputs/mean_rates"), CheckBox2->isChecked());
}

void OpenDataPage::restore_inputs() {
  const std::unique_ptr<QSettings> s = settings();
  for (std::size_t i = 0; i < kInputRows.size(); ++i) {
    edits_[i]->setText(s->value(input_key(kInputRows[i])).toString());
  }
  offer_series(s->value(QStringLiteral("inputs/series")).toString());
  const int start = s->value(QStringLiteral("inputs/growth_year_start"), 1).toInt();
  ComboGrowthStart->setCurrentIndex(start >= 1 && start <= 12 ? start - 1 : 0);
  CheckBox1->setChecked(s->value(QStringLiteral("inputs/soil_melting"), false).toBool());
  CheckBox2->setChecked(s->value(QStringLiteral("inputs/mean_rates"), false).toBool());
}

void OpenDataPage::offer_series(const QString& chosen) {
  // The IDs of the chronologies in the named file; none for a file that holds one, or
  // cannot be read (the run will say why).
  std::vector<std::string> ids;
  try {
    ids = chronology_series_ids(std::filesystem::path(Edit5->text().toStdString()));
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

}  // namespace lignara::ui
