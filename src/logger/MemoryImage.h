// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The logger memory as downloaded (the memory image): where things are in it, and the
// parser that finds the recordings (data sets) in it.
#include "DataSet.h"

#include <QDateTime>
#include <cstdint>
#include <span>

namespace qx {

// Where things are in a memory image. Every offset the parser reads is here.
namespace image {
inline constexpr int kMemorySize = 131072; // the most the program reads from the meter
inline constexpr int kBlockSize = 32;
inline constexpr int kSetCount = 8;       // 2 bytes
inline constexpr int kFillPointer = 10;   // 3 bytes: offset of the last used byte
inline constexpr int kCopyLength = 11;    // 3 bytes: the working copy's length rule reads here
inline constexpr int kFirstSet = 0xB00;   // 2816: the sets follow each other without gaps
inline constexpr int kMaxDataSets = 4000;

// Within one data set, from its first byte.
inline constexpr int kSetStartMark = 0;   // A5 5A, not verified
inline constexpr int kSetYear = 3;        // BCD, years after 2000
inline constexpr int kSetMonth = 4;       // BCD
inline constexpr int kSetDay = 5;         // BCD
inline constexpr int kSetHour = 6;        // BCD
inline constexpr int kSetMinute = 7;      // BCD
inline constexpr int kSetSecond = 8;      // BCD
inline constexpr int kSetIntervalMinutes = 9;
inline constexpr int kSetIntervalSeconds = 10;
inline constexpr int kSetFlags = 11;
inline constexpr int kSetRecordCount = 12; // 2 bytes
inline constexpr int kSetOffsets = 14;     // four signed bytes, tenths
inline constexpr int kSetRecords = 18;
inline constexpr int kSetHeaderSize = kSetRecords;
inline constexpr int kRecordSize = 8;      // T1..T4, signed 16-bit tenths each
inline constexpr int kSampleSize = 2;
inline constexpr int kEndMarkSize = 2;     // 5A A5, not verified
inline constexpr int kSetOverhead = kSetHeaderSize + kEndMarkSize;
inline constexpr std::uint8_t kTypeMask = 0x0F;
inline constexpr std::uint8_t kUnitFlag = 0x10;
inline constexpr int kChannels = 4;
} // namespace image

// Results of the parse.
enum ParseCode : int {
    kParseOk = 0,
    kParseTooManySets = 2, // more than 4000 announced
    kParseNoDataSets = 6,  // none announced, or none of them in the image
};

// Parses an image of any length. `now` gives the fall-backs for dates and times that
// cannot be read. `out` is replaced only when the result is kParseOk.
// Nothing past the end of the image is read: a set whose header is not complete is left
// out together with everything after it, and a set whose records run past the end keeps
// the complete records that are there.
int parseMemoryImage(std::span<const std::uint8_t> bytes, const QDateTime &now, ParsedDataSets &out);
int parseMemoryImage(const MemoryImage &bytes, const QDateTime &now, ParsedDataSets &out);

} // namespace qx
