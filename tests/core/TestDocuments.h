/*
 * Builds small upgrade documents through DocumentBuilder and patches their header and directory in
 * place for the loader's tests. Module and Document give each module PatternBytes data keyed by
 * its id, plus fixed header texts. The Put helpers write plain values at a file offset, passing
 * each byte through InvertAt with that same offset, so edits are stored the way the loader expects
 * to find them.
 */
#pragma once
// Small documents for the loader's tests, and edits of their scrambled header.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "BlockCodec.h"
#include "DocumentBuilder.h"
#include "DocumentFormat.h"
#include "PatternBytes.h"

namespace velmo::test {

inline BuilderModule Module(std::uint16_t id, std::size_t size, std::string name = "M") {
  return BuilderModule{id, std::move(name), PatternBytes(size, id)};
}

// Every module gets the same size and a name built from its id; setting the date and version makes
// sure the header texts are present.
inline DocumentBuilder Document(DocumentKind kind, const std::vector<std::uint16_t>& ids, std::size_t size = 10) {
  DocumentBuilder builder;
  builder.SetKind(kind).SetDate("2024.05.20").SetVersion("V3.12");
  for (std::uint16_t id : ids) builder.Add(Module(id, size, "MODULE " + std::to_string(id)));
  return builder;
}

// Writes plain bytes into the header or directory at file offset `at`, scrambled as stored.
inline void PutPlain(std::vector<std::uint8_t>& doc, std::size_t at, std::initializer_list<std::uint8_t> plain) {
  for (std::uint8_t b : plain) {
    // InvertAt takes the file offset, so each byte is scrambled for the exact offset it lands at.
    doc[at] = InvertAt(b, at);
    ++at;
  }
}

// The least significant byte is written first.
inline void PutLe16(std::vector<std::uint8_t>& doc, std::size_t at, std::uint16_t v) {
  PutPlain(doc, at, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
}

inline void PutLe32(std::vector<std::uint8_t>& doc, std::size_t at, std::uint32_t v) {
  PutPlain(doc, at,
           {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)});
}

inline void PutCount(std::vector<std::uint8_t>& doc, int count) {
  PutLe16(doc, docformat::kCountOffset, static_cast<std::uint16_t>(count));
}

inline void PutModuleOffset(std::vector<std::uint8_t>& doc, std::size_t index, std::uint32_t offset) {
  // Directory entries follow the header back to back. Entry index therefore starts at kHeaderSize
  // + index * kEntrySize, and its data offset sits kEntryDataOffset into it.
  PutLe32(doc, docformat::kHeaderSize + index * docformat::kEntrySize + docformat::kEntryDataOffset, offset);
}

// Fills a text field completely, leaving no terminating zero.
inline void FillField(std::vector<std::uint8_t>& doc, std::size_t at, std::size_t size, char first) {
  // The bytes cycle through 26 values starting at first.
  for (std::size_t i = 0; i < size; ++i) doc[at + i] = InvertAt(static_cast<std::uint8_t>(first + i % 26), at + i);
}

}  // namespace velmo::test
