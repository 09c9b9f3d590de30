// Resources by path: kinds, extensions, missing and malformed files.
#include "engine/resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stb/stb_image_write.h>

#include "engine/assets.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

// Writes a 44-byte header followed by the samples and checks none of its arguments, so the same
// helper makes both valid files and ones with a bad format, channel count or sample size.
std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> out;
  // WAV numbers are little-endian, low byte first: 22050 is 0x5622 and is written as 22 56 00 00.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36 plus the samples.
  u32(static_cast<uint32_t>(36 + samples.size()));
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(format);
  u16(channels);
  u32(rate);
  u32(rate * channels * bits / 8);
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(bits);
  tag("data");
  u32(static_cast<uint32_t>(samples.size()));
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

std::vector<uint8_t> Png(int w, int h) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
  // Byte i holds i * 7 modulo 256, so a test can work out what any decoded byte should be.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> out;
  // The encoder hands its output to a plain function pointer, so the lambda captures nothing and
  // reaches out through ctx. It appends, which works for any number of calls.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<uint8_t>*>(ctx);
        o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, w, h, 4, pixels.data(), w * 4);
  return out;
}

class ResourcesTest : public EngineTest {};

TEST_F(ResourcesTest, MissingOrEscapingPathsAreEmptyResults) {
  LogCapture log;
  assets.Write("Data/lang.txt", std::string("x"));
  // Data/lang does exist, so a loader that resolved ".." would find it through
  // "Data/../Data/lang"; such paths are refused even when they end up inside. A directory and an
  // empty path count as missing too.
  for (const char* path : {"Data/nothing", "Nothing/at/all", "../Data/lang", "/etc/passwd", "Data/../Data/lang",
                           "", "Data"}) {
    EXPECT_EQ(Resources::LoadText(path), nullptr) << path;
    EXPECT_EQ(Resources::LoadBytes(path), nullptr) << path;
    EXPECT_EQ(Resources::LoadAudioClip(path), nullptr) << path;
    EXPECT_EQ(Resources::LoadSprite(path), nullptr) << path;
    EXPECT_EQ(Resources::LoadTemplate(path), nullptr) << path;
  }
  // An absent resource is an ordinary result for the caller to handle, so none of these lookups
  // may log.
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST_F(ResourcesTest, TextAndBytesByPathWithoutExtension) {
  assets.Write("Data/lang.txt", std::string("KEY\tEnglish\r\nHP\tHit points\n"));
  assets.Write("Data/balance.bytes", std::vector<uint8_t>{1, 0, 0, 0, 255});
  auto lang = Resources::LoadText("Data/lang");
  ASSERT_NE(lang, nullptr);
  // Text comes back byte for byte: the CR LF and the lone LF are both kept.
  EXPECT_EQ(lang->text(), "KEY\tEnglish\r\nHP\tHit points\n");
  EXPECT_EQ(lang->name, "lang");
  auto balance = Resources::LoadBytes("Data/balance");
  ASSERT_NE(balance, nullptr);
  EXPECT_EQ(balance->bytes, (std::vector<uint8_t>{1, 0, 0, 0, 255}));
  // Cached: the same object comes back.
  EXPECT_EQ(Resources::LoadText("Data/lang"), lang);
}

TEST_F(ResourcesTest, WavClipsDecodeToFloatSamples) {
  // 16-bit stereo: (0, 16384), (-32768, 32767).
  assets.Write("Sounds/Rifle.wav", Wav(1, 2, 22050, 16, {0, 0, 0, 0x40, 0, 0x80, 0xff, 0x7f}));
  auto clip = Resources::LoadAudioClip("Sounds/Rifle");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "Rifle");
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->frequency, 22050);
  // A frame is one sample for each channel: 4 samples in 2 channels make 2 frames, and the length
  // is frames / rate, not samples / rate.
  EXPECT_EQ(clip->frames(), 2);
  ASSERT_EQ(clip->samples.size(), 4u);
  EXPECT_FLOAT_EQ(clip->samples[0], 0.0f);
  EXPECT_FLOAT_EQ(clip->samples[1], 0.5f);
  EXPECT_FLOAT_EQ(clip->samples[2], -1.0f);
  // 16-bit samples are divided by 32768, so -32768 gives exactly -1 but 32767 only 0.99997, hence
  // the tolerance.
  EXPECT_NEAR(clip->samples[3], 1.0f, 1e-4);
  EXPECT_FLOAT_EQ(clip->length(), 2.0f / 22050.0f);

  assets.Write("Sounds/Eight.wav", Wav(1, 1, 8000, 8, {128, 255, 0}));
  auto eight = Resources::LoadAudioClip("Sounds/Eight");
  ASSERT_NE(eight, nullptr);
  // 8-bit WAV samples are unsigned with silence at 128, so 128 becomes 0 and 0 becomes -1.
  EXPECT_FLOAT_EQ(eight->samples[0], 0.0f);
  EXPECT_FLOAT_EQ(eight->samples[2], -1.0f);
}

