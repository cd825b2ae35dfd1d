// The memory image kept between runs (KSIM.IMG) and its readable listings.
//
// Layout, little-endian throughout: "KSIMIMG\0", version (u32), then the
// sections page 0 (65536 words), page 15 (32768 words), logic (65536 nodes of
// type byte + value word), extended count (u32) + words, and the flags
// running, port stop, dim, configuration pending, battery bad, memory
// protect (one byte each) and the error bits (u16).  Login, pending replies
// and per-node scan state are not kept: a restart is a power cycle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ksim/controller.h"

namespace ksim {

std::vector<uint8_t> EncodeImage(const Controller &controller);
// Throws std::runtime_error when the bytes are not an image.
void DecodeImage(const std::vector<uint8_t> &bytes, Controller &controller);

// Written beside the target and renamed into place.
void SaveImage(const std::string &path, const Controller &controller);
// False when there is no file; throws when it is not an image.
bool LoadImage(const std::string &path, Controller &controller);

// "logic", "config", "state" or "messages"; throws std::invalid_argument.
std::string DumpListing(Controller &controller, const std::string &what);

} // namespace ksim
