#include "fileio/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fileio {

namespace {

std::string CannotWrite(const std::string& path, const std::string& reason) {
  return ShownPath(path) + ": cannot write: " + reason;
}

std::string CannotRead(const std::string& path, const std::string& reason) {
  return ShownPath(path) + ": cannot read: " + reason;
}

// errno after a failed call, or EIO when the call left none (a stream's
// sticky error flag).
int LastError() { return errno != 0 ? errno : EIO; }

// "a/b.txt" gives "a" and "b.txt" gives "."; "/b.txt" needs its own case, as cutting at the slash
// would leave an empty name.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a file created by open(..., 0666) would get.
mode_t NewFileMode() {
  // The mask can only be read by setting it, so the second call puts it back. A mask of 022 gives
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Makes the rename itself durable; a file system that cannot sync a
// directory (some network and virtual ones) still has the file.
void SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

SafeFile::SafeFile(std::string path) : _path(std::move(path)), _target(_path) {
  if (_path.empty()) throw FileError(CannotWrite("''", "the path is empty"));
  const std::string problem = TargetProblem(_path);
  if (!problem.empty()) throw FileError(CannotWrite(_path, problem));
  mode_t mode = NewFileMode();
  struct stat st {};
  if (lstat(_path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
  std::string name = DirectoryOf(_target) + "/." + BaseOf(_target) + ".XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) throw FileError(CannotWrite(_path, std::strerror(LastError())));
  _partial = name;
  fchmod(fd, mode);
  _stream = fdopen(fd, "wb");
  if (_stream == nullptr) {
    const int error = LastError();
    close(fd);
    unlink(_partial.c_str());
    throw FileError(CannotWrite(_path, std::strerror(error)));
  }
  std::setvbuf(_stream, nullptr, _IOFBF, 1 << 16);
}

SafeFile::~SafeFile() {
  if (_committed) return;
  if (_stream != nullptr) std::fclose(_stream);
  if (!_partial.empty()) unlink(_partial.c_str());
}

void SafeFile::Write(std::span<const uint8_t> bytes) {
  // An empty span is skipped, as its data may be null. Only the first error is kept, since later
  // ones may just follow from it.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), _stream) != bytes.size() && _error == 0) {
    _error = LastError();
  }
}

void SafeFile::Write(std::string_view text) {
  Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void SafeFile::Fail(int error) {
  if (_stream != nullptr) std::fclose(_stream);
  _stream = nullptr;
  if (!_partial.empty()) unlink(_partial.c_str());
  _partial.clear();
  // Keeps the destructor from cleaning up a second time.
  _committed = true;
  throw FileError(CannotWrite(_path, std::strerror(error)));
}

void SafeFile::Commit() {
  if (_committed) return;
  // A write through Stream() that failed left its reason in errno; the
  // flush of what is still buffered fails again with it.
  const int streamError = std::ferror(_stream) ? LastError() : 0;
  if (std::fflush(_stream) != 0) Fail(_error != 0 ? _error : LastError());
  if (_error != 0 || streamError != 0) Fail(_error != 0 ? _error : streamError);
  if (fsync(fileno(_stream)) != 0) Fail(LastError());
  std::FILE* stream = _stream;
  _stream = nullptr;
  if (std::fclose(stream) != 0) Fail(LastError());
  if (std::rename(_partial.c_str(), _target.c_str()) != 0) Fail(LastError());
  _partial.clear();
  _committed = true;
  SyncDirectory(DirectoryOf(_target));
}

std::string TargetProblem(const std::string& path) {
  // lstat, not stat: the name itself is what the rename replaces. Nothing
  // opens it, so a pipe or a device named by mistake can neither block the
  // writer nor take the data.
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : std::strerror(LastError());
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return "is not a regular file";
  return {};
}

void WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes) {
  SafeFile file(path);
  file.Write(bytes);
  file.Commit();
}

std::string ShownPath(const std::string& path) {
  constexpr size_t HEAD = 100;
  constexpr size_t TAIL = 60;
  std::string shown = path.size() <= HEAD + TAIL + 3
                          ? path
                          : path.substr(0, HEAD) + "..." + path.substr(path.size() - TAIL);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  // Inode numbers repeat across file systems, so the device must match too.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::vector<uint8_t> ReadRegularFile(const std::string& path, uintmax_t maxBytes) {
  const std::string tooLarge = "file is larger than " + std::to_string(maxBytes >> 20) + " MiB";
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw FileError(CannotRead(path, std::strerror(LastError())));
  if (S_ISDIR(st.st_mode)) throw FileError(CannotRead(path, "is a directory"));
  if (!S_ISREG(st.st_mode)) throw FileError(CannotRead(path, "is not a regular file"));
  if (static_cast<uintmax_t>(st.st_size) > maxBytes) throw FileError(CannotRead(path, tooLarge));
  // Non-blocking, so that a path swapped for a pipe after the check cannot
  // hang the open; checked again on the descriptor.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileError(CannotRead(path, std::strerror(LastError())));
  // Closes the descriptor on every way out, the throws included.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (fstat(fd, &st) != 0) throw FileError(CannotRead(path, std::strerror(LastError())));
  if (!S_ISREG(st.st_mode)) throw FileError(CannotRead(path, "is not a regular file"));
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal interrupted the call before any data arrived, so it is tried again.
      if (errno == EINTR) continue;
      throw FileError(CannotRead(path, std::strerror(LastError())));
    }
    if (n == 0) break;
    // Checked before appending, so the result never exceeds maxBytes; a file of exactly maxBytes
    // passes.
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) throw FileError(CannotRead(path, tooLarge));
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

}  // namespace fileio
