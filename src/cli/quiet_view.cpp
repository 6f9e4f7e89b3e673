/*
 * Keeps the last text set for each statistics label until the report asks for it, and writes
 * messages at once to the stream given at construction.
 */
#include "cli/quiet_view.h"

#include <ostream>

namespace lignara {

void QuietView::set_label(StatLabel label, std::string_view text, Rgb) {
  labels_[static_cast<std::size_t>(label)] = std::string(text);
}

void QuietView::message_box(std::string_view text, std::string_view) {
  messages_ << text << '\n';
}

void QuietView::warning(std::string_view text) {
  messages_ << "Warning: " << text << '\n';
}

const std::string& QuietView::label_text(StatLabel label) const {
  return labels_[static_cast<std::size_t>(label)];
}

}  // namespace lignara
