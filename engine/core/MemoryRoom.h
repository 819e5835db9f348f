// Some libraries the engine uses do not check their allocations: libvorbis and Box2D write through
// the null pointer of one that failed, and the program crashes inside them. Before handing them
// work, the engine asks for room for it here, so that memory running short ends the game the way
// any other failed allocation does (std::bad_alloc, then the one "out of memory" line).
#pragma once

#include <cstddef>

namespace mirabelto {

// Room for what libvorbis allocates in one call (opening one of the game's clips takes up to about
// 205 KB, decoding a block about 9 KB more) and for what Box2D allocates in one step or one new body
// or fixture (a few 16 KB chunks, its tree's nodes): five times the most seen.
inline constexpr std::size_t LibraryCallRoom = std::size_t(1) << 20;

// Throws std::bad_alloc unless `bytes_` can be allocated right now. The room is allocated and
// freed at once, never touched.
void RequireRoom(std::size_t bytes_ = LibraryCallRoom);

}  // namespace mirabelto
