// The readers behind read_model_bytes, one file each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"
#include "models/mesh.h"

namespace models {

using MeshResult = base::Result<std::unique_ptr<Mesh>>;

// `owner` keeps `data` alive for a binary STL mesh, which reads its
// triangles from the bytes themselves; `mapped` says they are a file's map.
MeshResult read_stl(const std::uint8_t* data, std::size_t size, std::shared_ptr<const void> owner,
                    bool mapped);
// Whether STL bytes are a binary file that holds all its triangles.
bool stl_is_binary(const std::uint8_t* data, std::size_t size);
MeshResult read_ply(const std::uint8_t* data, std::size_t size);
MeshResult read_obj(const std::uint8_t* data, std::size_t size);
MeshResult read_gltf(const std::uint8_t* data, std::size_t size, bool binary, const std::string& dir);

// "too many triangles" as every reader says it.
base::Error too_many_triangles(std::uint64_t count);

}  // namespace models
