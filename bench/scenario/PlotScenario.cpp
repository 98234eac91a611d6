// plot FIGURE.json OUT: draws one figure of the benchmark results as OUT.png and OUT.svg, so that
// `./run bench` needs nothing beyond what the game itself is built with (the PNG's text is set
// in the game's own font atlas, DejaVu Sans). FIGURE:
//   {"title": "…", "x": "x axis label", "y": "y axis label",
//    "series": [{"name": "…", "points": [[x, y], …]}, …],
//    "lines": [{"y": 16.7, "name": "…"}]}          (horizontal reference lines, dashed)
// Both axes start at 0; the series are drawn as lines with a dot at each point.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scenario.h"
#include "platform/core/Image.h"
#include "platform/core/Log.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/Renderer.h"

namespace ew::bench {
namespace {

// Turns a JSON figure into a PNG and an SVG through one shared drawing routine. draw() derives the
// axis ranges from the data and sends lines, dots and texts, in pixels from the top left corner,
// to an abstract canvas. The pixel canvas blends them into an RGBA image, the SVG canvas appends
// them as elements to a string. plot() checks the arguments and the input, runs draw() once for
// each canvas and only then writes the two files.
constexpr int kWidth = 900, kHeight = 540;
// The margins leave a plot area of 900 - 80 - 30 = 790 by 540 - 70 - 70 = 400 pixels.
constexpr float kLeft = 80, kRight = 30, kTop = 70, kBottom = 70;
// PixelCanvas loads its fonts at just these two sizes, so a text of a third size would be scaled
// in the SVG but not in the PNG.
constexpr float kText = 15, kTitle = 20;

struct Rgb {
    std::uint8_t r, g, b;
};
// Colour-blind-safe series colours (Okabe and Ito), then grey for reference lines.
constexpr Rgb kSeries[] = {{0, 114, 178}, {213, 94, 0}, {0, 158, 115}, {204, 121, 167},
                           {230, 159, 0}, {86, 180, 233}};
constexpr Rgb kInk{40, 40, 40}, kGrid{225, 225, 225}, kReference{200, 30, 30};

// Which part of a text its x names: the left end, the middle or the right end.
enum class Anchor { Start, Middle, End };

/// What a figure is drawn with; one for pixels, one for SVG.
class Canvas {
  public:
    virtual ~Canvas() = default;
    virtual void line(float x0, float y0, float x1, float y1, Rgb c, float width,
                      bool dashed) = 0;
    virtual void dot(float x, float y, float radius, Rgb c) = 0;
    // y is the text's baseline, not its top.
    virtual void text(float x, float y, const std::string& s, float size, Anchor a, Rgb c) = 0;
};

class PixelCanvas : public Canvas {
  public:
    PixelCanvas() : image_(kWidth, kHeight) {
        // Sets all four channels, so the image starts opaque white.
        std::fill(image_.rgba.begin(), image_.rgba.end(), std::uint8_t{255});
        fonts_[0].load(FontAtlas::kDefaultFont, kText);
        fonts_[1].load(FontAtlas::kDefaultFont, kTitle);
    }
    const Image& image() const { return image_; }

    void line(float x0, float y0, float x1, float y1, Rgb c, float width, bool dashed) override {
        if (!dashed) return segment(x0, y0, x1, y1, c, width);
        const float length = std::hypot(x1 - x0, y1 - y0);
        constexpr float kDash = 8, kGap = 5;
        // A dash starts every 13 pixels and the last is cut at the end of the line: a length of 30
        // gives 0 to 8, 13 to 21 and 26 to 30. A line of length 0 never enters the loop, which
        // keeps the divisions by length defined.
        for (float t = 0; t < length; t += kDash + kGap) {
            const float a = t / length, b = std::min(t + kDash, length) / length;
            segment(x0 + (x1 - x0) * a, y0 + (y1 - y0) * a, x0 + (x1 - x0) * b,
                    y0 + (y1 - y0) * b, c, width);
        }
    }

    void dot(float x, float y, float radius, Rgb c) override {
        // Coverage falls from 1 to 0 over one pixel around the edge: with radius 4 it is full up
        // to 3.5 from the centre and gone at 4.5. The box is a pixel larger than the radius so
        // that this soft edge is not cut off.
        cover(x - radius - 1, y - radius - 1, x + radius + 1, y + radius + 1, c,
              [&](float px, float py) { return radius + 0.5f - std::hypot(px - x, py - y); });
    }

