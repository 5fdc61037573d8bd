// Reading 3D models for the depth renderer: STL (binary and ASCII), PLY
// (ASCII and binary), OBJ and glTF 2.0 (.gltf with its buffers, .glb).
// Every reader is our own and bounded: sizes and counts are checked
// against the file before anything is allocated, and every index against
// what it indexes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"
#include "models/mesh.h"

namespace models {

enum class ModelFormat { kStl, kPly, kObj, kGltf, kGlb };

// The format a file name says (case-insensitive extension), if any.
bool model_format_of_name(const std::string& path, ModelFormat& format);

// Reads the model file `path` (mapped, not copied, for binary STL).
base::Result<std::unique_ptr<Mesh>> read_model(const std::string& path);

// The same from bytes in memory (the fuzz targets' door). `dir` is where a
// .gltf file's buffers are looked for; empty: only embedded buffers. A
// binary STL mesh reads its triangles from `data` itself: the bytes must
// outlive it.
base::Result<std::unique_ptr<Mesh>> read_model_bytes(ModelFormat format, const std::uint8_t* data,
                                                     std::size_t size, const std::string& dir = {});

}  // namespace models
