#pragma once
// The drawing surface the charts paint on. The chart window implements it over a bitmap
// that keeps what was drawn; the tests record every call.
//
// Coordinates are whole pixels, origin at the top-left corner, y growing downwards.
// Points outside the surface are legal: what lies outside is simply not seen.
//
// Rectangles are given by two corners the way the charts think of them: (x1, y1) is the
// first pixel covered, (x2, y2) the first one past the rectangle, so the marker square
// (x - 2, y - 2)-(x + 2, y + 2) covers 4 x 4 pixels and a fill from (0, 0) to (W, H)
// covers exactly a W x H surface.

#include <cstdint>
#include <span>
#include <string_view>

namespace lignara {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  static const Rgb navy;
  static const Rgb maroon;
  static const Rgb green;
  static const Rgb red;
  static const Rgb black;
  static const Rgb white;

  friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb Rgb::navy{0, 0, 128};
inline constexpr Rgb Rgb::maroon{128, 0, 0};
inline constexpr Rgb Rgb::green{0, 128, 0};
inline constexpr Rgb Rgb::red{255, 0, 0};
inline constexpr Rgb Rgb::black{0, 0, 0};
inline constexpr Rgb Rgb::white{255, 255, 255};

// A corner of a filled polygon, in pixels.
struct CanvasPoint {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(CanvasPoint, CanvasPoint) = default;
};

// How a line is drawn, so that curves stay apart in greyscale print as well as in colour.
enum class LineStyle { solid, dashed, dotted };

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Size of the surface in pixels, read at the time of drawing.
  virtual int width() const = 0;
  virtual int height() const = 0;

  // Fills the rectangle with a solid brush of `colour`; the pen is not used.
  virtual void fill_rect(Rgb colour, int x1, int y1, int x2, int y2) = 0;
  // Pen of the following lines and outlines; `width` in pixels.
  virtual void set_pen(Rgb colour, int width) = 0;
  virtual void line(int x1, int y1, int x2, int y2) = 0;
  // Outline of the rectangle with the current pen; the inside is left as it is.
  virtual void rect_outline(int x1, int y1, int x2, int y2) = 0;
  // Font size of the following texts, in points. Face and text colour stay the surface's.
  virtual void set_font_size(int points) = 0;
  // Writes UTF-8 `text` with its top-left corner at (x, y), on a transparent background.
  virtual void text(int x, int y, std::string_view text) = 0;
  // Writes `text` turned a quarter turn to the left, reading upwards along a vertical
  // axis: (x, y) is the corner where it starts, the text's top edge lies on x and it
  // ends above y. A surface that cannot turn text writes it level at (x, y).
  virtual void text_up(int x, int y, std::string_view text) { this->text(x, y, text); }

  // Fills the polygon through `corners` (closed back to the first) with a solid brush of
  // `colour`; the pen is not used. A surface that cannot fill a polygon may ignore it:
  // what is filled so lies behind the curves and only helps reading them.
  virtual void fill_polygon(Rgb /*colour*/, std::span<const CanvasPoint> /*corners*/) {}
  // Style of the following lines (not of outlines). A surface that draws every line solid
  // may ignore it.
  virtual void set_line_style(LineStyle) {}
  // What a point at (x, y) stands for, in words ("1961: model 0.95"), for a surface that
  // can show it when the pointer rests there. Draws nothing.
  virtual void describe_point(int /*x*/, int /*y*/, std::string_view /*text*/) {}
};

}  // namespace lignara
