// FreeType on its own, as the judge of what the font engine gives: the same file, opened apart.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <memory>
#include <string>

namespace crv::test {

// The file Fontconfig gives for a family's face; empty when it has none of that family.
inline std::string FontFile(const char* family, const char* style = "Regular") {
  FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_STYLE,
                                      FcTypeString, style, nullptr);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string path;
  FcChar8* value = nullptr;
  FcChar8* matched = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
      std::string(reinterpret_cast<char*>(matched)) == family &&
      FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
    path = reinterpret_cast<char*>(value);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return path;
}

class JudgeFace {
 public:
  explicit JudgeFace(const std::string& path) {
    if (FT_Init_FreeType(&library_) == 0 && !path.empty())
      FT_New_Face(library_, path.c_str(), 0, &face_);
  }
  ~JudgeFace() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  JudgeFace(const JudgeFace&) = delete;
  JudgeFace& operator=(const JudgeFace&) = delete;

  explicit operator bool() const { return face_ != nullptr; }
  FT_Face operator->() const { return face_; }
  FT_Face get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace crv::test
