#pragma once
// Canvases that record every call in one ordered list, so that tests can compare exactly
// what a chart drew, where, in which pen and in which order. The same records serve the
// recording RunView of the run tests (run/recording_view.h).

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "view/canvas.h"
#include "view/run_view.h"

namespace lignara::test {

enum class Surface { window, image1, image2 };

struct Call {
  enum class Kind {
    show_chart_window,
    fill_rect,
    set_pen,
    line,
    rect_outline,
    set_font_size,
    text,
    set_label,
    message_box,
    fill_polygon
  };
  Kind kind = Kind::show_chart_window;
  Surface surface = Surface::window;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Rgb colour{};
  int size = 0;  // pen width or font size
  std::string text;
  std::string title;
  StatLabel label = StatLabel::Label1;
  std::vector<CanvasPoint> corners;  // of a filled polygon

  friend bool operator==(const Call&, const Call&) = default;

  static Call show() { return {}; }
  static Call fill(Surface s, Rgb c, int x1, int y1, int x2, int y2) {
    return {Kind::fill_rect, s, x1, y1, x2, y2, c, 0, {}, {}, StatLabel::Label1, {}};
  }
  static Call pen(Surface s, Rgb c, int width) {
    return {Kind::set_pen, s, 0, 0, 0, 0, c, width, {}, {}, StatLabel::Label1, {}};
  }
  static Call line(Surface s, int x1, int y1, int x2, int y2) {
    return {Kind::line, s, x1, y1, x2, y2, {}, 0, {}, {}, StatLabel::Label1, {}};
  }
  static Call rect(Surface s, int x1, int y1, int x2, int y2) {
    return {Kind::rect_outline, s, x1, y1, x2, y2, {}, 0, {}, {}, StatLabel::Label1, {}};
  }
  static Call font(Surface s, int points) {
    return {Kind::set_font_size, s, 0, 0, 0, 0, {}, points, {}, {}, StatLabel::Label1, {}};
  }
  static Call text_at(Surface s, int x, int y, std::string t) {
    return {Kind::text, s, x, y, 0, 0, {}, 0, std::move(t), {}, StatLabel::Label1, {}};
  }
  static Call polygon(Surface s, Rgb c, std::vector<CanvasPoint> corners) {
    return {Kind::fill_polygon, s, 0, 0, 0, 0, c, 0, {}, {}, StatLabel::Label1, std::move(corners)};
  }
  static Call label_set(StatLabel l, std::string t, Rgb c) {
    return {Kind::set_label, Surface::window, 0, 0, 0, 0, c, 0, std::move(t), {}, l, {}};
  }
};

inline std::ostream& operator<<(std::ostream& os, Rgb c) {
  return os << "rgb(" << int{c.r} << ',' << int{c.g} << ',' << int{c.b} << ')';
}

inline std::ostream& operator<<(std::ostream& os, const Call& c) {
  static const char* const kinds[] = {"show", "fill", "pen",   "line",   "rect",
                                      "font", "text", "label", "message", "polygon"};
  static const char* const surfaces[] = {"window", "Image1", "Image2"};
  os << kinds[static_cast<int>(c.kind)] << '@' << surfaces[static_cast<int>(c.surface)];
  switch (c.kind) {
    case Call::Kind::fill_rect:
      return os << ' ' << c.colour << ' ' << c.x1 << ',' << c.y1 << '-' << c.x2 << ',' << c.y2;
    case Call::Kind::line:
    case Call::Kind::rect_outline:
      return os << ' ' << c.x1 << ',' << c.y1 << '-' << c.x2 << ',' << c.y2;
    case Call::Kind::set_pen:
      return os << ' ' << c.colour << " width " << c.size;
    case Call::Kind::set_font_size:
      return os << ' ' << c.size << "pt";
    case Call::Kind::text:
      return os << ' ' << c.x1 << ',' << c.y1 << " \"" << c.text << '"';
    case Call::Kind::set_label:
      return os << " Label" << static_cast<int>(c.label) + 1 << " \"" << c.text << "\" "
                << c.colour;
    case Call::Kind::message_box:
      return os << " \"" << c.text << "\" \"" << c.title << '"';
    case Call::Kind::fill_polygon:
      os << ' ' << c.colour;
      for (const CanvasPoint& p : c.corners) os << ' ' << p.x << ',' << p.y;
      return os;
    case Call::Kind::show_chart_window:
      break;
  }
  return os;
}

class RecordingCanvas : public Canvas {
 public:
  RecordingCanvas(std::vector<Call>& log, Surface surface, int width, int height)
      : log_(log), surface_(surface), width_(width), height_(height) {}

