#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "import/ImportedData.h"
#include "import/LasHeader.h"
#include "support/FileProgress.h"

namespace varnelo {

// LAS point clouds (.las, versions 1.0 to 1.4, point data formats 0 to 10), read in a
// stream: the memory beyond the points kept is one buffer of records.
//
// - X, Y, Z of a point are its record's 32-bit integers times the header's scale plus its
//   offset.
// - Points flagged withheld are passed over (formats 0 to 5: bit 7 of the classification
//   byte, record byte 15; formats 6 to 10: bit 2 of the classification flags, byte 15).
// - Classification: formats 0 to 5 the low 5 bits of byte 15, formats 6 to 10 byte 16.
//   `classes` keeps the points of those classifications only (empty keeps all).
//   out.report.classes counts the points read per classification, kept or not (withheld
//   ones left out).
// - The header's record length is used, so records longer than the format's (extra bytes)
//   are read; everything the header check refuses (see ParseLasHeader), a LAZ file among
//   it, and a file that ends before its last point fail with one message.
//
// Points are appended to out.points in file order. Progress: the bytes read of the file's
// size, after each buffer read; when the job is cancelled the read stops and fails with
// kReadCancelledText. On failure (ok false) `out` is to be discarded.
//
// bufferSize is the size of the read buffer (it holds at least one record); small sizes
// only serve tests.
inline constexpr std::size_t kLasBufferSize = std::size_t{1} << 20;

ImportOutcome ReadLasFile(const std::string& path, const std::vector<int>& classes, ImportedData& out,
                          FileProgress::Part progress = {}, std::size_t bufferSize = kLasBufferSize);

// ReadLasFile without keeping the points: each kept point goes to take(x, y, z) in file
// order as it is read, so that the memory used is the one buffer of records whatever the
// file's size.
ImportOutcome StreamLasFile(const std::string& path, const std::vector<int>& classes,
                            const std::function<void(double x, double y, double z)>& take,
                            ImportReport& report, FileProgress::Part progress = {});

// The outcome of loading a .laz file: compressed point clouds are not read, and the message
// says to decompress it first (the same as for a LAS header with the compression bit).
ImportOutcome LazNotSupported();

}  // namespace varnelo
