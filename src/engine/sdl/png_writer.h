#pragma once
// Screenshots as PNG files, for the windowed and the headless backends. SDL_image writes
// through a stream whose failed writes it does not report, so the picture is encoded in
// memory and the file written here, where every failed write (a full disk, /dev/full) is
// an error.
#include <string>

struct SDL_Surface;

namespace engine {

bool writePngFile(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace engine
