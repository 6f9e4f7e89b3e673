#include "ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace lignara::ui {

QString QtDialogs::open_file(QWidget* parent, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString QtDialogs::open_file_in(QWidget* parent, const QString& folder, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
}

QString QtDialogs::save_file(QWidget* parent, const QString& title, const QString& filter,
                             const QString& default_suffix) {
  QFileDialog dialog(parent, title, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(default_suffix);
  // Replacing a file is what the user asked for by naming it.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

void QtDialogs::message_box(QWidget* parent, const QString& text, const QString& title,
                            MessageIcon icon) {
  const auto buttons = QMessageBox::Ok | QMessageBox::Cancel;
  if (icon == MessageIcon::warning) {
    QMessageBox::warning(parent, title, text, buttons, QMessageBox::Ok);
  } else {
    QMessageBox::information(parent, title, text, buttons, QMessageBox::Ok);
  }
}

void QtDialogs::error_box(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QApplication::applicationName(), text);
}

UnsavedAnswer QtDialogs::ask_unsaved(QWidget* parent, const QString& text) {
  const auto answer = QMessageBox::question(
      parent, QApplication::applicationName(), text,
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Save) return UnsavedAnswer::save;
  if (answer == QMessageBox::Discard) return UnsavedAnswer::discard;
  return UnsavedAnswer::cancel;
}

}  // namespace lignara::ui
