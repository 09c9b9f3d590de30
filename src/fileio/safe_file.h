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
// A target that exists and is not a regular file (a directory, a pipe, a
// device, a socket) is refused without being opened: a pipe would block the
// writer until some reader came, and a device is never what a save means. A
// symbolic link is replaced itself, by a regular file, and what it pointed
// at is left alone, so that a link planted where a file goes cannot redirect
// the write outside its folder.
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
  // Creates the temporary file. Throws FileError when the target exists and
  // is neither a regular file nor a symbolic link, or its directory cannot
  // take a new file.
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
  std::string _target;   // the name the rename replaces
  std::string _partial;  // the temporary file
  std::FILE* _stream = nullptr;
  int _error = 0;  // the first failed Write's errno
  bool _committed = false;
};

// Why SafeFile would refuse path before writing anything: "is a
// directory", "is not a regular file", or the reason it cannot be looked
// at; empty when path does not exist, is a regular file or a symbolic link.
// Lets a command refuse its outputs before it does its work.
std::string TargetProblem(const std::string& path);

// A whole file written through SafeFile.
void WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes);

// path as messages show it: control characters as '?', and a path longer
// than 163 characters cut in the middle to "first 100...last 60", so that a
// runaway argument cannot turn one error line into megabytes.
std::string ShownPath(const std::string& path);

// Whether the two paths name one existing file (through links, hard links
// included). False when either does not exist.
bool SameFile(const std::string& a, const std::string& b);

// The content of a regular file of at most maxBytes. A directory, a pipe, a
// device or a socket is refused before anything is read ("is a directory",
// "is not a regular file"), so that a wrong path never blocks; a file that
// grows past maxBytes is refused too. Throws FileError.
std::vector<uint8_t> ReadRegularFile(const std::string& path, uintmax_t maxBytes);

}  // namespace fileio