    void text(float x, float y, const std::string& s, float size, Anchor a, Rgb c) override {
        const FontAtlas& font = fonts_[size > kText ? 1 : 0];
        // Without its font the PNG loses its texts, but the rest of the figure is still drawn.
        if (!font.loaded()) return;
        float pen = x - (a == Anchor::Start    ? 0
                         : a == Anchor::Middle ? font.lineWidth(s) * 0.5f
                                               : font.lineWidth(s));
        FontAtlas::Quad q{};
        for (char ch : s) {
            // This loop never moves the pen itself; the advance is left to glyph(). Characters it
            // refuses are skipped.
            if (!font.glyph(ch, pen, q)) continue;
            // Size, atlas position and target are rounded to whole pixels, so the glyph is copied
            // one to one without resampling.
            const int w = static_cast<int>(std::lround(q.x1 - q.x0));
            const int h = static_cast<int>(std::lround(q.y1 - q.y0));
            const int ax = static_cast<int>(std::lround(q.s0 * static_cast<float>(font.width())));
            const int ay = static_cast<int>(std::lround(q.t0 * static_cast<float>(font.height())));
            const int ox = static_cast<int>(std::lround(q.x0)),
                      oy = static_cast<int>(std::lround(y + q.y0));
            for (int j = 0; j < h; ++j) {
                for (int i = 0; i < w; ++i) {
                    const std::uint8_t alpha =
                        font.pixels()[static_cast<std::size_t>((ay + j) * font.width() + ax + i)];
                    // The atlas holds only coverage; the colour comes from the caller.
                    blend(ox + i, oy + j, c, static_cast<float>(alpha) / 255.0f);
                }
            }
        }
    }

  private:
    // Colours each pixel by its distance to the nearest point of the segment, which also rounds
    // the ends. At width 2.5 the coverage is 1.75 minus the distance, so it is full within 0.75 of
    // the axis.
    void segment(float x0, float y0, float x1, float y1, Rgb c, float width) {
        const float half = width * 0.5f;
        const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        cover(std::min(x0, x1) - half - 1, std::min(y0, y1) - half - 1,
              std::max(x0, x1) + half + 1, std::max(y0, y1) + half + 1, c,
              [&](float px, float py) {
                  // t is the pixel's projection onto the line, clamped to stay between the end
                  // points. A segment of length 0 would divide by zero, so it takes t = 0 and
                  // becomes a dot.
                  const float t =
                      len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f)
                               : 0.0f;
                  return half + 0.5f - std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
              });
    }

    /// Blends `c` over the box, each pixel by the coverage `inside` gives its centre.
    template <typename Inside>
    void cover(float x0, float y0, float x1, float y1, Rgb c, Inside inside) {
        // The box may reach past the image; blend() drops the pixels outside.
        for (int y = static_cast<int>(std::floor(y0)); y <= static_cast<int>(std::ceil(y1)); ++y) {
            for (int x = static_cast<int>(std::floor(x0)); x <= static_cast<int>(std::ceil(x1));
                 ++x) {
                const float k = inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                if (k > 0) blend(x, y, c, std::min(k, 1.0f));
            }
        }
    }

    // k must not exceed 1, or the result could leave the range of a byte; cover() caps it. Ink 40
    // over white 255 at k = 0.5 gives 147.5, stored as 148.
    void blend(int x, int y, Rgb c, float k) {
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || k <= 0) return;
        std::uint8_t* p = image_.pixel(x, y);
        const std::uint8_t in[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            p[i] = static_cast<std::uint8_t>(std::lround(p[i] + (in[i] - p[i]) * k));
        }
        p[3] = 255;
    }

    Image image_;
    // Index 0 is the kText size, index 1 the kTitle size.
    FontAtlas fonts_[2];
};

class SvgCanvas : public Canvas {
  public:
    SvgCanvas() {
        out_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) +
               "\" height=\"" + std::to_string(kHeight) + "\" viewBox=\"0 0 " +
               std::to_string(kWidth) + " " + std::to_string(kHeight) +
               "\" font-family=\"DejaVu Sans, sans-serif\">\n"
               "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    }
    // Closes the document in a copy, so out_ itself stays open for more elements.
    std::string finish() const { return out_ + "</svg>\n"; }

