// spectrogram IN.wav OUT.png [--seconds S]: draws the sound as a picture to
// look at: a level strip (peak per column; red where it reaches full scale)
// above a spectrogram (time across, frequency up on a log scale from 30 Hz
// to the Nyquist frequency, brightness by level from -90 dB to 0 dB). Prints
// length, peak and RMS level.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets.h"

namespace {

// In-place radix-2 transform. The size must be a power of two, which main ensures by using 1024 or
// 2048. The result is unscaled, so the caller divides.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Reorders by reversed index bits: j counts up with its carry running from the top bit down. For
  // n = 8, i = 1, 2, 3 gives j = 4, 2, 6. The i < j test swaps each pair once; a second swap would
  // undo the first.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2 * M_PI / static_cast<double>(len);
    const std::complex<double> w(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> x(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * x;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        x *= w;
      }
    }
  }
}

// A dark-blue, purple, orange, yellow-white ramp for t in [0, 1].
void Colour(double t, uint8_t* px) {
  t = std::clamp(t, 0.0, 1.0);
  const double stops[5][3] = {{0, 0, 8}, {60, 10, 110}, {200, 40, 90}, {250, 150, 20}, {255, 255, 210}};
  const double x = t * 4;
  // The cap at 3 keeps i + 1 inside the table: t = 1 gives x = 4, i = 3, f = 1, exactly the last
  // stop.
  const int i = std::min(3, static_cast<int>(x));
  const double f = x - i;
  for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(stops[i][c] + (stops[i + 1][c] - stops[i][c]) * f);
  px[3] = 255;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: spectrogram IN.wav OUT.png [--seconds S]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto clip = engine::DecodeWav(bytes, argv[1], &error);
  if (!clip) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.empty() ? "cannot read" : error.c_str());
    return 1;
  }
  double limit = 0;
  // Zero means no limit, which is also what atof yields for text that isn't a number.
  if (argc == 5 && std::strcmp(argv[3], "--seconds") == 0) limit = std::atof(argv[4]);
  // Mono: the mean of the channels.
  const int ch = clip->channels;
  std::vector<double> x(static_cast<size_t>(clip->frames()));
  double peak = 0, sum = 0;
  size_t fullScale = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    double m = 0;
    for (int c = 0; c < ch; ++c) {
      const double s = clip->samples[i * ch + c];
      // Peak, RMS and the full-scale count use each channel before mixing, so channels that cancel
      // in the mean still register.
      peak = std::max(peak, std::fabs(s));
      sum += s * s;
      if (std::fabs(s) >= 32767.0 / 32768.0) ++fullScale;
      m += s;
    }
    x[i] = m / ch;
  }
  // Trims only the picture; the printed figures still describe the whole clip.
  if (limit > 0) x.resize(std::min(x.size(), static_cast<size_t>(limit * clip->frequency)));
  const double rate = clip->frequency;
  const double rms = std::sqrt(sum / std::max<double>(1, static_cast<double>(clip->samples.size())));
  std::printf("%s: %.2f s, %d Hz, %d ch, peak %.4f (%.1f dBFS), RMS %.1f dBFS, %zu samples at full scale\n", argv[1],
              clip->length(), clip->frequency, ch, peak, 20 * std::log10(std::max(peak, 1e-9)),
              20 * std::log10(std::max(rms, 1e-9)), fullScale);

  // Halving the size at low rates keeps the window near 46 ms: 2048 at 44100 Hz, 1024 at 22050 Hz.
  const int fftSize = rate > 30000 ? 2048 : 1024;
  const int width = std::clamp(static_cast<int>(x.size() / 256), 200, 1800);
  const int specHeight = 360, stripHeight = 80, height = specHeight + stripHeight + 4;
  // Fractional, so the columns span the whole clip even when the width is clamped: 1,000,000
  // samples over 1800 columns gives about 555.6 each.
  const double hop = static_cast<double>(x.size()) / width;
  std::vector<uint8_t> png(static_cast<size_t>(width) * height * 4, 0);
  std::vector<std::complex<double>> buf(fftSize);
  const double lo = std::log(30.0), hi = std::log(rate / 2);
  for (int col = 0; col < width; ++col) {
    const size_t centre = static_cast<size_t>(col * hop + hop / 2);
    double colPeak = 0;
    for (size_t i = static_cast<size_t>(col * hop); i < static_cast<size_t>((col + 1) * hop) && i < x.size(); ++i) {
      colPeak = std::max(colPeak, std::fabs(x[i]));
    }
    for (int i = 0; i < fftSize; ++i) {
      // Signed, because a window centred near the start reaches before sample 0; samples outside
      // the clip count as silence.
      const long j = static_cast<long>(centre) + i - fftSize / 2;
      const double s = j >= 0 && j < static_cast<long>(x.size()) ? x[static_cast<size_t>(j)] : 0;
      // A Hann window, which tapers the ends to limit leakage between bins.
      buf[i] = s * (0.5 - 0.5 * std::cos(2 * M_PI * i / fftSize));
    }
    Fft(buf);
    for (int row = 0; row < specHeight; ++row) {
      const double f = std::exp(lo + (hi - lo) * (specHeight - 1 - row) / (specHeight - 1));
      // Rounds to the nearest bin, leaving out DC and Nyquist. At 44100 Hz, 30 Hz falls at 1.39,
      // so bin 1.
      const int bin = std::clamp(static_cast<int>(f / rate * fftSize + 0.5), 1, fftSize / 2 - 1);
      // A full-scale sine peaks at fftSize / 4: the window halves it and the negative frequency
      // takes half again. Dividing makes it 0 dB.
      const double mag = std::abs(buf[bin]) / (fftSize / 4.0);
      const double db = 20 * std::log10(std::max(mag, 1e-9));
      Colour((db + 90) / 90, &png[(static_cast<size_t>(stripHeight + 4 + row) * width + col) * 4]);
    }
    const int bar = static_cast<int>(colPeak * stripHeight);
    for (int row = 0; row < stripHeight; ++row) {
      uint8_t* px = &png[(static_cast<size_t>(row) * width + col) * 4];
      // Bars grow from the bottom: a peak of 0.5 gives bar = 40, lighting rows 40 to 79.
      const bool lit = stripHeight - row <= bar;
      const bool full = colPeak >= 0.999;
      px[0] = lit ? (full ? 255 : 90) : 20;
      px[1] = lit ? (full ? 40 : 200) : 20;
      px[2] = lit ? (full ? 40 : 90) : 28;
      px[3] = 255;
    }
  }
  if (!stbi_write_png(argv[2], width, height, 4, png.data(), width * 4)) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
