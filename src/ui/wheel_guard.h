#pragma once
// The mouse wheel scrolls a page; it changes a value only in the control the user chose.
// A box, a choice or a slider under the pointer of a turning wheel would otherwise take
// the turn as an edit (a root depth of 227.8451 mm wheeled down to 50 while scrolling) and
// run it. Guarded controls take the wheel only once focused by a click or Tab; before,
// the turn goes on to the scrolled page around them.

class QWidget;

namespace lignara::ui {

// Guards every number box, choice and slider inside `root` (and gives each a focus
// policy that a wheel turn does not satisfy).
void guard_wheel(QWidget* root);

}  // namespace lignara::ui