struct BadWav {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* reason;
};

class MalformedWavTest : public EngineTest, public ::testing::WithParamInterface<BadWav> {};

TEST_P(MalformedWavTest, IsAnEmptyResultWithOneLine) {
  assets.Write("Sounds/Bad.wav", GetParam().bytes);
  LogCapture log;
  EXPECT_EQ(Resources::LoadAudioClip("Sounds/Bad"), nullptr);
  // Exactly one line, which names both the cause and the file with its extension, though the
  // caller passed the path without one.
  ASSERT_EQ(log.lines().size(), 1u) << log.Dump();
  EXPECT_TRUE(log.Has(LogLevel::Error, GetParam().reason, true)) << log.Dump();
  EXPECT_TRUE(log.Has(LogLevel::Error, "Sounds/Bad.wav", true)) << log.Dump();
}

std::vector<uint8_t> Truncated() {
  auto w = Wav(1, 1, 8000, 16, std::vector<uint8_t>(100, 0));
  // The header still declares 100 sample bytes, but only 90 are left.
  w.resize(w.size() - 10);
  return w;
}

// "Text" is 12 bytes, as long as the RIFF, size and WAVE fields together, so it must fail on the
// tags and not just for being short.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedWavTest,
    ::testing::Values(BadWav{"Empty", {}, "not a RIFF/WAVE file"},
                      BadWav{"Text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a RIFF/WAVE file"},
                      BadWav{"Compressed", Wav(2, 1, 8000, 4, {0, 0}), "compressed"},
                      BadWav{"ZeroChannels", Wav(1, 0, 8000, 16, {0, 0}), "channel count"},
                      BadWav{"OddBits", Wav(1, 1, 8000, 12, {0, 0}), "sample size"},
                      BadWav{"Truncated", Truncated(), "truncated"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourcesTest, PngSpritesAndTextures) {
  assets.Write("Textures/USA_DOWN.png", Png(3, 2));
  auto sprite = Resources::LoadSprite("Textures/USA_DOWN");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->name, "USA_DOWN");
  ASSERT_NE(sprite->texture, nullptr);
  EXPECT_EQ(sprite->texture->width, 3);
  EXPECT_EQ(sprite->texture->height, 2);
  EXPECT_EQ(sprite->texture->rgba.size(), 24u);
  // Byte 5 is the green of the second pixel, 5 * 7 = 35. It also shows the top row comes first:
  // with the rows flipped it would be byte 17, 119.
  EXPECT_EQ(sprite->texture->rgba[5], 35);
  EXPECT_EQ(sprite->rect, (Rect{0, 0, 3, 2}));

  // The 8-byte signature is intact and only what follows is junk, so the failure comes from
  // reading the chunks.
  assets.Write("Textures/Broken.png", std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3});
  LogCapture log;
  EXPECT_EQ(Resources::LoadSprite("Textures/Broken"), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "malformed PNG", true)) << log.Dump();
}

// A chunk's declared length and the header's size are checked before any
// decoding: a tiny file must not make the decoder reserve a gigabyte.
TEST(DecodePngTest, DeclaredSizesBeyondTheFileOrALargeTextureAreRefused) {
  const std::vector<uint8_t> good = Png(2, 2);
  std::string error;
  // The unchanged image must decode, so that each refusal below is due to the patched field alone.
  ASSERT_NE(DecodePng(good, "good", &error), nullptr) << error;

  // PNG numbers are big-endian: 1000 is stored as 00 00 03 E8. The chunk's CRC is not redone, so
  // the size checks must speak up before any CRC mismatch does.
  auto setBig = [](std::vector<uint8_t>& d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  // The first chunk after the signature is IHDR: length at 8, width at 16,
  // height at 20; the next chunk's length follows IHDR's CRC at 33.
  struct Case {
    const char* name;
    size_t at;
    uint32_t value;
    const char* reason;
  };
  for (const Case& c : {Case{"huge chunk", 33, 0x40A0000Cu, "runs past the end"},
                        Case{"IHDR past the end", 8, 1000, "runs past the end"},
                        Case{"wide", 16, 16385, "too large"},
                        Case{"tall", 20, 16385, "too large"},
                        Case{"many pixels", 16, 8192, "too large"}}) {
    std::vector<uint8_t> bad = good;
    setBig(bad, c.at, c.value);
    // This case needs both sides changed: 8192 x 4097 is 33,562,624 pixels, with each side far
    // below the 16385 of the two cases before it.
    if (std::string(c.name) == "many pixels") setBig(bad, 20, 4097);
    error.clear();
    EXPECT_EQ(DecodePng(bad, "bad", &error), nullptr) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  std::vector<uint8_t> cut = good;
  // The file ends with the 4-byte CRC of its last chunk, so losing 2 bytes leaves that chunk
  // longer than the data.
  cut.resize(cut.size() - 2);
  error.clear();
  EXPECT_EQ(DecodePng(cut, "cut", &error), nullptr);
  EXPECT_NE(error.find("runs past the end"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::test
