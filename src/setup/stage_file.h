#pragma once
// The stage file: one level's opponent army, its nation and the player's
// money cap, as little-endian 32-bit integers.
//
// Layout, 16 + 12 * n bytes with no header, version or padding:
//   no, nation, salary, n, then n times uid, x, y.
// Positions are stored in the bottom-half frame, as side DOWN would deploy
// the army; the battle mirrors them to (-x, -y) for side UP. Unit order is
// part of the battle (it fixes unit ids and update order), so writers keep
// placement order and readers keep file order.
//
// StageData::Unpack is the plain reader the game uses: it stops with a
// FormatError at the first integer the bytes cannot supply and validates
// nothing else. LoadStage adds the checks a shipped file must pass, and
// CheckStage lists every problem of a file with its byte offset.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

// The salaries a stage may set: no army the field holds costs more than the
// upper bound (the stage editor may still save a level without money).
inline constexpr int32_t MIN_SALARY = 0;
inline constexpr int32_t MAX_SALARY = 100000;

// A malformed stage file: what() reads "byte N: detail", N being the byte
// at which the problem lies.
class FormatError : public std::runtime_error {
 public:
  FormatError(size_t offset, const std::string& detail);
  size_t offset() const { return _offset; }
  const std::string& detail() const { return _detail; }

 private:
  size_t _offset;
  std::string _detail;
};

// Appends little-endian int32 values to a growable buffer.
class Writer {
 public:
  void WriteInt32(int32_t v);
  const std::vector<uint8_t>& bytes() const { return _bytes; }

 private:
  std::vector<uint8_t> _bytes;
};

// Reads little-endian int32 values from a byte buffer it does not own.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : _bytes(bytes) {}
  // what names the value for the error message ("x of unit 3").
  int32_t ReadInt32(const std::string& what);
  size_t offset() const { return _offset; }
  size_t remaining() const { return _bytes.size() - _offset; }

 private:
  std::span<const uint8_t> _bytes;
  size_t _offset = 0;
};

class UnitInfo {
 public:
  int32_t uid = 0;
  int32_t x = 0;
  int32_t y = 0;

  UnitInfo() = default;
  UnitInfo(int32_t uid_, int32_t x_, int32_t y_) : uid(uid_), x(x_), y(y_) {}

  void Pack(Writer& writer) const;
  // index only names the unit in error messages.
  void Unpack(Reader& reader, int index = 0);

  bool operator==(const UnitInfo&) const = default;
};

class StageData {
 public:
  static constexpr size_t HEADER_SIZE = 16;
  static constexpr size_t UNIT_SIZE = 12;

  int32_t no = 0;
  int32_t nation = 0;
  int32_t salary = 0;
  std::vector<UnitInfo> unitInfos;

  void Pack(Writer& writer) const;
  // Reads into this object; a count of 0 or less reads no unit. Units are
  // read one by one, so a count larger than the data fails at the first
  // missing byte instead of reserving memory for it.
  void Unpack(Reader& reader);

  std::vector<uint8_t> ToBytes() const;

  bool operator==(const StageData&) const = default;
};

// Whether uid is a kind the player places on the field: the soldiers, guns
// and vehicles (1 to 6, 8 to 13, 15 to 36). Grenadier teams, projectiles,
// shells, None and Obstacle are not.
bool IsDeployable(int32_t uid);

// Field limits of a stored (bottom-half) position, hundredths.
inline constexpr int32_t MIN_X = -2600;
inline constexpr int32_t MAX_X = 2600;
inline constexpr int32_t MIN_Y = -4000;
inline constexpr int32_t MAX_Y = 0;

// One problem found in a stage file; message does not repeat the offset.
struct Problem {
  size_t offset;
  std::string message;
};

// Every problem of a stage file, in file order: truncation, bytes after the
// last unit, a negative count or salary, no units at all or more than
// game::MAX_UNITS_PER_SIDE, an unknown nation, a kind the player could not
// deploy, a position outside the bottom half. Empty when the file
// is sound. Past MAX_PROBLEMS the rest are only counted: into left when
// given, else as one last problem ("... and N more problems").
inline constexpr size_t MAX_PROBLEMS = 100;
std::vector<Problem> CheckStage(std::span<const uint8_t> bytes, size_t* left = nullptr);

// Unpacks a stage that passes CheckStage; otherwise throws a FormatError for
// the first problem.
StageData LoadStage(std::span<const uint8_t> bytes);

// The stage editor's nation rule: the NATION value whose name equals name
// exactly ("NONE", "USA", "GER"); anything else, letter case included, gives
// 0 (NONE).
int32_t NationFromName(std::string_view name);

// The record the stage editor saves: number, nation by name (NationFromName),
// money cap and the placed units in placement order.
StageData MakeStage(int32_t no, std::string_view nationName, int32_t salary,
                    std::span<const UnitInfo> units);

// Resource path of a level's stage, "Data/Stage/" and the decimal level.
std::string StageResourcePath(int level);

// Where the stage editor saves stage no: the project's resource folder under
// the working directory, cwd + "/Assets/Resources/Data/Stage/" + no + ".bytes".
std::string StageSavePath(std::string_view cwd, int32_t no);

// The folder of the player's own stages: $XDG_DATA_HOME/battlesim/stages,
// or ~/.local/share/battlesim/stages when the variable is unset or not an
// absolute path; empty when neither gives one.
std::string DefaultUserStageDir();
// A stage file in a folder of stages: dir + "/" + no + ".bytes".
std::string UserStagePath(std::string_view dir, int32_t no);

// Writes data's bytes to path, replacing a file of that name, through
// fileio::WriteFileSafely: a failed save (a full disk included) leaves the
// previous stage intact. Throws fileio::FileError (a std::runtime_error)
// naming the path and the reason; the folder must exist.
void WriteStageFile(const std::string& path, const StageData& data);

// The stage editor's save: MakeStage, then WriteStageFile at StageSavePath.
// Returns the line the editor logs, ">>>>> write complete:" followed by no.
std::string SaveStage(std::string_view cwd, int32_t no, std::string_view nationName, int32_t salary,
                      std::span<const UnitInfo> units);

}  // namespace stage