    // The dash pattern repeats kDash and kGap of PixelCanvas::line; change them together or the
    // two pictures differ.
    void line(float x0, float y0, float x1, float y1, Rgb c, float width, bool dashed) override {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" "
                      "stroke-width=\"%.1f\"%s stroke-linecap=\"round\"/>\n",
                      x0, y0, x1, y1, colour(c).c_str(), width,
                      dashed ? " stroke-dasharray=\"8 5\"" : "");
        out_ += buf;
    }
    void dot(float x, float y, float radius, Rgb c) override {
        char buf[160];
        std::snprintf(buf, sizeof buf, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"%s\"/>\n",
                      x, y, radius, colour(c).c_str());
        out_ += buf;
    }
    void text(float x, float y, const std::string& s, float size, Anchor a, Rgb c) override {
        // Holds the opening tag only. The string itself is appended outside the buffer, so its
        // length is not limited by it.
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "<text x=\"%.1f\" y=\"%.1f\" font-size=\"%.0f\" text-anchor=\"%s\" "
                      "fill=\"%s\">",
                      x, y, size,
                      a == Anchor::Start ? "start" : a == Anchor::Middle ? "middle" : "end",
                      colour(c).c_str());
        out_ += buf;
        // Escapes the characters that could start markup inside an element. Other bytes pass
        // unchanged, so UTF-8 sequences stay whole.
        for (char ch : s) {
            out_ += ch == '<' ? "&lt;" : ch == '>' ? "&gt;" : ch == '&' ? "&amp;" : std::string(1, ch);
        }
        out_ += "</text>\n";
    }

  private:
    // Two hex digits per channel: {0, 114, 178} becomes #0072b2.
    static std::string colour(Rgb c) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
        return buf;
    }
    std::string out_;
};

/// A round step for about `ticks` intervals over [0, top].
double niceStep(double top, int ticks) {
    // top must be above 0 for the logarithm; draw() replaces an empty range by 1 before it calls
    // this.
    const double raw = top / ticks;
    // The power of ten at or below raw. For top 1200 and 8 ticks, raw is 150 and magnitude 100, so
    // the loop passes 100 and returns 200.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0}) {
        if (raw <= m * magnitude) return m * magnitude;
    }
    // Reached when raw is more than five magnitudes: 60 gives 100.
    return 10 * magnitude;
}

