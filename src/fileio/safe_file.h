#pragma once
// Files written so that they never destroy what they replace, and data files
// read so that odd paths fail at once.
//
// Every file the tools and the game write goes through SafeFile (or
// WriteFileSafely): the bytes go to a temporary file beside the target, are
// flushed and synced to the disk, and only then renamed over the target. A
// full disk, a write error or a crash before the rename leaves the previous
// file exactly as it was; a failure removes the temporary file. The rename is
// atomic because the temporary file lies in the target's own directory.
//
// Targets that are not regular files (a terminal, /dev/null, a pipe) have
// no previous content to keep and are written directly; a directory is an
// error. A symbolic link is followed, so that the file it names is replaced
// and the link stays.
//
// Engine-free and free of the simulation: POSIX files only, so that every
// layer above the core may use it.

#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fileio {

// A file that cannot be written or read; what() is one line,
// "PATH: cannot write: REASON" or "PATH: cannot read: REASON".
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file being written under a temporary name beside its target.
class SafeFile {
 public:
  // Creates the temporary file. Throws FileError when the target is a
  // directory or its directory cannot take a new file.
  explicit SafeFile(std::string path);
  // Without Commit the temporary file is removed and the target untouched.
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // The stream to write to (fully buffered). Write errors are collected by
  // the stream and reported by Commit.
  std::FILE* Stream() const { return _stream; }
  void Write(std::span<const uint8_t> bytes);
  void Write(std::string_view text);

  // Flushes, syncs, closes and renames the file over the target. Throws
  // FileError on any failure, after removing the temporary file; the
  // target then keeps its previous content.
  void Commit();

  const std::string& Path() const { return _path; }

 private:
  void Fail(int error);

  std::string _path;     // as given, for messages
  std::string _target;   // the file the rename replaces (links followed)
  std::string _partial;  // the temporary file; empty when writing directly
  std::FILE* _stream = nullptr;
  int _error = 0;  // the first failed Write's errno
  bool _committed = false;
};

// A whole file written through SafeFile.
void WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes);

// Whether the two paths name one existing file (through links, hard links
// included). False when either does not exist.
bool SameFile(const std::string& a, const std::string& b);

// The content of a regular file of at most maxBytes. A directory, a pipe, a
// device or a socket is refused before anything is read ("is a directory",
// "is not a regular file"), so that a wrong path never blocks; a file that
// grows past maxBytes is refused too. Throws FileError.
std::vector<uint8_t> ReadRegularFile(const std::string& path, uintmax_t maxBytes);

}  // namespace fileio
