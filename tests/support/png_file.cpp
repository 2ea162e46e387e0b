#include "support/png_file.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <new>

namespace crv {
namespace {

void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void Append(png_structp png, png_bytep data, size_t length) {
  auto& bytes = *static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try {
    bytes.insert(bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

void FlushNothing(png_structp) {}

// libpng leaves by longjmp on an error, so nothing here may need a destructor.
bool Encode(png_structp png, png_infop info, const uint32_t* pixels, int width, int height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Unfiltered rows at the fastest level with the default strategy: on a page crowded with flat
  // figures the matches reach back across rows, which makes files less than half the size of
  // SUB-filtered runs, and in less time; only a blank page comes out larger, by a few kilobytes.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_bgr(png);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + y * width));
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodePng(std::span<const uint32_t> pixels, int width,
                                              int height) {
  std::vector<uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &bytes, Append, FlushNothing);
  const bool encoded = info && Encode(png, info, pixels.data(), width, height);
  png_destroy_write_struct(&png, &info);
  if (!encoded) return std::nullopt;
  return bytes;
}

bool WritePng(const std::string& path, std::span<const uint32_t> pixels, int width, int height) {
  const auto bytes = EncodePng(pixels, width, height);
  if (!bytes) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
  return std::fclose(file) == 0 && written;
}

std::optional<Picture> ReadPng(const std::string& path) {
  png_image image{.version = PNG_IMAGE_VERSION};
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> samples(PNG_IMAGE_SIZE(image));
  const png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, samples.data(), 0, nullptr)) return std::nullopt;
  Picture picture{static_cast<int>(image.width), static_cast<int>(image.height)};
  picture.pixels.reserve(samples.size() / 3);
  for (size_t i = 0; i < samples.size(); i += 3)
    picture.pixels.push_back(samples[i] << 16 | samples[i + 1] << 8 | samples[i + 2]);
  return picture;
}

}  // namespace crv
