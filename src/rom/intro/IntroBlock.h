#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "rom/intro/IntroLayout.h"
#include "util/Bytes.h"
#include "util/Error.h"

namespace kestrane {

// The intro block as a whole in a ROM image: where it may lie, putting it in and pointing
// the reset vector at it. Its parts (IntroChanges.h) change what it holds.

// Refuses (Assertion) a negative or odd introStart: the 68000 cannot execute code at an odd
// address.
void RequireIntroPosition(int64_t introStart);

// Every operation on an installed intro needs at least the fields up to the palette area's
// end: refuses (WrongInput, NoIntroBlockAt) an image without them at introStart.
void RequireIntroBlock(std::span<const uint8_t> image, int64_t introStart);

// What stops a payload of payloadSize bytes from going in at introStart, in this order:
// an image without a reset vector (NoResetVector), one whose length is not introStart or
// one short of it (RomLengthChanged) and a block past the cartridge window (TooBig,
// IntroEndsPastWindow). Nothing when it fits. The payload's own length is
// PayloadTooShort's to say.
std::optional<Error> InsertRefusal(std::span<const uint8_t> image, int64_t introStart, int64_t payloadSize);

// Byte 0 to 0, a 0xFF filler when the image is one byte short of introStart, the payload
// at introStart, and the reset vector (positions 4 to 7) copied to introStart +
// VectorCopyOffset. Only for what InsertRefusal lets in, which it does not look at again
// (the byte accessors still refuse a write outside the image, as an Assertion).
void InsertIntroBlock(Bytes& image, int64_t introStart, std::span<const uint8_t> payload);

// True when a payload of payloadSize bytes is too short to be an intro program: it must
// hold every field up to the palette area's end.
bool PayloadTooShort(int64_t payloadSize);
// The error that says so of a payload with no file (PayloadTooShort).
Error ShortPayloadError(int64_t payloadSize);

// Reset vector (positions 4 to 7) := introStart, big-endian.
void ApplyIntroPointer(Bytes& image, int64_t introStart);
// The same from the size as Open Rom keeps it twice: introStartSwapped's four bytes, lowest
// first, are introStart's big-endian bytes. Sizes that disagree are refused (Assertion).
void ApplyIntroPointer(Bytes& image, int64_t introStart, uint64_t introStartSwapped);

}  // namespace kestrane
