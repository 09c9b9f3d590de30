#include "setup/stage_file.h"

#include <cstdlib>

#include "fileio/safe_file.h"
#include "game/enums.h"
#include "game/unit_limits.h"

namespace stage {

namespace {

std::string AtByte(size_t offset, const std::string& what) {
  return "byte " + std::to_string(offset) + ": " + what;
}

}  // namespace

// The gaps are 7 and 14; 0, negative numbers and anything from 37 up fail as well.
bool IsDeployable(int32_t uid) {
  return (uid >= 1 && uid <= 6) || (uid >= 8 && uid <= 13) || (uid >= 15 && uid <= 36);
}

// The detail is kept apart from what() so that CheckStage can store it beside the offset without
// the "byte N" prefix.
FormatError::FormatError(size_t offset, const std::string& detail)
    : std::runtime_error(AtByte(offset, detail)), _offset(offset), _detail(detail) {}

void Writer::WriteInt32(int32_t v) {
  // Going through unsigned keeps the two's complement bits and makes the shifts plain: -2600 is
  // 0xFFFFF5D8 and is stored as D8 F5 FF FF.
  const uint32_t u = static_cast<uint32_t>(v);
  _bytes.push_back(static_cast<uint8_t>(u));
  _bytes.push_back(static_cast<uint8_t>(u >> 8));
  _bytes.push_back(static_cast<uint8_t>(u >> 16));
  _bytes.push_back(static_cast<uint8_t>(u >> 24));
}

int32_t Reader::ReadInt32(const std::string& what) {
  // Tested before _offset moves, so a failed read reports the byte where the integer starts, and
  // _offset cannot pass the end, which keeps the subtraction in remaining() from wrapping.
  if (remaining() < 4) {
    throw FormatError(_offset, "file ends inside " + what + " (4 bytes needed, " +
                                   std::to_string(remaining()) + " left)");
  }
  const uint8_t* p = _bytes.data() + _offset;
  // Building the value from single bytes gives the same result on any host byte order and needs no
  // alignment. Each byte is widened first so that the shift by 24 happens in unsigned arithmetic.
  const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  _offset += 4;
  return static_cast<int32_t>(u);
}

void UnitInfo::Pack(Writer& writer) const {
  writer.WriteInt32(uid);
  writer.WriteInt32(x);
  writer.WriteInt32(y);
}

void UnitInfo::Unpack(Reader& reader, int index) {
  const std::string of = " of unit " + std::to_string(index);
  uid = reader.ReadInt32("the uid" + of);
  x = reader.ReadInt32("the x" + of);
  y = reader.ReadInt32("the y" + of);
}

void StageData::Pack(Writer& writer) const {
  writer.WriteInt32(no);
  writer.WriteInt32(nation);
  writer.WriteInt32(salary);
  writer.WriteInt32(static_cast<int32_t>(unitInfos.size()));
  for (const UnitInfo& info : unitInfos) info.Pack(writer);
}

// A FormatError partway leaves this object holding the fields and units read so far, so a caller
// that catches it should not go on using the object.
void StageData::Unpack(Reader& reader) {
  no = reader.ReadInt32("the stage number");
  nation = reader.ReadInt32("the nation");
  salary = reader.ReadInt32("the salary");
  const int32_t count = reader.ReadInt32("the unit count");
  // Unpacking into an object that was used before must not append to its old units.
  unitInfos.clear();
  for (int32_t k = 0; k < count; ++k) {
    UnitInfo info;
    info.Unpack(reader, k);
    unitInfos.push_back(info);
  }
}

std::vector<uint8_t> StageData::ToBytes() const {
  Writer writer;
  Pack(writer);
  return writer.bytes();
}

std::vector<Problem> CheckStage(std::span<const uint8_t> bytes, size_t* left) {
  std::vector<Problem> problems;
  Reader reader(bytes);
  try {
    const int32_t no = reader.ReadInt32("the stage number");
    if (no < 1) problems.push_back({0, "stage number " + std::to_string(no) + " is not a level (1 or more)"});
    const int32_t nation = reader.ReadInt32("the nation");
    if (nation < static_cast<int32_t>(game::NATION::NONE) || nation > static_cast<int32_t>(game::NATION::GER)) {
      problems.push_back(
          {4, "nation " + std::to_string(nation) + " is not 0 (NONE), 1 (USA) or 2 (GER)"});
    }
    const int32_t salary = reader.ReadInt32("the salary");
    if (salary < 0) {
      problems.push_back({8, "salary " + std::to_string(salary) + " is negative"});
    } else if (salary > MAX_SALARY) {
      problems.push_back({8, "salary " + std::to_string(salary) + " is out of range (" + std::to_string(MIN_SALARY) +
                                 ".." + std::to_string(MAX_SALARY) + ")"});
    }
    const int32_t count = reader.ReadInt32("the unit count");
    if (count < 0) {
      problems.push_back({12, "unit count " + std::to_string(count) + " is negative"});
    } else if (count == 0) {
      // The format allows it, but a level without an opponent is won at
      // the first frame.
      problems.push_back({12, "the stage has no units; a level needs an opponent army"});
    } else if (count > game::MAX_UNITS_PER_SIDE) {
      problems.push_back({12, "unit count: " + game::TooManyUnits(static_cast<size_t>(count))});
    }
    const size_t expected = StageData::HEADER_SIZE + StageData::UNIT_SIZE * static_cast<size_t>(count < 0 ? 0 : count);
    if (bytes.size() < expected) {
      problems.push_back({bytes.size(), "file is truncated: " + std::to_string(count) +
                                            " units need " + std::to_string(expected) +
                                            " bytes, the file has " + std::to_string(bytes.size())});
    }
    // Past MAX_PROBLEMS the units are only counted: a file of millions of
    // bad units must not take millions of messages.
    size_t more = 0;
    for (int32_t k = 0; k < count && reader.remaining() >= StageData::UNIT_SIZE; ++k) {
      const size_t at = reader.offset();
      UnitInfo info;
      info.Unpack(reader, k);
      const bool kind = IsDeployable(info.uid);
      const bool inside = info.x >= MIN_X && info.x <= MAX_X && info.y >= MIN_Y && info.y <= MAX_Y;
      if (problems.size() >= MAX_PROBLEMS) {
        more += (kind ? 0 : 1) + (inside ? 0 : 1);
        continue;
      }
      const std::string unit = "unit " + std::to_string(k);
      if (!kind) {
        problems.push_back(
            {at, unit + ": uid " + std::to_string(info.uid) + " is not a deployable kind"});
      }
      if (!inside) {
        problems.push_back({at + 4, unit + ": position (" + std::to_string(info.x) + ", " +
                                        std::to_string(info.y) +
                                        ") is outside the bottom half (x -2600..2600, y -4000..0)"});
      }
    }
    if (left != nullptr) {
      *left = more;
    } else if (more > 0) {
      problems.push_back({expected, "... and " + std::to_string(more) + " more problem" + (more == 1 ? "" : "s")});
    }
    if (bytes.size() > expected) {
      problems.push_back(
          {expected, std::to_string(bytes.size() - expected) + " bytes after the last unit"});
    }
  } catch (const FormatError& e) {
    problems.push_back({e.offset(), e.detail()});
  }
  return problems;
}

StageData LoadStage(std::span<const uint8_t> bytes) {
  const std::vector<Problem> problems = CheckStage(bytes);
  // The first entry is the first one CheckStage met, and truncation is noted before the units are
  // looked at. In a cut file it therefore comes ahead of a bad unit at a lower offset.
  if (!problems.empty()) throw FormatError(problems.front().offset, problems.front().message);
  Reader reader(bytes);
  StageData data;
  data.Unpack(reader);
  return data;
}

int32_t NationFromName(std::string_view name) {
  game::NATION nation = game::NATION::NONE;
  game::TryParse(name, nation);
  return static_cast<int32_t>(nation);
}

// Copies the units, so the span need not outlive the call. Numbers are taken as they are, so range
// checks belong to the caller.
StageData MakeStage(int32_t no, std::string_view nationName, int32_t salary,
                    std::span<const UnitInfo> units) {
  StageData data;
  data.no = no;
  data.nation = NationFromName(nationName);
  data.salary = salary;
  data.unitInfos.assign(units.begin(), units.end());
  return data;
}

std::string StageResourcePath(int level) { return "Data/Stage/" + std::to_string(level); }

std::string StageSavePath(std::string_view cwd, int32_t no) {
  return std::string(cwd) + "/Assets/Resources/Data/Stage/" + std::to_string(no) + ".bytes";
}

void WriteStageFile(const std::string& path, const StageData& data) {
  fileio::WriteFileSafely(path, data.ToBytes());
}

std::string SaveStage(std::string_view cwd, int32_t no, std::string_view nationName, int32_t salary,
                      std::span<const UnitInfo> units) {
  // A failed write throws, so the line below is returned for a completed save.
  WriteStageFile(StageSavePath(cwd, no), MakeStage(no, nationName, salary, units));
  return ">>>>> write complete:" + std::to_string(no);
}

std::string DefaultUserStageDir() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  return base + "/battlesim/stages";
}

std::string UserStagePath(std::string_view dir, int32_t no) {
  return std::string(dir) + "/" + std::to_string(no) + ".bytes";
}

}  // namespace stage
