// The client channel's chunk tap: the stack's one hook (ua/wire/tap.hpp) under the client's names.
#pragma once

#include <ua/wire/tap.hpp>

namespace ua::client {

using wire::ChunkTap;
using wire::TapChunk;

}  // namespace ua::client