// Six significant digits without trailing zeros, which hides the rounding error that the tick
// loops add up.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Missing series, lines or labels fall back to empty ones, but a series without points or a line
// without y throws a JSON exception, which plot() catches.
void draw(const nlohmann::json& figure, Canvas& c) {
    double xMax = 0, yMax = 0;
    for (const auto& s : figure.value("series", nlohmann::json::array())) {
        for (const auto& p : s.at("points")) {
            xMax = std::max(xMax, p.at(0).get<double>());
            yMax = std::max(yMax, p.at(1).get<double>());
        }
    }
    // Reference lines count towards the range, so one above all the data still shows.
    for (const auto& l : figure.value("lines", nlohmann::json::array()))
        yMax = std::max(yMax, l.at("y").get<double>());
    if (xMax <= 0) xMax = 1;
    if (yMax <= 0) yMax = 1;
    // The 8 % leaves headroom above the highest value. A yMax of 16.7 becomes 18.036, the step 5,
    // and the axis then ends at the next whole step, 20.
    const double xStep = niceStep(xMax, 8), yStep = niceStep(yMax * 1.08, 6);
    xMax = std::ceil(xMax / xStep) * xStep;
    yMax = std::ceil(yMax * 1.08 / yStep) * yStep;
    const float plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    auto px = [&](double x) { return kLeft + static_cast<float>(x / xMax) * plotW; };
    // Pixel y grows downwards, so the value is subtracted from the bottom edge: 0 lands at 470 and
    // yMax at 70.
    auto py = [&](double y) { return kTop + plotH - static_cast<float>(y / yMax) * plotH; };

    c.text(kWidth * 0.5f, 30, figure.value("title", ""), kTitle, Anchor::Middle, kInk);
    // The hundredth of a step keeps the last grid line when repeated addition ends slightly above
    // yMax.
    for (double y = 0; y <= yMax + yStep * 0.01; y += yStep) {
        c.line(kLeft, py(y), kLeft + plotW, py(y), kGrid, 1, false);
        c.text(kLeft - 8, py(y) + 5, number(y), kText, Anchor::End, kInk);
    }
    for (double x = 0; x <= xMax + xStep * 0.01; x += xStep) {
        c.line(px(x), kTop + plotH, px(x), kTop + plotH + 5, kInk, 1, false);
        c.text(px(x), kTop + plotH + 22, number(x), kText, Anchor::Middle, kInk);
    }
    c.line(kLeft, kTop, kLeft, kTop + plotH, kInk, 1.5f, false);
    c.line(kLeft, kTop + plotH, kLeft + plotW, kTop + plotH, kInk, 1.5f, false);
    c.text(kLeft + plotW * 0.5f, kHeight - 18, figure.value("x", ""), kText, Anchor::Middle, kInk);
    c.text(kLeft - 8, kTop - 14, figure.value("y", ""), kText, Anchor::Start, kInk);

    // Drawn after the grid and before the series, so the data lies on top.
    for (const auto& l : figure.value("lines", nlohmann::json::array())) {
        const double y = l.at("y").get<double>();
        c.line(kLeft, py(y), kLeft + plotW, py(y), kReference, 1.5f, true);
        c.text(kLeft + plotW - 4, py(y) - 6, l.value("name", ""), kText, Anchor::End, kReference);
    }
    std::size_t index = 0;
    float legendY = kTop + 16;
    for (const auto& s : figure.value("series", nlohmann::json::array())) {
        // Colours repeat from the seventh series on.
        const Rgb colour = kSeries[index++ % std::size(kSeries)];
        std::vector<std::pair<double, double>> points;
        for (const auto& p : s.at("points")) points.emplace_back(p.at(0), p.at(1));
        // Sorted by x, so the line runs from left to right whatever order the file has.
        std::sort(points.begin(), points.end());
        for (std::size_t i = 1; i < points.size(); ++i) {
            c.line(px(points[i - 1].first), py(points[i - 1].second), px(points[i].first),
                   py(points[i].second), colour, 2.5f, false);
        }
        for (const auto& [x, y] : points) c.dot(px(x), py(y), 4, colour);
        // legendY is the baseline of the name; the colour sample sits 5 pixels higher, near the
        // middle of the letters.
        c.line(kLeft + 16, legendY - 5, kLeft + 40, legendY - 5, colour, 2.5f, false);
        c.text(kLeft + 48, legendY, s.value("name", ""), kText, Anchor::Start, kInk);
        legendY += 22;
    }
}

// Returns 2 for wrong arguments or unusable input, 1 when the PNG cannot be written and 0
// otherwise.
int plot(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: emberwing-bench plot FIGURE.json OUT (writes OUT.png and OUT.svg)\n");
        return 2;
    }
    log::setQuiet(true);
    std::ifstream in(args[0]);
    // With exceptions off, a file that cannot be opened or parsed yields a discarded value, which
    // the next check reports.
    const nlohmann::json figure = nlohmann::json::parse(in, nullptr, false);
    if (figure.is_discarded() || !figure.is_object()) {
        std::fprintf(stderr, "plot: %s is not a JSON object\n", args[0].c_str());
        return 2;
    }
    // Both drawings are finished before the first file is written, so a malformed figure leaves no
    // output behind.
    try {
        PixelCanvas pixels;
        draw(figure, pixels);
        SvgCanvas svg;
        draw(figure, svg);
        if (!Renderer::writePng(args[1] + ".png", pixels.image())) return 1;
        std::ofstream(args[1] + ".svg") << svg.finish();
    } catch (const nlohmann::json::exception& e) {
        std::fprintf(stderr, "plot: %s: %s\n", args[0].c_str(), e.what());
        return 2;
    }
    return 0;
}

const bool registered = registerScenario("plot", "FIGURE.json OUT (draws OUT.png and OUT.svg)", plot);

}  // namespace
}  // namespace ew::bench
