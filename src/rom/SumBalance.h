#pragma once

#include <cstdint>
#include <span>

#include "util/FileIo.h"

namespace kestrane {

// Some emulators tell cartridge boards apart by the header's checksum together with the
// image's word sum: the 16-bit sum of the big-endian words from 0x200 to the end of the
// file (Genesis Plus GX recognises Realtec, Radica and some unlicensed boards so). An
// image of odd length ends in half a word, its low byte 0. An image shorter than 0x200
// sums to 0.
uint16_t RomWordSum(std::span<const uint8_t> image);

// True when the intro block at introStart reserves the balance word at BalanceOffset:
// intro 1.4 and later do. In older intros those bytes are code, and a block without the
// mark is no intro of ours: neither has one.
bool ReservesBalanceWord(std::span<const uint8_t> image, int64_t introStart);

// Sets the balance word of the intro block at introStart so that the image's word sum is
// sum again: an install passes the sum of the image before it, an edit the sum before the
// edit, so the sum stays the game's own. With the block appended to a game of even length
// its words then add up to 0; after an odd length they add up to 0 with the filler byte
// 0xFF before the block, which counts as 0x00FF (the low byte of the game's last word). A
// block that reserves no balance word, or that ends before it, is left as it is.
void ApplySumBalance(Bytes& image, int64_t introStart, uint16_t sum);

}  // namespace kestrane
