// Lignara, the desktop program: the main window with the inputs, commands and parameter
// sliders, and the chart window, which stays hidden until the first chart is drawn.

#include <QApplication>

#include "ui/dialogs.h"
#include "ui/graphunit.h"
#include "ui/mainunit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lignara"));

  lignara::ui::QtDialogs dialogs;
  lignara::TGraphform Graphform;
  // Closing the main window ends the program, also while the chart window is open.
  lignara::TMainform Mainform(Graphform, dialogs);
  Mainform.show();
  return QApplication::exec();
}