  int width() const override { return width_; }
  int height() const override { return height_; }
  void fill_rect(Rgb colour, int x1, int y1, int x2, int y2) override {
    log_.push_back(Call::fill(surface_, colour, x1, y1, x2, y2));
  }
  void fill_polygon(Rgb colour, std::span<const CanvasPoint> corners) override {
    log_.push_back(
        Call::polygon(surface_, colour, std::vector<CanvasPoint>(corners.begin(), corners.end())));
  }
  void set_pen(Rgb colour, int width) override {
    log_.push_back(Call::pen(surface_, colour, width));
  }
  void line(int x1, int y1, int x2, int y2) override {
    log_.push_back(Call::line(surface_, x1, y1, x2, y2));
  }
  void rect_outline(int x1, int y1, int x2, int y2) override {
    log_.push_back(Call::rect(surface_, x1, y1, x2, y2));
  }
  void set_font_size(int points) override { log_.push_back(Call::font(surface_, points)); }
  void text(int x, int y, std::string_view text) override {
    log_.push_back(Call::text_at(surface_, x, y, std::string(text)));
  }

 private:
  std::vector<Call>& log_;
  Surface surface_;
  int width_;
  int height_;
};

// Also keeps what a chart said of its points (the hover texts), in the order said.
class NotingCanvas : public RecordingCanvas {
 public:
  struct Note {
    int x = 0;
    int y = 0;
    std::string text;
    friend bool operator==(const Note&, const Note&) = default;
  };
  NotingCanvas(std::vector<Call>& log, int width, int height)
      : RecordingCanvas(log, Surface::image1, width, height) {}
  void describe_point(int x, int y, std::string_view text) override {
    notes.push_back({x, y, std::string(text)});
  }
  std::vector<Note> notes;
};

// An ordered list of calls and the filters the tests read it with.
struct CallLog {
  // The calls of one kind, in order.
  std::vector<Call> of_kind(Call::Kind kind) const {
    std::vector<Call> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [kind](const Call& c) { return c.kind == kind; });
    return out;
  }
  // The calls made between the n-th (0-based) pen change of kind `colour` and the next
  // pen change: the drawing of one series.
  std::vector<Call> after_pen(Rgb colour, int n = 0) const {
    std::vector<Call> out;
    bool inside = false;
    for (const Call& c : calls) {
      if (c.kind == Call::Kind::set_pen) {
        if (inside) break;
        if (c.colour == colour && n-- == 0) inside = true;
        continue;
      }
      if (inside) out.push_back(c);
    }
    return out;
  }

  std::vector<Call> calls;
};

// The chart window's two surfaces, at design size unless a test asks for another,
// recording into one list.
struct ChartRecorder : CallLog {
  explicit ChartRecorder(int width = 1145, int height = 721)
      : image1(calls, Surface::image1, width, height),
        image2(calls, Surface::image2, width, height) {}
  ChartRecorder(const ChartRecorder&) = delete;
  ChartRecorder& operator=(const ChartRecorder&) = delete;

  RecordingCanvas image1;
  RecordingCanvas image2;
};

}  // namespace lignara::test
