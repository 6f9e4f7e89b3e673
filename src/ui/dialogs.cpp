/*
 * Puts up modal Qt dialogs and turns what the user did into a path or an answer value. Every
 * method first brings the parent's window to the front, then blocks until its dialog is closed;
 * nothing is remembered between calls. The file and folder methods return an empty string when the
 * user cancels, and the two questions fall back to their cancel answer unless another button was
 * clearly chosen.
 */
#include "ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace lignara::ui {

void bring_forward(QWidget* parent) {
  if (parent == nullptr) return;
  // The parent may be a widget deep inside a window; window() gives the top-level one, which is
  // what can be raised and activated.
  QWidget* window = parent->window();
  // A window that is hidden is left as it is, without being raised or activated.
  if (!window->isVisible()) return;
  window->raise();
  window->activateWindow();
}

QString QtDialogs::open_file(QWidget* parent, const QString& filter) {
  bring_forward(parent);
  return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString QtDialogs::open_file_in(QWidget* parent, const QString& folder, const QString& filter) {
  bring_forward(parent);
  return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
}

QString QtDialogs::save_file(QWidget* parent, const QString& title, const QString& filter,
                             const QString& default_suffix) {
  bring_forward(parent);
  QFileDialog dialog(parent, title, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Added by the dialog to a name typed without an extension, so the caller receives the completed
  // name.
  dialog.setDefaultSuffix(default_suffix);
  // Replacing a file is what the user asked for by naming it.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // Checking the list as well as the result keeps constFirst from being called on an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

void QtDialogs::message_box(QWidget* parent, const QString& text, const QString& title,
                            MessageIcon icon) {
  bring_forward(parent);
  // A notice leaves nothing to decide: the run goes on and a saved file is saved whatever
  // the answer, so a Cancel would only mislead.
  const auto buttons = QMessageBox::Ok;
  // Any icon other than warning gets the information box.
  if (icon == MessageIcon::warning) {
    QMessageBox::warning(parent, title, text, buttons, QMessageBox::Ok);
  } else {
    QMessageBox::information(parent, title, text, buttons, QMessageBox::Ok);
  }
}

QString QtDialogs::choose_folder(QWidget* parent, const QString& title, const QString& start) {
  bring_forward(parent);
  return QFileDialog::getExistingDirectory(parent, title, start);
}

void QtDialogs::error_box(QWidget* parent, const QString& text) {
  bring_forward(parent);
  QMessageBox::critical(parent, QApplication::applicationName(), text);
}

UnsavedAnswer QtDialogs::ask_unsaved(QWidget* parent, const QString& text) {
  bring_forward(parent);
  // Save is the default, so Enter keeps the changes. Escape or closing the box counts as Cancel,
  // so neither can discard anything.
  const auto answer = QMessageBox::question(
      parent, QApplication::applicationName(), text,
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Save) return UnsavedAnswer::save;
  if (answer == QMessageBox::Discard) return UnsavedAnswer::discard;
  return UnsavedAnswer::cancel;
}

TunedAnswer QtDialogs::ask_tuned(QWidget* parent, const QString& text, const QString& list,
                                 int count) {
  bring_forward(parent);
  // Starts without standard buttons because the choices below carry captions of their own.
  QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                  QMessageBox::NoButton, parent);
  box.setInformativeText(list);
  // The box owns its buttons; the pointers are kept only to compare with clickedButton() while the
  // box still exists.
  QPushButton* file = box.addButton(QStringLiteral("Use the values of the file"),
                                    QMessageBox::AcceptRole);
  QPushButton* keep = box.addButton(
      count == 1 ? QStringLiteral("Keep 1 tuned value")
                 : QStringLiteral("Keep %1 tuned values").arg(count),
      QMessageBox::RejectRole);
  // Qt takes a Cancel button as the one Escape stands for, so dismissing the box gives cancel and
  // not the keep button, although that has the reject role too.
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(file);
  box.exec();
  // The value exec() returns does not identify buttons with custom captions, so the clicked button
  // itself is compared.
  if (box.clickedButton() == file) return TunedAnswer::use_file;
  if (box.clickedButton() == keep) return TunedAnswer::keep_tuned;
  return TunedAnswer::cancel;
}

}  // namespace lignara::ui
