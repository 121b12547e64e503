/*
 * Checks Sha256 against known digests, against a million-byte message fed through Update in uneven
 * pieces, and against HexOfFile on a file, a missing path and a folder.
 */
#include "Sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"

namespace velmo {
namespace {

struct Vector {
  std::string message;
  std::string digest;
};

// FIPS 180-4 examples and the usual edge lengths around the 56-byte padding limit.
const Vector kVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
};

TEST(Sha256Test, KnownDigests) {
  for (const Vector& v : kVectors) EXPECT_EQ(Sha256::HexOf(v.message), v.digest) << v.message.size() << " bytes";
}

TEST(Sha256Test, PiecesGiveTheDigestOfTheWhole) {
  const std::string million(1000000, 'a');
  Sha256 sha;
  // Piece sizes run 1, 14, 27, 40 and on through piece % 97 + 13, so pieces end at shifting points
  // within the 64-byte blocks. substr trims the last piece to what remains.
  for (std::size_t at = 0, piece = 1; at < million.size(); at += piece, piece = piece % 97 + 13) {
    sha.Update(std::string_view(million).substr(at, piece));
  }
  // Finish gives the raw digest, which Hex turns into the lowercase text compared here.
  EXPECT_EQ(Sha256::Hex(sha.Finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256Test, FileDigestAndUnreadableFile) {
  test::TempDir dir;
  const std::string path = dir.Write("doc.bin", std::string(200000, 'x') + "abc");
  // HexOfFile is checked against HexOf of the same bytes, so reading from disk must give the same
  // digest as hashing in memory.
  EXPECT_EQ(Sha256::HexOfFile(path), Sha256::HexOf(std::string(200000, 'x') + "abc"));
  // A missing file and a folder both give a result that tests false instead of a digest.
  EXPECT_FALSE(Sha256::HexOfFile(dir.Path() / "missing.bin"));
  EXPECT_FALSE(Sha256::HexOfFile(dir.Path()));
}

}  // namespace
}  // namespace velmo
