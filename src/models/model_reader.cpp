/*
 * Opens a model file and picks its reader by the extension of its name. read_model() checks the
 * name and then the size before it touches the contents. A binary STL is used through a file
 * mapping; the rest is read into memory and goes through read_model_bytes(), which can also be
 * called with bytes from elsewhere.
 */
#include "models/model_reader.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "base/file_bytes.h"
#include "base/input_file.h"
#include "models/readers.h"

namespace models {

bool model_format_of_name(const std::string& path, ModelFormat& format) {
  const auto dot = path.find_last_of('.');
  // A dot in a folder name does not count: in "a.stl/b" a slash follows the last dot. On false,
  // format is left untouched.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  // The cast matters: tolower() is undefined for negative values, which a plain char may hold.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const struct {
    const char* ext;
    ModelFormat format;
  } names[] = {{"stl", ModelFormat::kStl},
               {"ply", ModelFormat::kPly},
               {"obj", ModelFormat::kObj},
               {"gltf", ModelFormat::kGltf},
               {"glb", ModelFormat::kGlb}};
  for (const auto& n : names)
    if (ext == n.ext) {
      format = n.format;
      return true;
    }
  return false;
}

base::Result<std::unique_ptr<Mesh>> read_model_bytes(ModelFormat format, const std::uint8_t* data,
                                                     std::size_t size, const std::string& dir) {
  // Only the glTF formats use dir, to find buffers in files of their own; an empty dir refuses
  // those.
  switch (format) {
    case ModelFormat::kStl:
      return read_stl(data, size, nullptr, false);
    case ModelFormat::kPly:
      return read_ply(data, size);
    case ModelFormat::kObj:
      return read_obj(data, size);
    case ModelFormat::kGltf:
      return read_gltf(data, size, false, dir);
    case ModelFormat::kGlb:
      return read_gltf(data, size, true, dir);
  }
  return base::Error("unknown model format");
}

base::Result<std::unique_ptr<Mesh>> read_model(const std::string& path) {
  ModelFormat format{};
  if (!model_format_of_name(path, format)) return base::Error("not a model file name");
  auto file = base::open_input_file(path);
  if (!file) return file.error();
  const std::uint64_t size = file->size;
  if (size > kMaxModelFileBytes)
    return base::Error("file too large: " + std::to_string(size) + " bytes (models up to " +
                       std::to_string(kMaxModelFileBytes >> 30) + " GiB are read)");
  if (size == 0) return base::Error("empty file");
  const auto slash = path.find_last_of('/');
  // A bare name gives ".", not an empty string, which would make the glTF reader refuse external
  // buffers. "/m.gltf" gives "/" and "a/m.gltf" gives "a".
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  if (format == ModelFormat::kStl) {
    // A binary STL is mapped, not read: its triangles are used where they
    // lie (the renderer guards against the file shrinking meanwhile).
    auto bytes = std::make_shared<base::FileBytes>();
    // If the mapping fails or the STL is not binary, control falls through to the copy below.
    if (bytes->map(fileno(file->get()), 0, static_cast<std::size_t>(size)) &&
        stl_is_binary(bytes->data(), bytes->size()))
      return read_stl(bytes->data(), bytes->size(), bytes, true);
  }
  // Everything else is parsed from a copy.
  auto data = base::read_whole(*file);
  if (!data) return data.error();
  return read_model_bytes(format, data->data(), data->size(), dir);
}

}  // namespace models
