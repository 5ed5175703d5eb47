#pragma once
// Screen-size tag of resolution-specific content folders, written "width.height" with the
// larger side first.
//
// Interned like `Version`: one shared instance per exact text, so `Resolution::Autofit()`
// (1920.1080) is recognised by identity. "1080.1920" is another instance with the same
// sides, under its own text.
//
// Threads: main thread only.

#include <memory>
#include <string>
#include <string_view>

namespace fv {

class Resolution;
using ResolutionPtr = std::shared_ptr<const Resolution>;

class Resolution {
 public:
  // With both sides zero or more, stores the larger as width and the smaller as height;
  // otherwise both are 0.
  Resolution(int width, int height);

  // Null for an empty text or one that `IsResolution` refuses (nothing is interned then);
  // otherwise the instance interned under this exact text, made on first use.
  static ResolutionPtr FromString(std::string_view text);

  // Sets both outputs to 0, then: true only when the text splits at "." into exactly two
  // parts that parse as 32-bit integers (white space and a sign allowed) and are zero or
  // more. A part that fails stops the reading; the outputs hold what was read.
  [[nodiscard]] static bool IsResolution(std::string_view text, int& width, int& height);

  static const ResolutionPtr& Autofit();
  // Identity tests against `Autofit`.
  static bool IsAutofit(const ResolutionPtr& resolution);
  static bool IsNullOrAutofit(const ResolutionPtr& resolution);

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }

  // "{0}.{1}".
  std::string ToString() const;
  static std::string ToString(int width, int height);

 private:
  int m_Width = 0;
  int m_Height = 0;
};

}  // namespace fv
