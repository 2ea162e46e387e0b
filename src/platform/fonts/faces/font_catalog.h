// The faces of the system, as Fontconfig lists them, and the choice of one for a logical font.
// Listing and choosing read Fontconfig's cache only: no font file is opened here.
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "platform/fonts/engine_export.h"

namespace crv::platform::fonts {

// One face in one file.
struct FaceFile {
  std::string path;
  int index = 0;
  std::string family;  // Fontconfig's first family name for it.
  std::string style;
  int weight = 400;  // 100 to 900.
  bool italic = false;
  bool monospace = false;
  bool type1 = false;  // Type 1 files duplicate the OpenType ones of the same faces.
  std::shared_ptr<FcCharSet> characters;
};

// A family as callers see it: under its own name, or under a classic name it stands in for.
struct Family {
  std::string name;
  std::vector<const FaceFile*> faces;
};

struct FaceRequest {
  std::string name;  // Empty: any face of the pitch and family asked for.
  int weight = 400;
  bool italic = false;
  uint8_t charSet = 0;
  uint8_t pitchAndFamily = 0;
};

struct FaceChoice {
  const FaceFile* file = nullptr;
  std::string reportedName;  // What GetTextFace answers.
  bool exact = false;        // The face asked for exists under that name.
};

class CRV_FONT_ENGINE FontCatalog {
 public:
  // The process's catalog, listed on first use.
  static FontCatalog& Get();
  // Whether the process has listed its catalog yet.
  [[nodiscard]] static bool Listed();

  // Lists the faces; Get() makes the one catalog there is.
  FontCatalog();
  FontCatalog(const FontCatalog&) = delete;
  FontCatalog& operator=(const FontCatalog&) = delete;

  // Every family once, each stand-in name just before the family that takes its place.
  const std::vector<Family>& Families() const { return families_; }
  // Families are compared without regard to case, as Windows compares face names.
  const Family* FindFamily(std::string_view name) const;
  // Always a face while the system has any; the reported name is the family's own when the face
  // asked for is missing.
  [[nodiscard]] FaceChoice Choose(const FaceRequest& request) const;
  // A face that has the character, like `near` where there is a choice; null when none has it.
  [[nodiscard]] const FaceFile* FaceWithCharacter(uint32_t codePoint, const FaceFile& near) const;

 private:
  void ListFaces();
  void GroupFamilies();
  const Family* GenericFamily(const FaceRequest& request) const;

  std::vector<std::unique_ptr<FaceFile>> faces_;
  std::vector<Family> families_;
};

// The face of `family` nearest to the weight and slant asked for.
[[nodiscard]] CRV_FONT_ENGINE const FaceFile* NearestFace(const Family& family, int weight,
                                                          bool italic);

}  // namespace crv::platform::fonts
