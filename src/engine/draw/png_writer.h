#pragma once
// Screenshots as PNG files, for the windowed and the headless backends. Encoded by libpng
// row by row from the surface itself (no converted copy of the screen, no encoded copy in
// memory) into the file, where every failed write (a full disk, /dev/full) is an error.
#include <string>

struct SDL_Surface;

namespace engine {

bool writePngFile(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace engine
