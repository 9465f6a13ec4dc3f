#include "rom/Patch.h"

#include <algorithm>
#include <array>
#include <string>

#include "rom/RomReasons.h"
#include "util/Crc32.h"
#include "util/Error.h"

namespace kestrane {

namespace {

using PatchBytes = std::vector<uint8_t>;

// ---- BPS

// The format's variable-length number: seven bits a byte, lowest first, the last byte
// flagged with 0x80; each continuation also subtracts one so that every number has
// exactly one encoding.
void PutVarint(PatchBytes& out, uint64_t value) {
    while (true) {
        const auto low = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
        if (value == 0) {
            out.push_back(static_cast<uint8_t>(0x80 | low));
            return;
        }
        out.push_back(low);
        --value;
    }
}

void PutLE32(PatchBytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

enum BpsAction : uint64_t { SourceRead = 0, TargetRead = 1, SourceCopy = 2, TargetCopy = 3 };

void PutAction(PatchBytes& out, BpsAction action, uint64_t length) {
    PutVarint(out, ((length - 1) << 2) | action);
}

// Offsets of the copy actions are relative to where the previous copy of that kind ended,
// stored as magnitude times two plus a sign bit.
void PutRelative(PatchBytes& out, int64_t delta) {
    const uint64_t magnitude = static_cast<uint64_t>(delta < 0 ? -delta : delta);
    PutVarint(out, (magnitude << 1) | (delta < 0 ? 1 : 0));
}

// Shorter matches cost more as actions than as literal bytes.
constexpr size_t MinSourceMatch = 4;
constexpr size_t MinTargetRun = 8;

size_t SourceMatchAt(std::span<const uint8_t> source, std::span<const uint8_t> target, size_t at) {
    size_t end = at;
    while (end < target.size() && end < source.size() && source[end] == target[end]) ++end;
    return end - at;
}

size_t RunAt(std::span<const uint8_t> bytes, size_t at, size_t limit) {
    size_t end = at + 1;
    while (end < bytes.size() && end - at < limit && bytes[end] == bytes[at]) ++end;
    return end - at;
}

// ---- IPS

constexpr size_t IpsMaxRecord = 0xFFFF;
// A run record (offset, zero size, count, byte: 8 bytes) pays off from this length on.
constexpr size_t IpsMinRun = 9;
// Unchanged bytes between two changes are cheaper to repeat than a new record header.
constexpr size_t IpsMergeGap = 5;

void PutBE(PatchBytes& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

struct Span {
    size_t begin;
    size_t end;
};

// The stretches of the target that differ from the source; bytes past the source's end
// all count as changed, so that the patched file grows to the target's length.
std::vector<Span> ChangedSpans(std::span<const uint8_t> source, std::span<const uint8_t> target) {
    std::vector<Span> spans;
    size_t i = 0;
    while (i < target.size()) {
        if (i < source.size() && source[i] == target[i]) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < target.size() && !(end < source.size() && source[end] == target[end])) ++end;
        if (!spans.empty() && i - spans.back().end <= IpsMergeGap) {
            spans.back().end = end;
        } else {
            spans.push_back({i, end});
        }
        i = end;
    }
    return spans;
}

void PutIpsSpan(PatchBytes& out, std::span<const uint8_t> target, Span span) {
    size_t at = span.begin;
    while (at < span.end) {
        // A record at this offset would read as the end marker: start one byte earlier
        // and write the byte before it again, with its target value.
        const size_t start = static_cast<int64_t>(at) == IpsEofOffset ? at - 1 : at;
        if (start == at) {
            const size_t run = RunAt(target.subspan(0, span.end), at, IpsMaxRecord);
            if (run >= IpsMinRun) {
                PutBE(out, at, 3);
                PutBE(out, 0, 2);
                PutBE(out, run, 2);
                out.push_back(target[at]);
                at += run;
                continue;
            }
        }
        size_t end = at + 1;
        while (end < span.end && end - start < IpsMaxRecord &&
               RunAt(target.subspan(0, span.end), end, IpsMinRun) < IpsMinRun) {
            ++end;
        }
        PutBE(out, start, 3);
        PutBE(out, end - start, 2);
        out.insert(out.end(), target.begin() + static_cast<std::ptrdiff_t>(start),
                   target.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
}

}  // namespace

std::vector<uint8_t> MakeBpsPatch(std::span<const uint8_t> source, std::span<const uint8_t> target,
                                  std::string_view metadata) {
    PatchBytes out = {'B', 'P', 'S', '1'};
    PutVarint(out, source.size());
    PutVarint(out, target.size());
    PutVarint(out, metadata.size());
    out.insert(out.end(), metadata.begin(), metadata.end());

    PatchBytes literal;
    auto flushLiteral = [&] {
        if (literal.empty()) return;
        PutAction(out, TargetRead, literal.size());
        out.insert(out.end(), literal.begin(), literal.end());
        literal.clear();
    };
    int64_t targetRelative = 0;
    size_t at = 0;
    while (at < target.size()) {
        const size_t match = SourceMatchAt(source, target, at);
        if (match >= MinSourceMatch || (match > 0 && at + match == target.size())) {
            flushLiteral();
            PutAction(out, SourceRead, match);
            at += match;
            continue;
        }
        const size_t run = RunAt(target, at, SIZE_MAX);
        literal.push_back(target[at]);
        if (run >= MinTargetRun) {
            // The first byte goes out literally, the rest copies it over and over: the
            // copy reads bytes it has itself just written.
            flushLiteral();
            PutAction(out, TargetCopy, run - 1);
            PutRelative(out, static_cast<int64_t>(at) - targetRelative);
            targetRelative = static_cast<int64_t>(at + run - 1);
            at += run;
            continue;
        }
        ++at;
    }
    flushLiteral();

    PutLE32(out, Crc32(source));
    PutLE32(out, Crc32(target));
    PutLE32(out, Crc32(out));
    return out;
}

std::vector<uint8_t> MakeIpsPatch(std::span<const uint8_t> source, std::span<const uint8_t> target) {
    if (static_cast<int64_t>(target.size()) > IpsAddressLimit) {
        throw Error(ErrorKind::TooBig, RomReason::IpsTooLarge, {.number1 = static_cast<int64_t>(target.size())});
    }
    const bool truncates = target.size() < source.size();
    if (truncates && static_cast<int64_t>(target.size()) >= IpsAddressLimit) {
        throw Error(ErrorKind::TooBig, RomReason::IpsCannotCut, {.number1 = static_cast<int64_t>(target.size())});
    }
    PatchBytes out = {'P', 'A', 'T', 'C', 'H'};
    for (const Span& span : ChangedSpans(source, target)) PutIpsSpan(out, target, span);
    out.insert(out.end(), {'E', 'O', 'F'});
    // The truncation extension: the target's size after the end marker.
    if (truncates) PutBE(out, target.size(), 3);
    return out;
}

}  // namespace kestrane
